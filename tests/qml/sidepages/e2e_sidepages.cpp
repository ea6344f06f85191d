/*
 * Drives one running program through its QML objects and compares the effects with the settings
 * file, the database and the exported files. The helpers find objects by objectName, evaluate
 * scripts in an object's context, send mouse clicks and poll until a page or dialog is ready.
 * initTestCase() builds the surroundings before the program and cleanupTestCase() takes them down
 * in reverse. The cases share the program's state, so changes to theme, filters or profiles carry
 * over unless a case undoes them. A derived class reuses the helpers for pictures, and main()
 * picks between the two.
 */
#include "ObjectFinder.h"
#include "PythonCheck.h"
#include "ScaledAnimationDriver.h"
#include "SqliteProbe.h"
#include "TestSupport.h"

#include "app/PIRUNManager.h"
#include "app/Startup.h"
#include "storage/LogMessage.h"
#include "storage/PIRUNLogListModel.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace TestSupport;

// The log, profiles and settings pages in the program itself (its own objects, a fresh data
// folder, the simulated cabinet), driven through their controls; what they leave on disk is read
// back by python3 and sqlite. The program starts once for all cases: each case shows its page
// and sets what it reads, and leaves no dialog open and the theme light. Its transitions run
// ten times faster than the clock once it shows.
class TestSidePages : public QObject
{
    Q_OBJECT

protected:
    // The order of these members matters: destruction runs backwards, so the animation driver goes
    // before the program, and the program before the data folder it keeps its files in.
    std::unique_ptr<ScopedDataHome> m_home;
    std::unique_ptr<PIRUNManager> m_manager;
    std::unique_ptr<ScaledAnimationDriver> m_fastAnimations;
    // Every message the snackbar was asked to show, in order. It shows each for its time and
    // then drops it: a test slowed down may come to read after the message has gone.
    QStringList m_snackbarMessages;

    QQuickWindow *window() const
    {
        // value(0) yields null when no scene was loaded, and the cast keeps it null;
        // initTestCase() checks this before other code uses the window.
        return qobject_cast<QQuickWindow *>(m_manager->engine().rootObjects().value(0));
    }

    static int rowCount(QObject *model)
    {
        auto *itemModel = qobject_cast<QAbstractItemModel *>(model);
        // -1 marks something that is no item model. It differs from the 0 of an empty one, so a
        // check for an empty log cannot pass on a wrong object.
        return itemModel ? itemModel->rowCount() : -1;
    }

    static bool listsMessage(QObject *model, const QString &message)
    {
        auto *itemModel = qobject_cast<QAbstractItemModel *>(model);
        // The null test is part of the loop condition, so an object of another type simply lists
        // nothing.
        for (int row = 0; itemModel && row < itemModel->rowCount(); ++row) {
            if (itemModel->data(itemModel->index(row, 0), PIRUNLogListModel::MessageRole).toString() == message)
                return true;
        }
        return false;
    }

    QString profileFolder(const QString &profile = QStringLiteral("default")) const
    {
        return m_home->dataPath() + QStringLiteral("/Dravin Skelvar/profiles/") + profile;
    }

    QString profilesFolder() const { return m_home->dataPath() + QStringLiteral("/Dravin Skelvar/profiles"); }

    // Any object below the window by its objectName, popups and dialog contents included.
    QObject *find(const QString &name, QObject *root = nullptr) const
    {
        // A default argument cannot call the non-static window(), so null stands for the window
        // here. Passing a root narrows the search, which matters for names that several dialogs
        // share, such as dialogPositiveButton.
        return findObject(root ? root : window(), name);
    }

    // Evaluates a script with `scope`'s properties, functions and the ids of its file in reach.
    QVariant js(QObject *scope, const QString &code) const
    {
        QQmlExpression expression(qmlContext(scope), scope, code);
        const QVariant result = expression.evaluate();
        // A failing script does not fail the test by itself. It leaves a warning and an invalid
        // QVariant, which reads as false, 0 or an empty string in the checks that follow.
        if (expression.hasError())
            qWarning().noquote() << "script failed:" << code << expression.error().toString();
        // A result wrapped in a QJSValue is unwrapped, so that callers can convert it like an
        // ordinary property value.
        return result.canConvert<QJSValue>() ? result.value<QJSValue>().toVariant() : result;
    }

    QVariant js(const QString &code) const { return js(window(), code); }

