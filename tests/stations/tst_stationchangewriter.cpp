/*
 * Tests StationDatabaseBatcher, which collects station rows, statuses and tariffs by phone and
 * writes them to the profile's database. Each test gets its own data home and a profile A with two
 * stations, adds changes to a writer, lets them be written by drain(), by the worker or by
 * destruction, and reads the stations back. Refused writes are provoked with
 * TestSupport::refuseStationWrites, and the tests then follow the kept changes through warnings,
 * the changesRefused signal and unwrittenStations(). Two helper classes watch the log by replacing
 * Qt's process-wide message handler while they live.
 */
#include "SqliteProbe.h"
#include "TestSupport.h"

#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "stations/StationChangeWriter.h"
#include "storage/PIRUNDatabase.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using TestSupport::ScopedDataHome;

namespace {

// The status is left at its defaults, so a temperature read back as an empty optional means that
// no status was written for the station.
Station makeStation(const QString &name, const QString &phone)
{
    Station station;
    station.name = name;
    station.phone = phone;
    station.password = QStringLiteral("1234");
    station.modemType = StationEnums::Type::GSM;
    return station;
}

// The temperature serves as a mark that tells statuses apart when they are read back. The message
// counter follows it: 13 gives 26.
StationStatus makeStatus(int temperature)
{
    StationStatus status;
    status.mode = StationEnums::Mode::Manual;
    status.relayState = {StationEnums::State::On, StationEnums::State::Off};
    status.temperature = temperature;
    status.messageCounter = temperature * 2;
    return status;
}

// Reads the stations from the database on each call, so a result shows what is stored at that
// moment. Callers that dereference the result directly rely on the station being there.
std::optional<Station> storedStation(const PIRUNDatabase &database, const QString &phone)
{
    for (const Station &station : database.getStations()) {
        if (station.phone == phone)
            return station;
    }
    return std::nullopt;
}

// Counts the transactions the storage begins, from its SQL trace.
class TransactionCounter
{
public:
    TransactionCounter()
    {
        // The count is static because Qt's handler is a plain function without an instance.
        // Resetting it here lets each counter start from zero, and two counters must not live at
        // the same time.
        begun = 0;
        // The handler sees the SQL trace only if debug output of this category is enabled.
        QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql.debug=true"));
        previous = qInstallMessageHandler(&TransactionCounter::handle);
    }
    ~TransactionCounter()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql.debug=false"));
    }
    int count() const { return begun; }

private:
    // Messages are counted but not passed on to the previous handler, so log output is silent
    // while a counter lives. The count is atomic because a message can be logged from any thread.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "dravin.sql") == 0 && message.startsWith(QLatin1String("BEGIN")))
            ++begun;
    }
    static inline std::atomic<int> begun{0};
    QtMessageHandler previous = nullptr;
};

// Collects the warnings while it lives (the storage's own SQL errors among them).
class WarningCollector
{
public:
    WarningCollector() { previous = qInstallMessageHandler(&WarningCollector::handle); }
    ~WarningCollector() { qInstallMessageHandler(previous); }
    // The text is escaped and anchored, so paths with dots or other special characters match
    // literally and only at the beginning of a warning. The matches keep the order in which they
    // were logged, which lets a test look at the last one.
    QStringList warnings(const QString &start) const
    {
        QMutexLocker lock(&mutex);
        return collected.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(start)));
    }

private:
    // Runs in whichever thread logs, hence the lock shared with warnings(). Messages of other
    // types are discarded.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtWarningMsg)
            return;
        QMutexLocker lock(&mutex);
        collected << message;
    }
    static inline QMutex mutex;
    static inline QStringList collected;
    QtMessageHandler previous = nullptr;
};

} // namespace

class TestStationChangeWriter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void statusesOnlyMakeOneTransaction();
    void phoneChangeIsStoredBeforeStatusUnderNewPhone();
    void failingKindDoesNotStopOthers();
    void pendingChangesAreWrittenAtDestruction();
    void profileSwitchWritesIntoTheOldProfile();
    void refusedChangesAreKeptUntilWritten();
    void keptChangesNeverReachAnotherProfile();
    void refusedStationsAreNamedOnceUntilWritten();
    void droppedChangesAreNeverWritten();

private:
    std::unique_ptr<ScopedDataHome> home;
    std::unique_ptr<ProfilesManager> profiles;
    std::unique_ptr<PIRUNDatabase> database;
};

