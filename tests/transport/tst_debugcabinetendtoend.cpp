/*
 * Drives simulated cabinets through the real station protocol, from a request made on the
 * synchronisation object down to the parsed signals that come back. init() sets up settings and a
 * ModemManager in debug mode, syncFor() joins a recording synchronisation object to one of its
 * providers, and signal spies collect the results. One test reads a full status from each shape of
 * cabinet; the other switches mode, lines and coordinates through the GSM and the LoRa side. Error
 * and alert entries are kept apart, so that a reply understood only in part fails the test.
 */
#include "TestSupport.h"

#include "profile/PIRUNSettings.h"
#include "profile/ProfilesManager.h"
#include "core/RuntimePermissionsManager.h"
#include "protocol/SMSStationSync.h"
#include "transport/DebugSMSProvider.h"
#include "transport/ModemManager.h"

#include <QSignalSpy>
#include <QtTest>

using State = StationEnums::State;

// A synchronisation object that keeps its log entries for the test.
class RecordingSync : public SMSStationSync
{
public:
    using SMSStationSync::SMSStationSync;
    QStringList problems; // error and alert entries
    QStringList entries;

protected:
    // Each entry goes into entries, and errors and alerts into problems as well. The base class is
    // not called, so the text is stored here and passed on no further by this override.
    void writeLog(LogKind kind, const QString &text) override
    {
        entries << text;
        if (kind == LogKind::Error || kind == LogKind::Alert)
            problems << text;
    }
};

// The debug modem manager's simulated cabinets, driven through the cabinet protocol.
class TestDebugCabinetEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void freshStatusParsesFully_data();
    void freshStatusParsesFully();
    void operateThroughBothSides_data();
    void operateThroughBothSides();

private:
    std::unique_ptr<RecordingSync> syncFor(const std::shared_ptr<AbstractSMSProvider> &provider, const QString &phone)
    {
        // The phone decides which kind of cabinet answers; the name and the password are the same
        // for all rows.
        return std::make_unique<RecordingSync>(provider, nullptr, QStringLiteral("Шкаф"), phone, QStringLiteral("1234"));
    }

    // The provider's static seam holds a pointer to this generator, and m_modems points to
    // m_permissions and the settings. Being declared last, m_modems is also destroyed first.
    QRandomGenerator m_random;
    std::unique_ptr<TestSupport::ScopedDataHome> m_home;
    std::unique_ptr<ProfilesManager> m_profiles;
    std::unique_ptr<PIRUNSettings> m_settings;
    RuntimePermissionsManager m_permissions;
    std::unique_ptr<ModemManager> m_modems;
};

void TestDebugCabinetEndToEnd::init()
{
    m_random.seed(11);
    // The seam is static and is set before the manager is built, so both providers run at a
    // hundredth of the normal delays and draw from the seeded generator.
    DebugSMSProvider::setTestSeams(0.01, &m_random);
    m_home = std::make_unique<TestSupport::ScopedDataHome>();
    m_profiles = std::make_unique<ProfilesManager>(QString(), nullptr);
    m_settings = std::make_unique<PIRUNSettings>(*m_profiles);
    m_settings->setSmsSendIntervalMSec(5);
    m_settings->setLoraSendIntervalMSec(5);
    m_modems = std::make_unique<ModemManager>(&m_permissions, m_settings.get(), true);
}

void TestDebugCabinetEndToEnd::cleanup()
{
    m_modems.reset();
    m_settings.reset();
    m_profiles.reset();
    m_home.reset();
    // Comes after the providers are gone. It restores normal speed and drops the pointer to
    // m_random, which would otherwise outlive this object.
    DebugSMSProvider::setTestSeams(1.0, nullptr);
}

void TestDebugCabinetEndToEnd::freshStatusParsesFully_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("lines");
    // The last digits of the phone choose the shape: 00 gives one relay line, 03 four, 09 one
    // dimmed line and 39 four.
    QTest::newRow("one relay line") << "+7100000" << 1;
    QTest::newRow("four relay lines") << "+7100003" << 4;
    QTest::newRow("one dimmed line") << "+7100009" << 1;
    QTest::newRow("four dimmed lines") << "+7100039" << 4;
}

