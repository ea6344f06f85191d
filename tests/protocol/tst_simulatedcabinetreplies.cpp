/*
 * Drives requests through the whole round trip, from the command sent to the reply parsed, and
 * compares the values signalled with those the simulated cabinet holds. init() seeds one random
 * generator, sets the clock and only then builds the provider, so each test meets the same
 * cabinets. Tests pick a cabinet by phone number, get a synchronisation object from syncFor() and
 * attach signal spies before the first request. Replies arrive through the event loop, so results
 * are read only after a wait for the expected count.
 */
#include "TestSupport.h"

#include "protocol/LevelCodes.h"
#include "protocol/SMSStationSync.h"
#include "protocol/ScheduleCommands.h"
#include "protocol/ScheduleReplies.h"
#include "transport/DebugSMSProvider.h"

#include <QSignalSpy>
#include <QtTest>

using State = StationEnums::State;

// The synchronisation object against the simulated cabinet, whose replies come a hundred times
// faster than a real cabinet's.
class TestSimulatedCabinetReplies : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void relaySchedule_data();
    void relaySchedule();
    void lineSchedules();
    void tariffs();
    void statistics_data();
    void statistics();
    void manualSwitching();

private:
    std::unique_ptr<SMSStationSync> syncFor(const QString &phone);
    // The phone must belong to a cabinet the provider simulates, because the result is
    // dereferenced at once. The reference is good only while m_provider lives.
    const Station &cabinet(const QString &phone) const { return *m_provider->simulatedStation(phone); }

    QRandomGenerator m_random;
    std::optional<TestSupport::ScopedClock> m_clock;
    std::shared_ptr<DebugSMSProvider> m_provider;
};

void TestSimulatedCabinetReplies::init()
{
    m_random.seed(3);
    // The seams are static, not part of one provider, and are set before the provider is built.
    // The factor 0.01 shortens its delays to a hundredth.
    DebugSMSProvider::setTestSeams(0.01, &m_random);
    m_clock.emplace(QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC));
    m_provider = std::make_shared<DebugSMSProvider>(5, 600000);
}

void TestSimulatedCabinetReplies::cleanup()
{
    // The provider goes first, while the clock and the generator it was built with still exist.
    // The seams are cleared last so that no pointer to m_random, a member of this object, stays
    // behind in static state.
    m_provider.reset();
    m_clock.reset();
    DebugSMSProvider::setTestSeams(1.0, nullptr);
}

std::unique_ptr<SMSStationSync> TestSimulatedCabinetReplies::syncFor(const QString &phone)
{
    return std::make_unique<SMSStationSync>(m_provider, nullptr, QStringLiteral("Шкаф"), phone, QString());
}

void TestSimulatedCabinetReplies::relaySchedule_data()
{
    QTest::addColumn<QString>("phone");
    QTest::newRow("one line") << "+7100000";
    QTest::newRow("four lines") << "+7100003";
}

void TestSimulatedCabinetReplies::relaySchedule()
{
    QFETCH(QString, phone);
    auto sync = syncFor(phone);
    QSignalSpy received(sync.get(), &AbstractStationSync::scheduleReceived);
    sync->requestSchedule(0);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
    const auto points = received.at(0).at(0).value<std::vector<SchedulePoint>>();

    // Read back as the cabinet keeps it: kinds, offsets and which lines are lit.
    const QList<SchedulePoint> stored = *cabinet(phone).schedule;
    QCOMPARE(int(points.size()), stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(points[size_t(i)].type, stored.at(i).type);
        QCOMPARE(points[size_t(i)].offset, stored.at(i).offset);
        // A relay schedule says only lit or unlit, so a stored level other than zero must read as
        // On. The loop runs over the stored lines; further lines in the reply's status are not
        // compared.
        for (int line = 0; line < stored.at(i).status.size(); ++line)
            QCOMPARE(points[size_t(i)].status.at(line) == qint32(State::On), stored.at(i).status.at(line) != 0);
    }

    // Written back in the upload form, the schedule reads the same.
    std::vector<SchedulePoint> sorted = points;
    std::sort(sorted.begin(), sorted.end(), schedulePointPrecedes);
    const QString upload = QString::fromLatin1(buildRelayScheduleCommand(sorted));
    // Cutting six characters removes SETSDL and leaves the points, which then parse as a GETSDL
    // reply.
    const auto reread = parseSchedule(QStringLiteral("GETSDL") + upload.mid(6));
    QVERIFY(reread);
    QCOMPARE(QList<SchedulePoint>(reread->begin(), reread->end()), QList<SchedulePoint>(sorted.begin(), sorted.end()));
}