// The data home comes first so that the profiles are created inside it, and profile A is chosen
// before the database is built on the manager. Every test therefore starts with +7001 named One
// and +7002 named Two, neither with a stored temperature.
void TestStationChangeWriter::init()
{
    home = std::make_unique<ScopedDataHome>();
    profiles = std::make_unique<ProfilesManager>(QString(), nullptr);
    profiles->setCurrentProfile(QStringLiteral("A"));
    database = std::make_unique<ProfileDatabase>(*profiles);
    QVERIFY(database->addStation(makeStation(QStringLiteral("One"), QStringLiteral("+7001"))));
    QVERIFY(database->addStation(makeStation(QStringLiteral("Two"), QStringLiteral("+7002"))));
}

void TestStationChangeWriter::cleanup()
{
    // Torn down in the reverse order of init(): the database was built on the profiles manager,
    // and both were created under the data home.
    database.reset();
    profiles.reset();
    home.reset();
}

void TestStationChangeWriter::statusesOnlyMakeOneTransaction()
{
    StationDatabaseBatcher writer(*database);
    QSignalSpy updated(database.get(), &PIRUNDatabase::stationStatusUpdated);
    writer.addStatus(QStringLiteral("+7001"), makeStatus(11));
    writer.addStatus(QStringLiteral("+7002"), makeStatus(12));
    writer.addStatus(QStringLiteral("+7001"), makeStatus(13)); // the last one stays
    {
        // The counter lives just around drain(), so the reads below are not counted.
        TransactionCounter transactions;
        writer.drain();
        QCOMPARE(transactions.count(), 1);
    }
    QCOMPARE(storedStation(*database, QStringLiteral("+7001"))->status.temperature, std::optional<qint32>(13));
    QCOMPARE(storedStation(*database, QStringLiteral("+7002"))->status.temperature, std::optional<qint32>(12));
    // Each of the three added statuses is announced, even though +7001 was given two and ends up
    // with 13.
    QCOMPARE(updated.count(), 3);
}

void TestStationChangeWriter::phoneChangeIsStoredBeforeStatusUnderNewPhone()
{
    StationDatabaseBatcher writer(*database);
    QSignalSpy changed(database.get(), &PIRUNDatabase::stationPhoneChanged);
    // The status comes first in time but is keyed by the new phone: rows are written first.
    writer.addStatus(QStringLiteral("+7009"), makeStatus(21));
    Station renamed = makeStation(QStringLiteral("One"), QStringLiteral("+7009"));
    // The first argument is the phone the row is stored under, while the station carries the new
    // one. The difference between them is what makes this a phone change.
    writer.addStation(QStringLiteral("+7001"), renamed);
    Station::Tarifficator tariffs(true, 10.5, {1, 2, 3, 4.5});
    writer.addTarifficator(QStringLiteral("+7009"), tariffs);
    // Written by the worker within about a period.
    QTRY_VERIFY_WITH_TIMEOUT(storedStation(*database, QStringLiteral("+7009")).has_value(), 10000);
    // Waited for separately, since the row can be readable before the signal has been emitted.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
    QCOMPARE(changed.first(), (QList<QVariant>{QStringLiteral("+7001"), QStringLiteral("+7009")}));
    // The wait above proved only that the row was stored. Draining makes sure that the status and
    // tariffs are written before they are compared.
    writer.drain();
    const Station stored = *storedStation(*database, QStringLiteral("+7009"));
    QCOMPARE(stored.status.temperature, std::optional<qint32>(21));
    QCOMPARE(stored.tarifficator, tariffs);
    // The old phone must be gone: the row was changed in place and not added a second time.
    QVERIFY(!storedStation(*database, QStringLiteral("+7001")).has_value());
}

void TestStationChangeWriter::failingKindDoesNotStopOthers()
{
    StationDatabaseBatcher writer(*database);
    Station edited = makeStation(QStringLiteral("Two edited"), QStringLiteral("+7002"));
    writer.addStation(QStringLiteral("+7002"), edited);
    writer.addStatus(QStringLiteral("+7999"), makeStatus(5)); // no such station
    writer.addStatus(QStringLiteral("+7001"), makeStatus(6));
    Station::Tarifficator tariffs(true, 3, {1, 1, 1, 0});
    writer.addTarifficator(QStringLiteral("+7001"), tariffs);
    writer.drain();
    // The row and the tariffs must both arrive although a status between them had no station to go
    // to.
    QCOMPARE(storedStation(*database, QStringLiteral("+7002"))->name, QStringLiteral("Two edited"));
    QCOMPARE(storedStation(*database, QStringLiteral("+7001"))->tarifficator, tariffs);
}

void TestStationChangeWriter::pendingChangesAreWrittenAtDestruction()
{
    {
        // The inner scope destroys the writer with the status still pending. No drain() is called,
        // so the destructor has to see to the write.
        StationDatabaseBatcher writer(*database);
        writer.addStatus(QStringLiteral("+7002"), makeStatus(33));
    }
    QCOMPARE(storedStation(*database, QStringLiteral("+7002"))->status.temperature, std::optional<qint32>(33));
}

