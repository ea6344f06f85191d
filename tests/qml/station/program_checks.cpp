/*
 * Drives the running program through its station page and checks each user action against several
 * layers: QML properties, the program's list models and rows read from its database by a separate
 * process. Each test builds its own ProgramUnderTest, opens a page, edits or invokes items by
 * property and method name, then compares the results. Effects that arrive through the event loop
 * or the database are polled with the QTRY macros, while plain QCOMPARE and QVERIFY mark what must
 * already hold at that moment. The static helpers turn a query, the snackbar queue and the log
 * into plain strings for those comparisons.
 */
#include "ObjectFinder.h"
#include "ProgramUnderTest.h"

#include <QAbstractItemModel>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace TestSupport;

// The station page in the program itself: the window, the real models and the simulated
// cabinet (debug mode), on a temporary profile read back with sqlite3.
class StationPageProgramChecks : public QObject
{
    Q_OBJECT

private:
    static constexpr auto phone = "+79990000001";

    static QQuickItem *openStation(ProgramUnderTest &program)
    {
        return program.openStationPage(QStringLiteral("Котельная"), QString::fromLatin1(phone));
    }

    // Returns the standard output trimmed, so a row printed as "0" plus a newline compares equal
    // to "0". While no row matches, the result is empty, which lets a polling caller simply try
    // again. Several rows come back separated by newlines, so comparing with a single value also
    // requires a single row.
    static QString sql(const ProgramUnderTest &program, const QString &statement)
    {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {program.databasePath(), statement});
        // Also false when sqlite3 could not be started, so the marker text then shows up in the
        // failed comparison instead of an empty result.
        if (!sqlite.waitForFinished(30000))
            return QStringLiteral("<sqlite3 did not finish>");
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    }

    // The texts the window's snackbar has queued since the spy was made on its queue.
    static QStringList snackbarTexts(QAbstractItemModel *queue, const QSignalSpy &inserted)
    {
        const int role = queue->roleNames().key("text");
        QStringList texts;
        // The arguments of rowsInserted are parent, first and last, so at(1) is the row where the
        // insertion began. The text is read from the model now, not when the signal came, so the
        // row must still be in its place.
        for (const QList<QVariant> &rows : inserted)
            texts << queue->index(rows.at(1).toInt(), 0).data(role).toString();
        return texts;
    }

    static QStringList logMessages(QAbstractItemModel *log)
    {
        const int role = log->roleNames().key("message");
        QStringList messages;
        for (int row = 0; row < log->rowCount(); ++row)
            messages << log->index(row, 0).data(role).toString();
        return messages;
    }

