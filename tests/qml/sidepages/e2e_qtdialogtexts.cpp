/*
 * Opens the program's file dialogs one after another and reads the texts on them. Each data row
 * names a page, a dialog and the accept text; openFileDialog() shows the page, opens the dialog
 * and waits for Qt's popup, and dialogTexts() gathers what is visible in it. One program instance
 * serves all rows, so cleanup() closes leftover dialogs and returns to the stations page between
 * them.
 */
#include "ObjectFinder.h"
#include "ProgramUnderTest.h"

#include "app/QtTranslations.h"
#include "app/Startup.h"

#include <QLocale>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace TestSupport;

// Qt Quick's own file dialogs in the program, with Qt's catalogues loaded as the program loads
// them: every text the dialogs show is Russian, and a save dialog's accept button says so.
class TestQtDialogTexts : public QObject
{
    Q_OBJECT

private:
    // Declared before the program so that the catalogues outlive it even when the members are
    // destroyed without cleanupTestCase().
    std::unique_ptr<QtTranslations> m_translations;
    std::unique_ptr<ProgramUnderTest> m_program;

    QQuickWindow *window() const { return m_program->window(); }

    QVariant js(QObject *scope, const QString &code) const
    {
        // The script runs in the QML context of `scope`, so context properties such as nav and
        // pageStack resolve by name. An error is only logged, and the caller goes on with an
        // invalid value.
        QQmlExpression expression(qmlContext(scope), scope, code);
        const QVariant result = expression.evaluate();
        if (expression.hasError())
            qWarning().noquote() << "script failed:" << code << expression.error().toString();
        return result;
    }

    QObject *showPage(const QString &link) const
    {
        js(window(), QStringLiteral("nav.show('%1')").arg(link));
        // The link alone is not enough: while the stack is busy with its transition, currentItem
        // may not be ready for use. After ten seconds without both conditions the caller gets
        // null.
        if (!QTest::qWaitFor([&] { return js(window(), QStringLiteral("nav.currentLink")).toString() == link
                                          && !js(window(), QStringLiteral("pageStack.busy")).toBool(); }, 10000))
            return nullptr;
        return js(window(), QStringLiteral("pageStack.currentItem")).value<QObject *>();
    }

    // Qt's dialog that a FileDialog of the program opened (Qt Quick's own, where the platform
    // has none): the popup made for it, once it is open.
    QObject *openedImpl() const
    {
        QObject *found = nullptr;
        (void)QTest::qWaitFor([&] {
            // The search is repeated at each poll because the popup may not exist yet when the
            // wait begins. `opened` turns true only after the enter transition, so the labels are
            // in place when they are read.
            found = findObject(window(), [](QObject *object) {
                return object->inherits("QQuickFileDialogImpl")
                       && object->property("opened").toBool();
            });
            return found != nullptr;
        }, 10000);
        return found;
    }

    // The texts of the visible labels, buttons and fields below an item.
    static void collectTexts(QQuickItem *item, QStringList &texts)
    {
        // An invisible item ends its whole branch, since its children are not shown either.
        if (!item->isVisible())
            return;
        // Items without a `text` property give an invalid QVariant and add nothing, but their
        // children are still visited.
        const QVariant text = item->property("text");
        if (text.isValid() && !text.toString().isEmpty())
            texts.append(text.toString());
        for (QQuickItem *child : item->childItems())
            collectTexts(child, texts);
    }

    QStringList dialogTexts(QObject *impl) const
    {
        QStringList texts;
        auto *content = impl->property("contentItem").value<QQuickItem *>();
        // Starts one level above the content item: a popup's header and footer are siblings of its
        // content, and starting at the content would miss buttons placed there.
        if (content && content->parentItem())
            collectTexts(content->parentItem(), texts);
        return texts;
    }