void TestStationChangeWriter::profileSwitchWritesIntoTheOldProfile()
{
    StationDatabaseBatcher writer(*database);
    // Added while A is current, so this change belongs to A whatever profile is current when it
    // gets written.
    writer.addStatus(QStringLiteral("+7001"), makeStatus(44));
    profiles->setCurrentProfile(QStringLiteral("B"));
    // The same phone in the new profile must not receive the old profile's change.
    QVERIFY(database->addStation(makeStation(QStringLiteral("One in B"), QStringLiteral("+7001"))));
    writer.drain();
    // The station in B has no temperature, and after the switch back the one in A has 44.
    QCOMPARE(storedStation(*database, QStringLiteral("+7001"))->status.temperature, std::optional<qint32>());
    profiles->setCurrentProfile(QStringLiteral("A"));
    QCOMPARE(storedStation(*database, QStringLiteral("+7001"))->status.temperature, std::optional<qint32>(44));
}

void TestStationChangeWriter::refusedChangesAreKeptUntilWritten()
{
    // Created before the first refusal so that no warning is missed.
    WarningCollector collector;
    QVERIFY(TestSupport::refuseStationWrites(database->path(), true));
    StationDatabaseBatcher writer(*database);
    writer.addStation(QStringLiteral("+7002"), makeStation(QStringLiteral("Two edited"), QStringLiteral("+7002")));
    writer.addStatus(QStringLiteral("+7001"), makeStatus(6));
    const Station::Tarifficator tariffs(true, 3, {1, 1, 1, 0});
    writer.addTarifficator(QStringLiteral("+7001"), tariffs);
    writer.drain();
    QCOMPARE(storedStation(*database, QStringLiteral("+7002"))->name, QStringLiteral("Two"));
    // The common beginning of the warning; what follows it names the changes by kind and phone.
    const QString kept = QStringLiteral("Station changes could not be written to %1; kept for the next try: ")
                             .arg(database->path());
    QCOMPARE(collector.warnings(kept),
             QStringList(kept + QStringLiteral("row of +7002, status of +7001, tariffs of +7001")));

    // A newer change goes in after the kept ones; the kept ones are tried again quietly.
    writer.addStatus(QStringLiteral("+7001"), makeStatus(7));
    writer.drain();
    // Two in all: one for the first three changes and one for the newer status. The second names
    // that status alone, because the older ones have already been reported.
    QCOMPARE(collector.warnings(kept).size(), 2);
    QVERIFY(collector.warnings(kept).last().endsWith(QStringLiteral(": status of +7001")));

    // Writable again: the next period writes everything, the newest status last.
    QVERIFY(TestSupport::refuseStationWrites(database->path(), false));
    // No drain() before this wait: the writer must try the kept changes again by itself, without a
    // new change to prompt it.
    QTRY_COMPARE_WITH_TIMEOUT(storedStation(*database, QStringLiteral("+7002"))->name, QStringLiteral("Two edited"),
                              10000);
    writer.drain();
    // Both statuses of +7001 were waiting, 6 and then 7. Writing them in the order they were added
    // leaves 7.
    QCOMPARE(storedStation(*database, QStringLiteral("+7001"))->status.temperature, std::optional<qint32>(7));
    QCOMPARE(storedStation(*database, QStringLiteral("+7001"))->tarifficator, tariffs);
    // Still the two warnings from before, so neither the retries nor the final success logged
    // another.
    QCOMPARE(collector.warnings(QStringLiteral("Station changes")).size(), 2);
}

void TestStationChangeWriter::keptChangesNeverReachAnotherProfile()
{
    WarningCollector collector;
    // Remembered before the switch, because the warning must name the file of A and the database
    // then stands for B.
    const QString profileA = database->path();
    QVERIFY(TestSupport::refuseStationWrites(profileA, true));
    StationDatabaseBatcher writer(*database);
    writer.addStatus(QStringLiteral("+7001"), makeStatus(55));
    profiles->setCurrentProfile(QStringLiteral("B"));
    QVERIFY(database->addStation(makeStation(QStringLiteral("One in B"), QStringLiteral("+7001"))));
    writer.drain();
    // Dropped with a warning naming it rather than written under the same phone in B.
    QCOMPARE(storedStation(*database, QStringLiteral("+7001"))->status.temperature, std::optional<qint32>());
    // Exactly one warning is expected, with the path of A and the lost change, so the loss can be
    // traced to its profile.
    QCOMPARE(collector.warnings(QStringLiteral("Station changes never written to %1 are dropped: status of +7001")
                                    .arg(profileA))
                 .size(),
             1);
}