void TestSimulatedCabinetReplies::lineSchedules()
{
    const QString phone = QStringLiteral("+7100039");
    auto sync = syncFor(phone);
    QSignalSpy received(sync.get(), &AbstractStationSync::scheduleByLineReceived);
    sync->requestSchedule(2);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 4, 10000);

    const QList<SchedulePoint> stored = *cabinet(phone).schedule;
    for (const QList<QVariant> &arguments : received) {
        const size_t index = arguments.at(0).value<size_t>();
        const auto points = arguments.at(1).value<std::vector<SchedulePoint>>();
        QCOMPARE(int(points.size()), stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            QCOMPARE(points[size_t(i)].type, stored.at(i).type);
            QCOMPARE(points[size_t(i)].offset, stored.at(i).offset);
            // A reply for one line also fills the places before it: index 2 gives three entries,
            // and the last is the level of that line.
            QCOMPARE(points[size_t(i)].status.size(), qsizetype(index + 1));
            QCOMPARE(points[size_t(i)].status.at(qsizetype(index)), stored.at(i).status.at(qsizetype(index)));
        }
    }
    // Line 1 of a generated dimmed cabinet is at 80 after sunset.
    const auto first = received.at(0).at(1).value<std::vector<SchedulePoint>>();
    QCOMPARE(received.at(0).at(0).value<size_t>(), size_t(0));
    QCOMPARE(first.at(0).status, QList<qint32>{qint32(State::Power80)});
}

void TestSimulatedCabinetReplies::tariffs()
{
    auto sync = syncFor(QStringLiteral("+7100000"));
    QSignalSpy received(sync.get(), &AbstractStationSync::tarifficatorReceived);
    sync->requestTariffs();
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
    // The four parts add up to 337285.46, so the expected total is a value of its own and not
    // their sum.
    QCOMPARE(received.at(0).at(0).value<Station::Tarifficator>(),
             Station::Tarifficator(false, 337285.44, {336214.06, 1071.39, 0.0, 0.01}));
}

void TestSimulatedCabinetReplies::statistics_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("phases");
    // A day in steps of 3600 seconds, both ends included, is 25 points. The batches must add up to
    // that: six of 4 and one of 1 here, four of 6 and one of 1 in the next row.
    QTest::newRow("four lines") << "+7100003" << QList<int>{4, 4, 4, 4, 4, 4, 1} << 3;
    QTest::newRow("one line") << "+7100000" << QList<int>{6, 6, 6, 6, 1} << 1;
}

void TestSimulatedCabinetReplies::statistics()
{
    QFETCH(QString, phone);
    QFETCH(QList<int>, sizes);
    QFETCH(int, phases);
    auto sync = syncFor(phone);
    QSignalSpy received(sync.get(), &AbstractStationSync::statisticsReceived);
    QSignalSpy errors(sync.get(), &AbstractStationSync::statisticsError);
    const QDateTime from(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC);
    sync->requestStatistics(from, from.addDays(1), 3600);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), sizes.size(), 10000);
    QCOMPARE(errors.count(), 0);

    QList<int> receivedSizes;
    qint64 expectedTime = from.toSecsSinceEpoch();
    for (const QList<QVariant> &arguments : received) {
        const auto points = arguments.at(0).value<std::vector<StatisticsPoint>>();
        receivedSizes << int(points.size());
        for (const StatisticsPoint &point : points) {
            // expectedTime runs on across the batches, so a gap, a repeat or a batch out of order
            // fails at the first wrong point.
            QCOMPARE(point.time.toSecsSinceEpoch(), expectedTime);
            QCOMPARE(int(point.phases), phases);
            expectedTime += 3600;
        }
    }
    QCOMPARE(receivedSizes, sizes);
}

void TestSimulatedCabinetReplies::manualSwitching()
{
    auto sync = syncFor(QStringLiteral("+7100003"));
    QSignalSpy modes(sync.get(), &AbstractStationSync::modeReceived);
    QSignalSpy states(sync.get(), &AbstractStationSync::stateReceived);
    sync->setRemoteMode(StationEnums::Mode::Manual);
    // The manual mode has to be confirmed before the lines are switched; without the wait both
    // commands would be under way together.
    QTRY_COMPARE_WITH_TIMEOUT(modes.count(), 1, 10000);
    sync->setRemoteState({State::Off, State::On, State::Off, State::Off}, StationEnums::PowerControl::ControlNone);
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 1, 10000);
    QCOMPARE(states.at(0).at(0).value<std::vector<State>>(), (std::vector<State>{State::Off, State::On, State::Off, State::Off}));
    // The second state comes from a fresh status request, so it shows that the cabinet kept the
    // switching and did not merely echo it.
    sync->requestStatus();
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 2, 10000);
    QCOMPARE(modes.last().at(0).value<StationEnums::Mode>(), StationEnums::Mode::Manual);
    QCOMPARE(states.at(1).at(0).value<std::vector<State>>(), (std::vector<State>{State::Off, State::On, State::Off, State::Off}));
}

QTEST_GUILESS_MAIN(TestSimulatedCabinetReplies)
#include "tst_simulatedcabinetreplies.moc"