void TestDebugCabinetEndToEnd::freshStatusParsesFully()
{
    QFETCH(QString, phone);
    QFETCH(int, lines);
    auto sync = syncFor(m_modems->getGsmProvider(), phone);
    QSignalSpy modes(sync.get(), &AbstractStationSync::modeReceived);
    QSignalSpy states(sync.get(), &AbstractStationSync::stateReceived);
    QSignalSpy powers(sync.get(), &AbstractStationSync::electricalDataReceived);
    QSignalSpy energy(sync.get(), &AbstractStationSync::electricalSummaryReceived);
    QSignalSpy temperature(sync.get(), &AbstractStationSync::temperatureReceived);
    QSignalSpy time(sync.get(), &AbstractStationSync::timeReceived);
    QSignalSpy powerOn(sync.get(), &AbstractStationSync::poweronTimeReceived);
    QSignalSpy counter(sync.get(), &AbstractStationSync::sentMessagesReceived);
    QSignalSpy rssi(sync.get(), &AbstractStationSync::rssiReceived);

    sync->requestStatus();
    // The counter comes from TX, the last field of the status reply. The other signals are
    // compared right after it without waiting, so they must have arrived by then.
    QTRY_COMPARE_WITH_TIMEOUT(counter.count(), 1, 10000);
    QCOMPARE(sync->problems, QStringList());
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.at(0).at(0).value<StationEnums::Mode>(), StationEnums::Mode::Auto);
    QCOMPARE(states.count(), 1);
    if (lines == 4 || phone.contains('9'))
        QCOMPARE(int(states.at(0).at(0).value<std::vector<State>>().size()), lines == 4 ? 4 : 1);
    QCOMPARE(powers.count(), 1);
    QCOMPARE(energy.count(), 1);
    QCOMPARE(temperature.count(), 1);
    QCOMPARE(time.count(), 1);
    // The simulated status ends its time line with 6, which arrives as the second argument of the
    // signal. In the same way TX: 100 and RSSI: -64 give the values expected below.
    QCOMPARE(time.at(0).at(1).toDouble(), 6.0);
    QCOMPARE(powerOn.count(), 1);
    QCOMPARE(counter.at(0).at(0).toInt(), 100);
    QCOMPARE(rssi.count(), 1);
    QCOMPARE(rssi.at(0).at(0).toInt(), -64);
    QCOMPARE(sync->messageState(), AbstractStationSync::MessageReceived);
}

void TestDebugCabinetEndToEnd::operateThroughBothSides_data()
{
    QTest::addColumn<bool>("loraSide");
    QTest::newRow("GSM side") << false;
    QTest::newRow("LoRa side") << true;
}

void TestDebugCabinetEndToEnd::operateThroughBothSides()
{
    QFETCH(bool, loraSide);
    QCOMPARE(m_modems->gsmModemName(), QStringLiteral("Debug Modem"));
    QCOMPARE(m_modems->loraModemName(), QStringLiteral("Debug Modem"));
    QVERIFY(m_modems->gsmModemAvailable() && m_modems->loraModemAvailable());

    const auto provider = loraSide ? m_modems->getLoraProvider() : m_modems->getGsmProvider();
    auto sync = syncFor(provider, QStringLiteral("+7100003"));
    QSignalSpy modes(sync.get(), &AbstractStationSync::modeReceived);
    QSignalSpy states(sync.get(), &AbstractStationSync::stateReceived);
    QSignalSpy coordinates(sync.get(), &AbstractStationSync::coordinatesReceived);

    // Manual mode has to come first, because a simulated cabinet in automatic mode refuses to
    // switch its lines.
    sync->setRemoteMode(StationEnums::Mode::Manual);
    QTRY_COMPARE_WITH_TIMEOUT(modes.count(), 1, 10000);
    QCOMPARE(modes.at(0).at(0).value<StationEnums::Mode>(), StationEnums::Mode::Manual);

    sync->setRemoteState({State::Off, State::On, State::Off, State::Off}, StationEnums::PowerControl::ControlNone);
    QTRY_COMPARE_WITH_TIMEOUT(states.count(), 1, 10000);
    QCOMPARE(states.at(0).at(0).value<std::vector<State>>(),
             (std::vector<State>{State::Off, State::On, State::Off, State::Off}));

    // The message state may still be MessageReceived from the exchange before, so it proves little
    // alone. At least two new log entries are asked for as well: with 7 before, the wait ends at 9
    // or more.
    const int entriesBefore = sync->entries.size();
    sync->setRemoteCoordinates({48.5, 44.25});
    QTRY_VERIFY_WITH_TIMEOUT(sync->messageState() == AbstractStationSync::MessageReceived
                                 && sync->entries.size() > entriesBefore + 1, 10000);
    // Reads the coordinates back from the cabinet. Both values survive being written out as
    // decimal text, so they must return unchanged.
    sync->requestConfig();
    QTRY_COMPARE_WITH_TIMEOUT(coordinates.count(), 1, 10000);
    const auto where = coordinates.at(0).at(0).value<std::tuple<double, double>>();
    QCOMPARE(std::get<0>(where), 48.5);
    QCOMPARE(std::get<1>(where), 44.25);
    QCOMPARE(sync->problems, QStringList());
}

QTEST_GUILESS_MAIN(TestDebugCabinetEndToEnd)
#include "tst_debugcabinetendtoend.moc"