    void click(QQuickItem *item) const
    {
        // When the wait fails, the macro records the failure and returns from this helper only, so
        // the caller continues without a click having been sent.
        QTRY_VERIFY_WITH_TIMEOUT(item->isVisible() && item->isEnabled(), 10000);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Opens the named FileDialog of the page shown under `link`; the statistics export's file
    // dialog opens from its export dialog's "Экспортировать".
    QObject *openFileDialog(const QString &link, const QString &dialog)
    {
        QObject *page = showPage(link);
        if (!page)
            return nullptr;
        if (dialog == QLatin1String("exportFileDialog")) {
            // This file dialog is reached through the export dialog's own button. That dialog has
            // to be fully open first, otherwise the click could land while the button is still
            // moving.
            QObject *exportDialog = findObject(page, QStringLiteral("statisticsExportDialog"));
            if (!exportDialog)
                return nullptr;
            QMetaObject::invokeMethod(exportDialog, "open");
            if (!QTest::qWaitFor([&] { return exportDialog->property("opened").toBool(); }, 10000))
                return nullptr;
            click(qobject_cast<QQuickItem *>(findObject(exportDialog, QStringLiteral("dialogPositiveButton"))));
        } else {
            QObject *fileDialog = findObject(page, dialog);
            if (!fileDialog)
                return nullptr;
            QMetaObject::invokeMethod(fileDialog, "open");
        }
        // Null here means that no file dialog opened in time; texts() checks for it.
        return openedImpl();
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion(QString::fromLatin1(Startup::applicationVersion));
        // Has to come before the catalogues are loaded, because the QLocale() passed to them is a
        // copy of the default locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Startup::setEnvironment();
        m_translations = std::make_unique<QtTranslations>(QLocale());
        // Qt's two catalogues and the program's supplement.
        QCOMPARE(m_translations->installed().size(), 3);
        // The catalogues are installed by now, so texts translated while the program loads are
        // already Russian.
        m_program = std::make_unique<ProgramUnderTest>();
        QVERIFY(window());
        window()->resize(1100, 760);
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    void cleanupTestCase()
    {
        // The program goes first, so its objects are gone before the translations are removed.
        m_program.reset();
        m_translations.reset();
    }

    void cleanup()
    {
        // Closes whatever dialogs a test left open.
        while (QObject *impl = findObject(window(), [](QObject *object) {
                   // Tests `visible` rather than `opened`, so that a dialog still in its opening
                   // transition is closed too.
                   return object->inherits("QQuickFileDialogImpl")
                          && object->property("visible").toBool();
               })) {
            QMetaObject::invokeMethod(impl, "reject");
            // Waiting for the dialog to vanish keeps the loop from finding the same one again. If
            // it stays, the macro returns from cleanup() and so ends the loop.
            QTRY_VERIFY_WITH_TIMEOUT(!impl->property("visible").toBool(), 10000);
        }
        js(window(), QStringLiteral("nav.show('stations')"));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("accept");

        // The accept text also tells the kind of dialog: the rows with "Сохранить" expect a file
        // name field, those with "Открыть" do not.
        QTest::newRow("statistics export") << "stations" << "exportFileDialog" << "Сохранить";
        QTest::newRow("log export") << "log" << "logSaveDialog" << "Сохранить";
        QTest::newRow("profile export") << "profiles" << "profileExportDialog" << "Сохранить";
        QTest::newRow("profile import") << "profiles" << "profileImportDialog" << "Открыть";
        QTest::newRow("stations import") << "stations" << "importFileDialog" << "Открыть";
    }

    void texts()
    {
        QFETCH(QString, link);
        QFETCH(QString, dialog);
        QFETCH(QString, accept);

        QObject *impl = openFileDialog(link, dialog);
        QVERIFY(impl);
        const QStringList texts = dialogTexts(impl);
        QStringList expected{accept, QStringLiteral("Отмена"), QStringLiteral("Фильтр")};
        // The file name field shows in a save dialog only.
        if (accept == QLatin1String("Сохранить"))
            expected.append(QStringLiteral("Имя файла"));
        // Compares whole texts, not parts, and lists what was found on failure.
        for (const QString &text : expected)
            QVERIFY2(texts.contains(text), qPrintable(text + QStringLiteral(" not in: ") + texts.join(" | ")));
        // Catches a label left untranslated beside the Russian ones. The comparison ignores case,
        // so a "CANCEL" in capitals fails as well.
        for (const QString &english : {QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Cancel"),
                                       QStringLiteral("File name"), QStringLiteral("Filter")})
            QVERIFY2(!texts.contains(english, Qt::CaseInsensitive), qPrintable(texts.join(" | ")));
    }
};

// Supplies main() with the application object. The test class is declared in this source file, so
// its generated meta-object code has to be included below.
QTEST_MAIN(TestQtDialogTexts)
#include "e2e_qtdialogtexts.moc"