private slots:
    // Dismissing an entry on the information tab stores it as seen, and every other view of the
    // station loses it: the schedule tab's list and the station's unseen count.
    void dismissedEntryIsStoredSeen()
    {
        ProgramUnderTest program;
        QVERIFY(program.manager().sceneLoaded());
        QQuickItem *page = openStation(program);
        QVERIFY(page);
        QObject *log = program.contextObject("logListModel");
        QVERIFY(QMetaObject::invokeMethod(log, "logMessage", Q_ARG(QString, QStringLiteral("error")),
                                          Q_ARG(QString, QString::fromLatin1(phone)), Q_ARG(QString, QStringLiteral("Котельная")),
                                          Q_ARG(QString, QStringLiteral("Авария линии 2"))));
        // Waits until the entry is stored as unseen. Without this step the later "1" would not
        // prove that dismissing changed anything.
        QTRY_COMPARE_WITH_TIMEOUT(sql(program, QStringLiteral("SELECT seen FROM SystemLog WHERE instr(message, 'Авария линии 2') > 0")),
                                  QStringLiteral("0"), 15000);

        QQuickItem *infoView = ProgramUnderTest::findItem(page, QStringLiteral("infoAlertView"));
        QQuickItem *scheduleView = ProgramUnderTest::findItem(page, QStringLiteral("scheduleAlertView"));
        QVERIFY(infoView && scheduleView);
        QTRY_COMPARE(infoView->property("count").toInt(), 1);
        // Compared without waiting: once the information tab shows the entry, the schedule tab
        // must have it too.
        QCOMPARE(scheduleView->property("count").toInt(), 1);
        QObject *station = page->property("object").value<QObject *>();
        QTRY_COMPARE(station->property("unseenAlertsCount").toInt(), 1);

        // Searched inside infoView, after its count reached 1, so the entry dismissed belongs to
        // the information tab.
        QQuickItem *entry = ProgramUnderTest::findItem(infoView, QStringLiteral("entry"));
        QVERIFY(entry);
        QVERIFY(QMetaObject::invokeMethod(entry, "dismiss"));
        QTRY_COMPARE_WITH_TIMEOUT(infoView->property("count").toInt(), 0, 10000);
        QCOMPARE(scheduleView->property("count").toInt(), 0);
        QTRY_COMPARE(station->property("unseenAlertsCount").toInt(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(sql(program, QStringLiteral("SELECT seen FROM SystemLog WHERE instr(message, 'Авария линии 2') > 0")),
                                  QStringLiteral("1"), 15000);
    }

    // The tariff box writes the station at once, no Save needed.
    void tariffBoxWritesAtOnce()
    {
        ProgramUnderTest program;
        QQuickItem *page = openStation(program);
        QVERIFY(page);
        QQuickItem *box = ProgramUnderTest::findItem(page, QStringLiteral("tariffRow"));
        QVERIFY(box);
        // setProperty returns false for a name the item does not declare, so this also catches a
        // renamed property.
        QVERIFY(box->setProperty("checked", true));
        QObject *station = page->property("object").value<QObject *>();
        QVERIFY(station->property("tarifficatorEnabled").toBool());
        // The query has no WHERE, so "1" means exactly one row, and that one enabled; two enabled
        // rows would print "1", newline, "1".
        QTRY_COMPARE_WITH_TIMEOUT(sql(program, QStringLiteral("SELECT enabled FROM StationsTarifficators")),
                                  QStringLiteral("1"), 15000);
    }

    // Both RS485 addresses edited: one command carries both to the (simulated) cabinet.
    void bothAddressesGoAsOneCommand()
    {
        ProgramUnderTest program;
        QObject *settings = program.contextObject("pirunSettings");
        QVERIFY(settings->setProperty("smsSendIntervalMSec", 200));
        QQuickItem *page = openStation(program);
        QVERIFY(page);
        // Edits go into the page's "info" object, while "object" is the station itself, read after
        // the save to see what it took over.
        QObject *info = page->property("info").value<QObject *>();
        QVERIFY(info);
        info->setProperty("contactorAddress", 5);
        // The test sets the modified flag beside each value; the checks at the end expect the save
        // to have cleared both.
        info->setProperty("contactorModified", true);
        info->setProperty("meterAddress", 77);
        info->setProperty("meterModified", true);
        QVERIFY(QMetaObject::invokeMethod(page, "save"));

        auto *log = qobject_cast<QAbstractItemModel *>(program.contextObject("logListModel"));
        // Reads the whole log again on each call, so polling sees new messages. The chained
        // filters keep a message only if it contains both texts.
        const auto sentAddresses = [log] {
            return logMessages(log).filter(QStringLiteral("Отправлено DEBUG SMS")).filter(QStringLiteral("SETADDR"));
        };
        QTRY_COMPARE_WITH_TIMEOUT(sentAddresses().size(), 1, 20000);
        // Finding 5 and 77 in the same message shows that the addresses were not split over two
        // commands.
        QVERIFY2(sentAddresses().constFirst().contains(QStringLiteral("SETADDR CONTACT4=5; COUNTER=77;")),
                 qPrintable(sentAddresses().constFirst()));
        QObject *station = page->property("object").value<QObject *>();
        QCOMPARE(station->property("contactorAddress").toInt(), 5);
        QCOMPARE(station->property("meterAddress").toString(), QStringLiteral("77"));
        QVERIFY(!info->property("contactorModified").toBool());
        QVERIFY(!info->property("meterModified").toBool());
    }

    // An address another station has: the refusal, and no word of a started write while nothing
    // else was saved; with an edit the station takes, the word comes.
    void refusedAddressStartsNothing()
    {
        ProgramUnderTest program;
        // The first station takes the number before the page for the second one opens, so the
        // later edit collides with an existing entry.
        QVERIFY(program.manager().stationsList().addStation(QStringLiteral("Котельная"), QString::fromLatin1(phone),
                                                            QStringLiteral("1234"), 0));
        QQuickItem *page = program.openStationPage(QStringLiteral("Школа"), QStringLiteral("+79990000002"));
        QVERIFY(page);
        auto *queue = qobject_cast<QAbstractItemModel *>(findObject(program.window(), QStringLiteral("snackbarQueue")));
        QVERIFY(queue);
        // Created after the page is open and before the first save, so snackbars queued while
        // opening do not count.
        QSignalSpy inserted(queue, &QAbstractItemModel::rowsInserted);
        QObject *errorDialog = findObject(program.window(), QStringLiteral("errorDialog"));
        QVERIFY(errorDialog);
        QObject *info = page->property("info").value<QObject *>();

        info->setProperty("phone", QString::fromLatin1(phone));
        QVERIFY(QMetaObject::invokeMethod(page, "save"));
        QTRY_VERIFY_WITH_TIMEOUT(errorDialog->property("visible").toBool(), 10000);
        QCOMPARE(errorDialog->property("label").toString(), QStringLiteral("Шкаф управления с таким номером уже существует"));
        // Checked once the error dialog is visible, when the refusal has already happened; an
        // empty list means that no start was announced.
        QCOMPARE(snackbarTexts(queue, inserted), QStringList());
        QMetaObject::invokeMethod(errorDialog, "close");

        // Puts the station's own number back, leaving the time zone as the edit to save.
        info->setProperty("phone", QStringLiteral("+79990000002"));
        info->setProperty("timezoneHours", 3);
        info->setProperty("timeModified", true);
        QVERIFY(QMetaObject::invokeMethod(page, "save"));
        // The spy still covers both saves, so a list of exactly one text also rules out a late
        // message from the refused one.
        QCOMPARE(snackbarTexts(queue, inserted),
                 QStringList{QStringLiteral("Запущена запись и синхронизация шкафа управления 'Школа'")});
    }
};

// Supplies main(), which runs the private slots as tests. The moc include below is needed because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(StationPageProgramChecks)
#include "program_checks.moc"