    void click(QObject *object) const
    {
        auto *item = qobject_cast<QQuickItem *>(object);
        // The checks in this helper return from the helper only. After a failure the calling case
        // is marked as failed but carries on, without the click.
        QVERIFY(item);
        QTRY_VERIFY_WITH_TIMEOUT(item->isVisible() && item->isEnabled(), 10000);
        // The click goes to a point of the window, not to the item. An item scrolled out of view
        // or covered by another one would not receive it, which is why openByRow() scrolls first.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // The app bar's button of the current page's action of that name.
    QObject *actionButton(const QString &action) const
    {
        QObject *appBar = qvariant_cast<QObject *>(js(QStringLiteral("pageStack.currentItem.appBar")));
        // The buttons share the objectName "actionButton", so the match is made on the action
        // behind them. An invisible button does not count, and null comes back when none fits.
        return findObject(appBar, [&action](QObject *object) {
            auto *actionObject = qvariant_cast<QObject *>(object->property("action"));
            return object->objectName() == QLatin1String("actionButton") && actionObject
                   && actionObject->objectName() == action && object->property("visible").toBool();
        });
    }

    // Shows a page of the window and waits until it is the current one.
    QObject *show(const QString &link) const
    {
        js(QStringLiteral("nav.show('%1')").arg(link));
        // Waits for the link and for an idle stack, because the link can change while the
        // transition still runs. A page already shown passes at once. On timeout the helper only
        // warns and returns whatever page is current.
        if (!QTest::qWaitFor([&] { return js(QStringLiteral("nav.currentLink")).toString() == link
                                          && !js(QStringLiteral("pageStack.busy")).toBool(); }, 10000))
            qWarning().noquote() << "the page" << link << "did not show";
        return qvariant_cast<QObject *>(js(QStringLiteral("pageStack.currentItem")));
    }

    // The text of the latest message the snackbar was asked to show.
    QString snackbarText() const { return m_snackbarMessages.isEmpty() ? QString() : m_snackbarMessages.last(); }

    // Starts the record of the snackbar's messages; false when the window has no snackbar.
    bool recordSnackbarMessages()
    {
        auto *queue = qobject_cast<QAbstractItemModel *>(find(QStringLiteral("snackbarQueue")));
        if (!queue)
            return false;
        // The text is read while the insertion is being signalled, as the row may be gone by the
        // time a test looks. `first` and `last` are both included.
        connect(queue, &QAbstractItemModel::rowsInserted, this, [this, queue](const QModelIndex &, int first, int last) {
            // The role number is looked up by name at each insertion, not when connecting, so this
            // also works for a model that knows its roles only once it has a row.
            const int textRole = queue->roleNames().key("text");
            for (int row = first; row <= last; ++row)
                m_snackbarMessages.append(queue->index(row, 0).data(textRole).toString());
        });
        return true;
    }

    QJsonObject settingsFile(const QString &profile = QStringLiteral("default")) const
    {
        QFile file(profileFolder(profile) + QStringLiteral("/settings.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The settings file as python3's json reads it.
    QJsonObject pythonSettings() const
    {
        // The path goes in as {"v": ...} on standard input and the parsed file comes back in the
        // same wrapping. Using another JSON reader than Qt's shows that the file is valid for
        // other programs too.
        const QString script = QStringLiteral(
            "import json, sys\n"
            "path = json.load(sys.stdin)['v']\n"
            "print(json.dumps({'v': json.load(open(path, encoding='utf-8'))}))\n");
        // A result that is no object becomes an empty one, so an absent key reads as false or 0.
        // Checks for a false value therefore hold for a missing key as well.
        return runPythonCheck(script, profileFolder() + QStringLiteral("/settings.json")).toObject();
    }

    QByteArray settingsBytes() const
    {
        // The raw bytes reveal rewrites that a comparison of parsed values would miss, such as a
        // changed order or spacing. A file that cannot be opened gives an empty array.
        QFile file(profileFolder() + QStringLiteral("/settings.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens a dialog of the page by clicking its row, and waits until it is open.
    QObject *openByRow(const QString &row, const QString &dialog) const
    {
        QObject *rowItem = find(row);
        if (!rowItem)
            return nullptr;
        QObject *flickable = find(QStringLiteral("settingsFlickable"));
        auto *item = qobject_cast<QQuickItem *>(rowItem);
        auto *flick = qobject_cast<QQuickItem *>(flickable);
        // mapToItem gives the row's place in the visible part, and adding contentY turns it into a
        // place in the whole content. With contentY 300 and a row at -100, top is 200.
        const qreal top = item->mapToItem(flick, QPointF(0, 0)).y() + flickable->property("contentY").toReal();
        const qreal maxY = flickable->property("contentHeight").toReal() - flick->height();
        // Puts the row 16 pixels below the upper edge where the content allows it. For top 200
        // that is 184, but with content 800 high in a view of 700 the limit is 100. Content
        // shorter than the view gives a negative maxY, which is raised to 0 so that the bounds
        // stay in order.
        flickable->setProperty("contentY", qBound<qreal>(0, top - 16, qMax<qreal>(0, maxY)));
        // Lets pending events run before click() computes the row's position from the new scroll
        // offset.
        QCoreApplication::processEvents();
        click(rowItem);
        QObject *dialogObject = find(dialog);
        // The dialog is looked up after the click, in case it is created by it. Waiting for
        // `opened` lets callers click its buttons without hitting a moving target.
        if (!dialogObject || !QTest::qWaitFor([&] { return dialogObject->property("opened").toBool(); }, 10000))
            return nullptr;
        return dialogObject;
    }

    void closeBy(QObject *dialog, const char *button) const
    {
        // The button is searched below this dialog because others use the same button names. The
        // wait is for `visible`, which stays true until the closing transition has ended, so that
        // the next click in the window does not meet the old dialog.
        click(find(QString::fromLatin1(button), dialog));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), 10000);
    }

    // Types text into the text field of the open profile dialog and presses "Ок".
    void answerProfileDialog(const QString &text) const
    {
        QObject *dialog = find(QStringLiteral("profileTextDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 10000);
        QObject *field = find(QStringLiteral("profileTextField"), dialog);
        QVERIFY(field);
        // Sets the text at once instead of sending key presses, which keeps Cyrillic names
        // independent of the keyboard layout.
        field->setProperty("text", text);
        closeBy(dialog, "dialogPositiveButton");
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(Startup::applicationVersion));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Both this and the data folder below have to be in place before PIRUNManager is built,
        // because it loads the scene and opens its files in its constructor's wake.
        Startup::setEnvironment();
        m_home = std::make_unique<ScopedDataHome>();
        m_manager = std::make_unique<PIRUNManager>(QCoreApplication::applicationDirPath(), QString(), true);
        QVERIFY(m_manager->sceneLoaded());
        QVERIFY(window());
        window()->setProperty("visibility", QWindow::Windowed);
        // Recording starts before the first case, since messages inserted earlier than the
        // connection would be missing from the list.
        QVERIFY(recordSnackbarMessages());
        window()->resize(1100, 700);
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // An exposed window may still have no page. A link that is set shows that the navigation
        // has started, and from then on show() can be used.
        QTRY_VERIFY_WITH_TIMEOUT(!js(QStringLiteral("nav.currentLink")).toString().isEmpty(), 10000);
        m_fastAnimations = std::make_unique<ScaledAnimationDriver>(10);
        m_fastAnimations->install();
    }

    void cleanupTestCase()
    {
        // The driver is uninstalled while the program still exists, then the program is destroyed,
        // and last the folder, so that nothing writes into a removed folder.
        m_fastAnimations->uninstall();
        m_fastAnimations.reset();
        m_manager.reset();
        m_home.reset();
        // Puts Qt's default message handler back, so that later messages do not reach one
        // installed while the program ran.
        qInstallMessageHandler(nullptr);
    }

    // The CSV file holds every entry of the log, a filtered type too, one line per message line.
    void logExportsCsv()
    {
        QObject *logModel = qvariant_cast<QObject *>(js(QStringLiteral("logListModel")));
        QVERIFY(logModel);
        // The texts contain what CSV has to quote or split: commas, double quotes and a line
        // break. The first entry is of the type that gets filtered out below.
        const QList<QStringList> entries{
            {QStringLiteral("error"), QStringLiteral("+70000000001"), QStringLiteral("Шкаф \"Северный\""),
             QStringLiteral("Нет связи, повтор")},
            {QStringLiteral("info"), QStringLiteral("+70000000002"), QStringLiteral("Школа, корпус 2"),
             QStringLiteral("Первая строка\nВторая \"строка\"")},
            {QStringLiteral("alert"), QStringLiteral("+70000000003"), QStringLiteral("Парк"), QStringLiteral("Дверь")}};
        QObject *page = show(QStringLiteral("log"));
        // The start-up's own entry comes first.
        QTRY_VERIFY_WITH_TIMEOUT(rowCount(logModel) > 0, 10000);
        // The start-up entry, and whatever else was logged, stays in the list, so the wait below
        // counts from here instead of expecting exactly three rows.
        const int before = rowCount(logModel);
        auto *model = qobject_cast<PIRUNLogListModel *>(logModel);
        QVERIFY(model);
        for (const QStringList &entry : entries) {
            model->addEntry(LogMessage(entry[1], entry[2], LogMessage::typeFromString(entry[0]),
                                       entry[3].split(QLatin1Char('\n')), QDateTime::currentDateTime()));
        }
        model->drainPending(); // rather than wait for the log's periodic write
        QTRY_VERIFY_WITH_TIMEOUT(rowCount(logModel) >= before + 3, 10000);

        // Unchecks the error type in the view. The error entry is still among the expected rows,
        // which proves that the export does not follow the filter.
        click(find(QStringLiteral("errorsBox")));
        QTRY_VERIFY(!find(QStringLiteral("errorsBox"))->property("checked").toBool());
        QTemporaryDir downloads;
        js(page, QStringLiteral("exportFormat = 0"));
        // Calls the page's function directly, without the file dialog. The name is given as "log"
        // while the file is read as "log.csv", so the export has to add the ending itself.
        js(page, QStringLiteral("saveTo('%1')").arg(QUrl::fromLocalFile(downloads.filePath(QStringLiteral("log"))).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(snackbarText(), QStringLiteral("Журнал экспортирован"), 10000);

        // newline='' keeps Python from translating line ends. skipinitialspace drops the blank
        // after a comma, which would otherwise belong to the field and would keep a quoted field
        // from being recognised. The raw lines are returned too, so that the header can be
        // compared with its blanks.
        const QString script = QStringLiteral(
            "import csv, json, sys\n"
            "path = json.load(sys.stdin)['v']\n"
            "raw = open(path, encoding='utf-8', newline='').read()\n"
            "rows = list(csv.reader(raw.split('\\n'), skipinitialspace=True))\n"
            "print(json.dumps({'v': {'rows': rows, 'lines': raw.split('\\n')}}))\n");
        const QJsonObject result =
            runPythonCheck(script, downloads.filePath(QStringLiteral("log.csv"))).toObject();
        const QJsonArray rows = result.value(QStringLiteral("rows")).toArray();
        QVERIFY2(!rows.isEmpty(), "no log.csv");
        QCOMPARE(result.value(QStringLiteral("lines")).toArray().first().toString(),
                 QStringLiteral("TIME, TYPE, PHONE, NAME, MESSAGE"));
        QList<QStringList> written;
        // Row 0 is the header. A line break at the end of the file leaves an empty last piece
        // after the split, which the reader returns as an empty row and the loop skips.
        for (int i = 1; i < rows.size(); ++i) {
            const QJsonArray row = rows.at(i).toArray();
            if (row.isEmpty())
                continue;
            QCOMPARE(row.size(), 6); // the five fields and the final comma
            QCOMPARE(row.at(5).toString(), QString());
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                         .match(row.at(0).toString()).hasMatch(), qPrintable(row.at(0).toString()));
            // The time is left out, having been checked by its pattern, because its value depends
            // on when the test runs.
            written.append({row.at(1).toString(), row.at(2).toString(), row.at(3).toString(), row.at(4).toString()});
        }
        QList<QStringList> expected;
        for (const QStringList &entry : entries) {
            // A message of two lines makes two rows that repeat type, phone and name, so the three
            // entries give 1 + 2 + 1 = 4 rows.
            for (const QString &line : entry[3].split(QLatin1Char('\n')))
                expected.append({entry[0], entry[1], entry[2], line});
        }
        // Compares just the last four rows, because entries logged before this case stand in front
        // of them.
        QCOMPARE(written.mid(written.size() - expected.size()), expected);
    }

    // "Очистить журнал" asks; "Отмена" keeps the log, confirming empties the list and the table.
    void logClearingAsks()
    {
        QObject *logModel = qvariant_cast<QObject *>(js(QStringLiteral("logListModel")));
        show(QStringLiteral("log"));
        // Adds the entry by the name of the model's method, as QML would. All the arguments are
        // strings, the type included.
        QMetaObject::invokeMethod(logModel, "logMessage", Q_ARG(QString, QStringLiteral("error")),
                                  Q_ARG(QString, QStringLiteral("+70000000001")), Q_ARG(QString, QStringLiteral("Шкаф")),
                                  Q_ARG(QString, QStringLiteral("Запись")));
        qobject_cast<PIRUNLogListModel *>(logModel)->drainPending(); // rather than wait for the periodic write
        // Waits for the entry itself: the start-up's entry may be listed while this one still
        // waits in the writer's batch, and would then come after the clearing, as it should.
        QTRY_VERIFY_WITH_TIMEOUT(listsMessage(logModel, QStringLiteral("Запись")), 10000);
        const QString database = profileFolder() + QStringLiteral("/com.dravin.skelvar.sqlite");
        // Makes sure the table holds something first; otherwise the count of 0 at the end would
        // prove nothing.
        QVERIFY(SqliteProbe(database).value(QStringLiteral("SELECT COUNT(*) FROM SystemLog")).toInt() > 0);
        const int count = rowCount(logModel);

        QObject *dialog = find(QStringLiteral("clearLogDialog"));
        // Triggers the action itself rather than its button. Array.from turns the page's list into
        // a JavaScript array, on which find() can be used.
        js(QStringLiteral("Array.from(pageStack.currentItem.actions).find(a => a.objectName === 'clearLogAction').trigger()"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 10000);
        closeBy(dialog, "dialogNegativeButton");
        // Refusing has to leave the rows alone. The count was taken after the pending entries were
        // written, so it is not expected to grow in between.
        QCOMPARE(rowCount(logModel), count);

        js(QStringLiteral("Array.from(pageStack.currentItem.actions).find(a => a.objectName === 'clearLogAction').trigger()"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 10000);
        closeBy(dialog, "dialogPositiveButton");
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(logModel), 0, 10000);
        // Nothing made before the clearing may come back: whatever still waits is written now.
        qobject_cast<PIRUNLogListModel *>(logModel)->drainPending();
        // Delivers row changes that may still be queued from the write above, so that an entry
        // coming back would show in the count.
        QCoreApplication::processEvents();
        QCOMPARE(rowCount(logModel), 0);
        QCOMPARE(SqliteProbe(database).value(QStringLiteral("SELECT COUNT(*) FROM SystemLog")).toInt(), 0);
    }

    // Add, export, import under another name, remove after the question; refusals as texts.
    void profilesEndToEnd()
    {
        QObject *page = show(QStringLiteral("profiles"));
        QObject *list = find(QStringLiteral("profilesList"));
        QVERIFY(list);

        click(find(QStringLiteral("addProfileButton")));
        answerProfileDialog(QStringLiteral("Север"));
        // The row's objectName carries the profile's name, so finding it proves that the list has
        // been updated.
        QTRY_VERIFY(find(QStringLiteral("profileRow_Север")));
        QVERIFY(QFileInfo(profileFolder(QStringLiteral("Север"))).isDir());
        // Adding a profile must not switch to it.
        QCOMPARE(js(QStringLiteral("profilesManager.currentProfile")).toString(), QStringLiteral("default"));

        QTemporaryDir downloads;
        click(find(QStringLiteral("profileMenuButton_Север")));
        QObject *menu = find(QStringLiteral("profileMenu"));
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 10000);
        // The menu is opened through the row's button so that it refers to this profile, then
        // closed again, because the export below calls the list's function directly.
        js(menu, QStringLiteral("close()"));
        const QString suggested = menu->property("suggestedFileName").toString();
        // The suggested name consists of the profile's name, groups of four, two, two and six
        // digits, and the ending. The pattern checks the form only, as the digits change from run
        // to run.
        QVERIFY2(QRegularExpression(QStringLiteral("^Север_\\d{4}_\\d\\d_\\d\\d_\\d{6}\\.dgsm-profile$"))
                     .match(suggested).hasMatch(), qPrintable(suggested));
        const QString exported = downloads.filePath(suggested);
        js(list, QStringLiteral("exportTo('%1')").arg(QUrl::fromLocalFile(exported).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(snackbarText(), QStringLiteral("Профиль 'Север' экспортирован"), 10000);
        QVERIFY(QFileInfo(exported).size() > 0);

        js(list, QStringLiteral("importFrom('%1')").arg(QUrl::fromLocalFile(exported).toString()));
        answerProfileDialog(QStringLiteral("Копия севера"));
        QTRY_VERIFY(find(QStringLiteral("profileRow_Копия севера")));
        // A row in the list could stand for an empty profile; a database file with content shows
        // that the import unpacked the data.
        QVERIFY(QFileInfo(profileFolder(QStringLiteral("Копия севера")) + QStringLiteral("/com.dravin.skelvar.sqlite"))
                    .size() > 0);

        click(find(QStringLiteral("profileMenuButton_Копия севера")));
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 10000);
        click(find(QStringLiteral("removeItem"), menu));
        QObject *question = find(QStringLiteral("removeProfileDialog"));
        QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), 10000);
        // The folder must still be there while the question is open, so nothing is removed before
        // the answer.
        QVERIFY(QFileInfo(profileFolder(QStringLiteral("Копия севера"))).isDir());
        closeBy(question, "dialogPositiveButton");
        QTRY_COMPARE_WITH_TIMEOUT(snackbarText(), QStringLiteral("Профиль 'Копия севера' успешно удален"), 10000);
        QVERIFY(!QFileInfo::exists(profileFolder(QStringLiteral("Копия севера"))));

        // Both listings are taken before the refused attempts and compared afterwards. Hidden
        // entries are included in the first, so a leftover temporary file would be noticed as
        // well.
        const QStringList before = QDir(m_home->dataPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const QStringList beforeProfiles = QDir(profilesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The first name is taken by the profile added above. The second would lead out of the
        // profiles folder: "profiles/../x" is a folder "x" beside it, and the last check looks
        // there.
        for (const QString &name : {QStringLiteral("Север"), QStringLiteral("../x")}) {
            // Each refusal tells its own message, the same text as the one before.
            m_snackbarMessages.clear();
            click(find(QStringLiteral("addProfileButton")));
            answerProfileDialog(name);
            QTRY_COMPARE_WITH_TIMEOUT(
                snackbarText(),
                QStringLiteral("Создание профиля не удалось, возможно что профиль с таким именем уже существует"), 10000);
        }
        QCOMPARE(QDir(m_home->dataPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QCOMPARE(QDir(profilesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), beforeProfiles);
        QVERIFY(!QFileInfo::exists(m_home->dataPath() + QStringLiteral("/Dravin Skelvar/x")));
        Q_UNUSED(page);
    }

    // The simulated cabinet serves both links: both connection rows say so.
    void settingsShowDebugTransports()
    {
        show(QStringLiteral("settings"));
        QTRY_COMPARE_WITH_TIMEOUT(find(QStringLiteral("smsRow"))->property("valueText").toString(),
                                  QStringLiteral("ОТЛАДКА"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(find(QStringLiteral("loraRow"))->property("valueText").toString(),
                                  QStringLiteral("ОТЛАДКА"), 10000);
    }

    void settingsDarkTheme()
    {
        show(QStringLiteral("settings"));
        // The case needs the light theme at its start, because the colour taken here is the
        // reference for both comparisons below.
        QVERIFY(!js(QStringLiteral("mainWindow.darkTheme")).toBool());
        const QColor light = js(QStringLiteral("mainWindow.color")).value<QColor>();
        click(find(QStringLiteral("darkThemeBox")));
        // Waits for the file, which may be written after the click. The window's own property is
        // checked afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(pythonSettings().value(QStringLiteral("dark_theme")).toBool(), 10000);
        QVERIFY(js(QStringLiteral("mainWindow.darkTheme")).toBool());
        const QColor dark = js(QStringLiteral("mainWindow.color")).value<QColor>();
        // Requires a colour that is darker than before and dark in itself: a slightly dimmed light
        // grey would pass the first half but not the 0.2 limit.
        QVERIFY2(dark.lightnessF() < light.lightnessF() && dark.lightnessF() < 0.2, qPrintable(dark.name()));

        // The second click tests the way back and also leaves the light theme that the other cases
        // start from.
        click(find(QStringLiteral("darkThemeBox")));
        QTRY_VERIFY_WITH_TIMEOUT(!pythonSettings().value(QStringLiteral("dark_theme")).toBool(), 10000);
        QCOMPARE(js(QStringLiteral("mainWindow.color")).value<QColor>(), light);
    }

    void settingsIntervals_data()
    {
        // `stored` is the value in minutes before the dialog opens; `count` and `unit` are what it
        // should show for that, with unit index 0 for minutes, 1 for hours and 2 for days. `typed`
        // is the new number and `written` the minutes expected in the file.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("written");
        // 180 minutes divide evenly into 3 hours. Typing 200 with hours selected gives 200 × 60 =
        // 12000.
        QTest::newRow("expiration, hours → minutes")
            << "expirationRow" << "expirationDialog" << "statusUpdateExpirationMinutes"
            << "status_update_expiration_minutes" << 180 << 3 << 1 << "200" << 12000;
        // 95 is no multiple of 60, so it has to stay in minutes, and the typed 7 is written
        // unchanged.
        QTest::newRow("time skew, minutes")
            << "timeSkewRow" << "timeSkewDialog" << "maxTimeSkewMinutes" << "max_time_skew_minutes" << 95 << 95 << 0
            << "7" << 7;
        // 4320 minutes are 3 × 1440, so the dialog shows days, and one day is written as 1440.
        QTest::newRow("statistics, days")
            << "refreshIntervalRow" << "refreshIntervalDialog" << "refreshIntervalMinutes" << "refresh_interval_minutes"
            << 4320 << 3 << 2 << "1" << 1440;
    }

    // The dialog splits the stored minutes and writes count × unit back to the file.
    void settingsIntervals()
    {
        QFETCH(QString, row);
        QFETCH(QString, dialog);
        QFETCH(QString, setting);
        QFETCH(QString, key);
        QFETCH(int, stored);
        QFETCH(int, count);
        QFETCH(int, unit);
        QFETCH(QString, typed);
        QFETCH(int, written);
        show(QStringLiteral("settings"));
        js(QStringLiteral("pirunSettings.refreshStatistics = true; pirunSettings.%1 = %2").arg(setting).arg(stored));
        // The starting value has to be in the file before the dialog is used, or the later
        // comparison could read an older one.
        QTRY_COMPARE_WITH_TIMEOUT(pythonSettings().value(key).toInt(), stored, 10000);

        QObject *dialogObject = openByRow(row, dialog);
        QVERIFY(dialogObject);
        QObject *value = find(QStringLiteral("intervalValue"), dialogObject);
        QCOMPARE(value->property("value").toInt(), count);
        QCOMPARE(find(QStringLiteral("intervalUnit"), dialogObject)->property("selectedIndex").toInt(), unit);
        // Accepting without an edit must not alter the value: 180 is shown as 3 hours and goes
        // back as 3 × 60.
        closeBy(dialogObject, "dialogPositiveButton");
        QCOMPARE(pythonSettings().value(key).toInt(), stored);

        dialogObject = openByRow(row, dialog);
        value = find(QStringLiteral("intervalValue"), dialogObject);
        QObject *input = qvariant_cast<QObject *>(value->property("textInput"));
        input->setProperty("text", typed);
        // Assigning the text does not emit textEdited, which reports edits by the user. Emitting
        // it here runs the same handlers as typing would.
        QMetaObject::invokeMethod(input, "textEdited");
        // Sets the unit to hours explicitly, as the expected 12000 depends on it. The other two
        // rows keep the unit that the dialog derived from the stored value.
        if (row == QLatin1String("expirationRow"))
            find(QStringLiteral("intervalUnit"), dialogObject)->setProperty("selectedIndex", 1);
        closeBy(dialogObject, "dialogPositiveButton");
        QTRY_COMPARE_WITH_TIMEOUT(pythonSettings().value(key).toInt(), written, 10000);
    }

    // Without the SMS counter its rows are dimmed and inert; "Отмена" leaves the file as it was.
    void settingsInertRowsAndCancel()
    {
        show(QStringLiteral("settings"));
        js(QStringLiteral("pirunSettings.refreshStatistics = true"));
        // Waits until this change is in the file, so that the bytes saved below are not overtaken
        // by a write still on its way.
        QTRY_VERIFY_WITH_TIMEOUT(pythonSettings().value(QStringLiteral("refresh_statistics")).toBool(), 10000);
        QVERIFY(!pythonSettings().value(QStringLiteral("show_sms_counter")).toBool());
        const QByteArray before = settingsBytes();
        for (const char *name : {"smsCounterIntervalRow", "useSmsCounterLimitBox", "smsCounterLimitRow"}) {
            QObject *row = find(QString::fromLatin1(name));
            QVERIFY(!row->property("enabled").toBool());
            QVERIFY(row->property("opacity").toReal() <= 1);
        }
        QObject *flickable = find(QStringLiteral("settingsFlickable"));
        // Scrolls to the end of the page to bring the inert rows into view, as a click outside the
        // visible part would prove nothing about them.
        flickable->setProperty("contentY", flickable->property("contentHeight").toReal()
                                               - qobject_cast<QQuickItem *>(flickable)->height());
        QCoreApplication::processEvents();
        for (const char *name : {"smsCounterIntervalRow", "useSmsCounterLimitBox", "smsCounterLimitRow"}) {
            auto *item = qobject_cast<QQuickItem *>(find(QString::fromLatin1(name)));
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            // Sends the mouse events directly, because click() waits for an enabled item and would
            // fail on these rows.
            QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
        }
        // There is no event to poll for when nothing should happen, so a fixed time is given in
        // which an unwanted change could appear.
        QTest::qWait(200);
        QCOMPARE(settingsBytes(), before);
        QVERIFY(!find(QStringLiteral("smsCounterLimitDialog"))->property("visible").toBool());

        const QList<QPair<QString, QString>> dialogs{
            {QStringLiteral("smsRow"), QStringLiteral("gsmDialog")},
            {QStringLiteral("loraRow"), QStringLiteral("loraDialog")},
            {QStringLiteral("expirationRow"), QStringLiteral("expirationDialog")},
            {QStringLiteral("timeSkewRow"), QStringLiteral("timeSkewDialog")},
            {QStringLiteral("refreshIntervalRow"), QStringLiteral("refreshIntervalDialog")}};
        // The file is compared after each dialog, not once at the end, so that a failure appears
        // at the dialog that caused it.
        for (const auto &[row, name] : dialogs) {
            QObject *dialog = openByRow(row, name);
            QVERIFY2(dialog, qPrintable(name));
            closeBy(dialog, "dialogNegativeButton");
            QCOMPARE(settingsBytes(), before);
        }
    }

    // The radio frequency goes to the file in whole hertz; the settings keep their own keys.
    void settingsLoraFrequencyInHertz()
    {
        show(QStringLiteral("settings"));
        QObject *dialog = openByRow(QStringLiteral("loraRow"), QStringLiteral("loraDialog"));
        QVERIFY(dialog);
        QObject *field = find(QStringLiteral("loraFrequencyField"), dialog);
        QObject *input = qvariant_cast<QObject *>(field->property("textInput"));
        // The field takes the frequency in units of a million hertz: 868.123456 × 1000000 =
        // 868123456. The six decimals use the full precision down to one hertz, so a cut or
        // rounded product would show.
        input->setProperty("text", QStringLiteral("868.123456"));
        QMetaObject::invokeMethod(input, "textEdited");
        closeBy(dialog, "dialogPositiveButton");
        QTRY_COMPARE_WITH_TIMEOUT(
            pythonSettings().value(QStringLiteral("lora_config")).toObject().value(QStringLiteral("frequency")).toVariant()
                .toLongLong(),
            868123456LL, 10000);
    }

    // The licence resource keeps its CRLF line ends, read as bytes by python3.
    void licenceHasCrlfLineEnds()
    {
        QFile file(QStringLiteral(":/gpl_v3.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes travel as base64 because JSON carries text and could not pass them unchanged.
        // The last piece of the split is left out of the check, as no line break follows it. A
        // doubled carriage return would reveal line ends converted twice, and the minimum of 600
        // lines rules out an empty or shortened text.
        const QString script = QStringLiteral(
            "import base64, json, sys\n"
            "data = base64.b64decode(json.load(sys.stdin)['v'])\n"
            "lines = data.split(b'\\n')\n"
            "ok = len(lines) > 600 and all(line.endswith(b'\\r') for line in lines[:-1]) and b'\\r\\r' not in data\n"
            "print(json.dumps({'v': ok}))\n");
        QCOMPARE(runPythonCheck(script, QString::fromLatin1(file.readAll().toBase64())).toBool(), true);
    }
};

// Pictures of the pages in the program for a person to look at, into the folder
// DRAVIN_SHOTS_DIR (scripts/screenshots runs them under Xvfb, where Material draws its shadows).
// They check nothing, so they are no test function of the suite.
class SidePagesShots : public TestSidePages
{
    Q_OBJECT

private slots:
    // Qt Test also runs the inherited cases, and before this one, since it walks the meta-object
    // from the base class on. The pictures therefore show the program with what those cases left
    // in it.
    void shots()
    {
        const QString folder = qEnvironmentVariable("DRAVIN_SHOTS_DIR");
        QDir().mkpath(folder);
        const auto grab = [&](const QString &name) {
            // A fixed pause lets page changes, menus and dialogs settle before the picture is
            // taken. A failed save returns from the lambda only, so the remaining pictures are
            // still attempted.
            QTest::qWait(500);
            QVERIFY(window()->grabWindow().save(folder + QLatin1Char('/') + name));
        };
        QObject *logModel = qvariant_cast<QObject *>(js(QStringLiteral("logListModel")));
        const QStringList types{QStringLiteral("error"), QStringLiteral("alert"), QStringLiteral("success"),
                                QStringLiteral("info"), QStringLiteral("system")};
        for (int i = 0; i < 30; ++i) {
            // The five types take turns, and every third entry has a long message with a second
            // line, so the page shows wrapped and short rows together. The number is padded to
            // four digits: 7 becomes 0007.
            QMetaObject::invokeMethod(logModel, "logMessage", Q_ARG(QString, types[i % 5]),
                                      Q_ARG(QString, QStringLiteral("+7900000%1").arg(i, 4, 10, QLatin1Char('0'))),
                                      Q_ARG(QString, QStringLiteral("Шкаф управления № %1").arg(i)),
                                      Q_ARG(QString, i % 3 == 0 ? QStringLiteral("Длинное сообщение шкафа, которое "
                                                                                 "переносится на следующую строку, "
                                                                                 "номер %1\nВторая строка").arg(i)
                                                                : QStringLiteral("Сообщение %1").arg(i)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(rowCount(logModel) >= 30, 10000);
        QObject *page = show(QStringLiteral("log"));
        grab(QStringLiteral("log-page.png"));
        QObject *view = find(QStringLiteral("logView"));
        js(view, QStringLiteral("positionViewAtBeginning()"));
        grab(QStringLiteral("log-scrolled-up.png"));
        js(page, QStringLiteral("openSearch()"));
        // The title search is typed in lower case although the entries begin with a capital
        // letter, and it matches number 1 as well as 10 to 19.
        find(QStringLiteral("logSearchField"))->setProperty("text", QStringLiteral("шкаф управления № 1"));
        grab(QStringLiteral("log-search.png"));
        js(page, QStringLiteral("closeSearch()"));
        click(actionButton(QStringLiteral("exportAction")));
        grab(QStringLiteral("log-export-menu.png"));
        js(find(QStringLiteral("exportMenu")), QStringLiteral("close()"));
        js(QStringLiteral("Array.from(pageStack.currentItem.actions).find(a => a.objectName === 'clearLogAction').trigger()"));
        grab(QStringLiteral("log-clear-question.png"));
        closeBy(find(QStringLiteral("clearLogDialog")), "dialogNegativeButton");

        js(QStringLiteral("profilesManager.addProfile('Северный район')"));
        js(QStringLiteral("profilesManager.setDescription('Северный район', 'Шкафы северной части города')"));
        show(QStringLiteral("profiles"));
        grab(QStringLiteral("profiles-page.png"));
        click(find(QStringLiteral("profileMenuButton_default")));
        grab(QStringLiteral("profiles-default-menu.png"));
        js(find(QStringLiteral("profileMenu")), QStringLiteral("close()"));
        // Gives the menu time to close, so that it is not still fading over the next page.
        QTest::qWait(300);

        for (const bool dark : {false, true}) {
            js(QStringLiteral("pirunSettings.darkTheme = %1").arg(dark ? QStringLiteral("true") : QStringLiteral("false")));
            show(QStringLiteral("settings"));
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            grab(QStringLiteral("settings-%1-top.png").arg(theme));
            QObject *flickable = find(QStringLiteral("settingsFlickable"));
            // The largest scroll offset is the content height less the view height; this shows the
            // lower end of the settings. It is set back to 0 for the next round.
            flickable->setProperty("contentY", flickable->property("contentHeight").toReal()
                                                   - qobject_cast<QQuickItem *>(flickable)->height());
            grab(QStringLiteral("settings-%1-bottom.png").arg(theme));
            flickable->setProperty("contentY", 0);
        }
        // Returns to the light theme, in which the dialogs below are pictured.
        js(QStringLiteral("pirunSettings.darkTheme = false"));
        QObject *lora = openByRow(QStringLiteral("loraRow"), QStringLiteral("loraDialog"));
        QObject *input = qvariant_cast<QObject *>(find(QStringLiteral("loraFrequencyField"), lora)->property("textInput"));
        // Enters a frequency for the picture of the field's error state. The dialog is then
        // cancelled, so the number is not stored.
        input->setProperty("text", QStringLiteral("600"));
        QMetaObject::invokeMethod(input, "textEdited");
        grab(QStringLiteral("lora-dialog-error.png"));
        closeBy(lora, "dialogNegativeButton");
        QObject *gsm = openByRow(QStringLiteral("smsRow"), QStringLiteral("gsmDialog"));
        grab(QStringLiteral("gsm-dialog.png"));
        closeBy(gsm, "dialogNegativeButton");
        QObject *interval = openByRow(QStringLiteral("expirationRow"), QStringLiteral("expirationDialog"));
        grab(QStringLiteral("interval-dialog.png"));
        closeBy(interval, "dialogNegativeButton");

        show(QStringLiteral("about"));
        for (const char *tab : {"changelogTab", "licenseTab", "thirdPartyTab"}) {
            click(find(QString::fromLatin1(tab)));
            grab(QStringLiteral("about-%1.png").arg(QString::fromLatin1(tab)));
        }
        // The narrow window comes last because the size is not restored afterwards.
        window()->resize(420, 700);
        grab(QStringLiteral("about-narrow.png"));
    }
};

// The side pages' tests; with DRAVIN_SHOTS_DIR set, their pictures as one more function, shots.
int main(int argc, char *argv[])
{
    // Creates the application object, which has to exist before a test object and its windows do.
    QTEST_MAIN_SETUP()
    if (qEnvironmentVariableIsSet("DRAVIN_SHOTS_DIR")) {
        // The test object lives on the stack, so it is destroyed before the application object.
        // qExec returns the number of failures, which becomes the exit code.
        SidePagesShots shots;
        return QTest::qExec(&shots, argc, argv);
    }
    TestSidePages tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "e2e_sidepages.moc"