void TestStationChangeWriter::refusedStationsAreNamedOnceUntilWritten()
{
    QVERIFY(database->addStation(makeStation(QStringLiteral("Three"), QStringLiteral("+7003"))));
    QVERIFY(TestSupport::refuseStationWrites(database->path(), true));
    StationDatabaseBatcher writer(*database);
    QSignalSpy refused(&writer, &StationDatabaseBatcher::changesRefused);
    // Takes the phones from the newest signal. At least one signal must have been recorded before
    // it is called.
    const auto lastNamed = [&refused] { return refused.last().first().toStringList(); };
    // A phone change (the row under the old phone, the status under the new one) is one station.
    writer.addStation(QStringLiteral("+7001"), makeStation(QStringLiteral("One"), QStringLiteral("+7011")));
    writer.addStatus(QStringLiteral("+7011"), makeStatus(1));
    writer.addStatus(QStringLiteral("+7002"), makeStatus(2));
    writer.drain();
    QCOMPARE(refused.count(), 1);
    // The changed row was filed under +7001, yet the station is named by its new phone +7011, once
    // for its row and status together.
    QCOMPARE(lastNamed(), (QStringList{QStringLiteral("+7011"), QStringLiteral("+7002")}));
    QCOMPARE(writer.unwrittenStations(), (QStringList{QStringLiteral("+7011"), QStringLiteral("+7002")}));

    // Tried again, with newer changes of the same stations: nothing new to tell.
    writer.addStatus(QStringLiteral("+7002"), makeStatus(3));
    writer.drain();
    // The second drain() has no new change and just tries the kept ones again; the signal count
    // has to stay at 1.
    writer.drain();
    QCOMPARE(refused.count(), 1);
    // Another station is named by itself.
    writer.addStatus(QStringLiteral("+7003"), makeStatus(4));
    writer.drain();
    QCOMPARE(refused.count(), 2);
    QCOMPARE(lastNamed(), QStringList{QStringLiteral("+7003")});
    // The signal names just the newcomer, but the list of waiting stations still holds +7011,
    // +7002 and +7003.
    QCOMPARE(writer.unwrittenStations().size(), 3);

    // Written at last: nothing waits, and a later refusal is told afresh.
    QVERIFY(TestSupport::refuseStationWrites(database->path(), false));
    writer.drain();
    QVERIFY(writer.unwrittenStations().isEmpty());
    // The status was filed under +7011, which exists only once the row has been changed, so the
    // kept changes must also be written row first.
    QCOMPARE(storedStation(*database, QStringLiteral("+7011"))->status.temperature, std::optional<qint32>(1));
    QCOMPARE(storedStation(*database, QStringLiteral("+7002"))->status.temperature, std::optional<qint32>(3));
    QVERIFY(TestSupport::refuseStationWrites(database->path(), true));
    writer.addStatus(QStringLiteral("+7002"), makeStatus(5));
    writer.drain();
    // +7002 had been named before, but its changes were written in between, so the new refusal is
    // signalled again.
    QCOMPARE(refused.count(), 3);
    QCOMPARE(lastNamed(), QStringList{QStringLiteral("+7002")});
}

void TestStationChangeWriter::droppedChangesAreNeverWritten()
{
    WarningCollector collector;
    QVERIFY(TestSupport::refuseStationWrites(database->path(), true));
    StationDatabaseBatcher writer(*database);
    writer.addStation(QStringLiteral("+7002"), makeStation(QStringLiteral("Two edited"), QStringLiteral("+7002")));
    writer.drain();
    QCOMPARE(writer.unwrittenStations(), QStringList{QStringLiteral("+7002")});

    // Forgets the kept changes for good and logs what is lost. Unlike destruction, it is not meant
    // to lead to a write.
    writer.dropUnwritten();
    QVERIFY(writer.unwrittenStations().isEmpty());
    QCOMPARE(collector.warnings(QStringLiteral("Station changes could not be written to %1 and are lost: row of +7002")
                                    .arg(database->path()))
                 .size(),
             1);
    // Writes are allowed again so that a change left behind by mistake would now reach the
    // database and turn the name into Two edited.
    QVERIFY(TestSupport::refuseStationWrites(database->path(), false));
    writer.drain();
    QCOMPARE(storedStation(*database, QStringLiteral("+7002"))->name, QStringLiteral("Two"));

    // Later refusals are kept again.
    QVERIFY(TestSupport::refuseStationWrites(database->path(), true));
    writer.addStatus(QStringLiteral("+7001"), makeStatus(8));
    writer.drain();
    // Dropping must not switch off the keeping: the writer goes on holding changes refused
    // afterwards.
    QCOMPARE(writer.unwrittenStations(), QStringList{QStringLiteral("+7001")});
}

// The tests need an event loop for the signals and waits but no GUI, so this main creates a core
// application.
QTEST_GUILESS_MAIN(TestStationChangeWriter)
#include "tst_stationchangewriter.moc"
