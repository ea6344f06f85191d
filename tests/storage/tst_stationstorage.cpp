/*
 * Checks how PIRUNDatabase stores stations with their status, schedule, tariffs, sent message
 * history and sort order, and how TakenAddresses decides that two addresses name the same cabinet.
 * Most tests write through the database, then compare what getStations returns, which signals came
 * and what a SqliteProbe finds in the same file. Some go the other way and put raw values in by
 * SQL to fix how they are read. The last two write from a worker thread, one of them while the
 * database changes folders. Each run starts with a fresh fixture that holds no station added by
 * these tests.
 */
#include "SqliteProbe.h"
#include "StorageFixture.h"
#include "TestSupport.h"

#include "storage/PIRUNDatabase.h"
#include "storage/TakenAddresses.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

using TestSupport::SqliteProbe;
using StationEnums::State;

namespace {

// The texts end in Z, so the result is in UTC whatever the local zone. They carry whole seconds,
// because the time columns hold seconds since the epoch and a fraction could not come back.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Fills the optional fields with values that are easy to lose: a contactor address of 0, which
// must not turn into "absent", a meter address with leading zeros, which survives only as text,
// and a schedule that is not in order of its offsets.
Station fullStation()
{
    Station s;
    s.name = QString::fromUtf8("Северная");
    s.phone = "+79001234567";
    s.password = "1234";
    s.coordinates = Station::Coordinates(55.755826, 37.6173);
    s.schedule = QList<SchedulePoint>{SchedulePoint(SchedulePoint::Regular, 3600000, {1, 0}),
                                      SchedulePoint(SchedulePoint::Sunset, -1800000, {7, 2}),
                                      SchedulePoint(SchedulePoint::Sunrise, 600000, {0, 6})};
    s.lastStatisticsRequest = at("2026-01-02T03:04:05Z");
    s.lastStatisticsReply = at("2026-01-02T03:05:05Z");
    s.lastConfigRequest = at("2026-01-03T03:04:05Z");
    s.lastConfigReply = at("2026-01-03T03:05:06Z");
    s.contactorAddress = 0;
    s.meterAddress = "00123";
    s.alertPhones = QStringList{"+79000000001", "+79000000002"};
    s.alertMargins = {Station::AlertMargin(10.5, 5), Station::AlertMargin(20, 15)};
    s.transformationRatioI = 40;
    s.transformationRatioU = 1.5;
    s.modemType = StationEnums::Type::LoRa;
    s.powerControl = StationEnums::PowerControl::ControlRavelux;
    StationStatus &st = s.status;
    st.mode = StationEnums::Mode::Manual;
    st.relayState = {State::On, State::Power0, State::Power50};
    st.timezoneHours = 3.5;
    st.localTimeOffsetSec = -42;
    st.currentPower = {1.5, 2, 3.25};
    st.accumulatedPower = 12345.5;
    st.messageCounter = 17;
    st.temperature = -5;
    st.powerOnTime = at("2025-12-31T00:00:00Z");
    st.lastStatusRequest = at("2026-01-04T10:00:00Z");
    st.lastStatusReply = at("2026-01-04T10:00:30Z");
    return s;
}

// The GSM type matters to the tests on equal addresses, since the stored station's modem type
// decides how its address is compared.
Station plainStation(const QString &phone)
{
    Station s;
    s.name = "Plain " + phone;
    s.phone = phone;
    s.password = "0000";
    s.modemType = StationEnums::Type::GSM;
    return s;
}

// Returns a pointer into the given list, or null when the phone is absent. With a temporary list
// the pointer is good only until the end of the full expression, so keep the list in a variable to
// use the result longer.
const Station *find(const QList<Station> &stations, const QString &phone)
{
    for (const Station &s : stations)
        if (s.phone == phone)
            return &s;
    return nullptr;
}

} // namespace

// QtTest calls init and cleanup around each test function and each data row, so stations stored by
// one run never reach the next.
class TestStationStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fullStationRoundTrip();
    void emptyStationRoundTrip();
    void storedValuesReadBack_data();
    void storedValuesReadBack();
    void scheduleEngagement();
    void tarifficatorRows();
    void sentMessageHistory();
    void updateSignalsAndPhoneChange();
    void unknownPhoneIsSkipped();
    void failingPairRollsBackTheCall();
    void sameCabinetIsRefused_data();
    void sameCabinetIsRefused();
    void takenAddressesGivenUp();
    void removeCascadesAndFreesTheId();
    void sortOrder();
    void batchedWritesSignalFromTheirThread();
    void profileSwitchDuringWorkerWrites();

private:
    // Owns the database that m_db points into, and its folder, which the profile test uses for two
    // subfolders.
    std::unique_ptr<TestSupport::StorageFixture> m_storage;
    PIRUNDatabase *m_db = nullptr;
};

void TestStationStorage::init()
{
    m_storage = std::make_unique<TestSupport::StorageFixture>();
    m_db = &m_storage->database;
}

void TestStationStorage::cleanup()
{
    m_db = nullptr;
    m_storage.reset();
}

void TestStationStorage::fullStationRoundTrip()
{
    const Station station = fullStation();
    QSignalSpy added(m_db, &PIRUNDatabase::stationAdded);
    QVERIFY(m_db->addStation(station));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().first().toString(), station.phone);

    const QList<Station> stations = m_db->getStations();
    QCOMPARE(stations.size(), 1);
    Station expected = station;
    expected.tarifficator = Station::Tarifficator();  // not written by addStation
    // Points come back ordered by their raw offset.
    expected.schedule = QList<SchedulePoint>{station.schedule->at(1), station.schedule->at(2), station.schedule->at(0)};
    QCOMPARE(stations.first(), expected);
    QCOMPARE(stations.first().coordinates->first, 55.755826);  // the exact double

    SqliteProbe probe(m_db->path());
    // The indexes below follow the order of the selected columns; a column added in the middle
    // shifts those after it.
    const auto row = probe.rows("SELECT modem_type, coordinates, contactor_address, meter_address, alert_phones,"
                                " alert_margins, schedule_loaded, last_config_reply, power_control, mode, relay_state,"
                                " timezone_hours, local_time_offset_sec, current_power, typeof(relay_state),"
                                " last_status_request FROM Stations").first();
    // LoRa is stored as the number 1, while the power control and the mode further down are stored
    // as words.
    QCOMPARE(row[0].toInt(), 1);
    QCOMPARE(row[1].toString(), QString("55.755826;37.6173"));
    // Zero is a real address here; the comparison of whole stations above already tells it from an
    // absent one.
    QCOMPARE(row[2].toInt(), 0);
    QCOMPARE(row[3].toString(), QString("00123"));
    // The JSON is compared byte for byte, including the four-space indent and the final line
    // break, so a change of formatting fails here even if the values still read back.
    QCOMPARE(row[4].toByteArray(), QByteArray("[\n    \"+79000000001\",\n    \"+79000000002\"\n]\n"));
    // A margin holds the plus deviation first and the minus second, so (10.5, 5) becomes plus 10.5
    // and minus 5; in the text the minus key comes first.
    QCOMPARE(row[5].toByteArray(), QByteArray("[\n    {\n        \"minus_deviation\": 5,\n        \"plus_deviation\": 10.5\n"
                                              "    },\n    {\n        \"minus_deviation\": 15,\n"
                                              "        \"plus_deviation\": 20\n    }\n]\n"));
    QCOMPARE(row[6].toInt(), 1);
    QCOMPARE(row[7].toLongLong(), at("2026-01-03T03:05:06Z").toSecsSinceEpoch());
    QCOMPARE(row[8].toString(), QString("Ravelux"));
    QCOMPARE(row[9].toString(), QString("MANUAL"));
    QCOMPARE(row[10].toByteArray(), QByteArray("[\n    \"ON\",\n    \"P0\",\n    \"P50\"\n]\n"));
    QCOMPARE(row[11].toDouble(), 3.5);
    QCOMPARE(row[12].toInt(), -42);
    QCOMPARE(row[13].toByteArray(), QByteArray("[\n    1.5,\n    2,\n    3.25\n]\n"));
    // SQLite reports the storage class of the value itself, so this tells bytes from text, which
    // the comparison of contents above cannot do.
    QCOMPARE(row[14].toString(), QString("blob"));
    QCOMPARE(row[15].toLongLong(), at("2026-01-04T10:00:00Z").toSecsSinceEpoch());

    // Ordered by id, the rows keep the order in which the points were given: regular, sunset,
    // sunrise. The sorting by offset happens on reading, not in the table.
    const auto schedule = probe.rows("SELECT time, type, action FROM Schedules ORDER BY id");
    QCOMPARE(schedule.size(), 3);
    QCOMPARE(schedule[1][0].toInt(), -1800000);
    QCOMPARE(schedule[1][1].toString(), QString("SUNSET"));
    // The actions 7 and 2 of the second point are stored as the names of those states.
    QCOMPARE(schedule[1][2].toByteArray(), QByteArray("[\n    \"P0\",\n    \"P50\"\n]\n"));
    QCOMPARE(schedule[2][1].toString(), QString("SUNRISE"));
    QCOMPARE(schedule[0][1].toString(), QString("REGULAR"));
    // Read back ordered by the raw offset.
    QCOMPARE(stations.first().schedule->first().type, qint32(SchedulePoint::Sunset));
}

void TestStationStorage::emptyStationRoundTrip()
{
    Station station;  // nothing set: empty texts, no optionals, modem type None
    station.phone = "7";
    QVERIFY(m_db->addStation(station));
    const QList<Station> stations = m_db->getStations();
    QCOMPARE(stations.size(), 1);
    // Comparing the whole station also shows that the unset optionals come back unset, not as
    // zeros or empty lists.
    QCOMPARE(stations.first(), station);

    SqliteProbe probe(m_db->path());
    const auto row = probe.rows("SELECT name, password, coordinates, contactor_address, meter_address, alert_phones,"
                                " alert_margins, schedule_loaded, mode, relay_state, timezone_hours, current_power,"
                                " accumulated_power, message_counter, temperature, power_on_time, power_control,"
                                " typeof(name), typeof(mode), typeof(power_control) FROM Stations").first();
    // A NULL name would also convert to an empty string in Qt, so the type is asked of SQLite.
    QCOMPARE(row[17].toString(), QString("text"));  // never NULL
    // Unset coordinates, addresses and alert phones become NULL, and so does an empty list of
    // alert margins.
    QVERIFY(row[2].isNull() && row[3].isNull() && row[4].isNull() && row[5].isNull() && row[6].isNull());
    QCOMPARE(row[7].toInt(), 0);
    QCOMPARE(row[18].toString(), QString("text"));
    QCOMPARE(row[8].toString(), QString());
    // An empty relay list is written as an empty JSON array, unlike the empty current power list,
    // which the loop below expects to be NULL.
    QCOMPARE(row[9].toByteArray(), QByteArray("[\n]\n"));
    // These are the columns from timezone_hours to power_on_time without a value; the message
    // names the index that failed.
    for (int i : {10, 11, 12, 13, 14, 15})
        QVERIFY2(row[i].isNull(), qPrintable(QString::number(i)));
    QCOMPARE(row[19].toString(), QString("text"));
}

// Each row puts one raw value into the Stations table and states how it must read. "assignment" is
// the SET part of an UPDATE, "field" selects how the result is turned into a value, and "none"
// stands for an unset optional.
void TestStationStorage::storedValuesReadBack_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("coordinates, old 6 digits") << "coordinates = '55.7558;37.6173'" << "coordinates" << QVariant("55.7558;37.6173");
    // The text must split into exactly two parts; three parts or one give no coordinates at all.
    QTest::newRow("coordinates, three parts") << "coordinates = '1;2;3'" << "coordinates" << QVariant("none");
    QTest::newRow("coordinates, no separator") << "coordinates = '55.7'" << "coordinates" << QVariant("none");
    // With two parts, one that is no number reads as 0 and the pair is kept.
    QTest::newRow("coordinates, no number") << "coordinates = 'x;2'" << "coordinates" << QVariant("0;2");
    // Both -1 and a text mean no contactor, while 0 is a valid address.
    QTest::newRow("contactor -1") << "contactor_address = -1" << "contactor" << QVariant("none");
    QTest::newRow("contactor text") << "contactor_address = 'abc'" << "contactor" << QVariant("none");
    QTest::newRow("contactor 0") << "contactor_address = 0" << "contactor" << QVariant("0");
    QTest::newRow("meter -1") << "meter_address = '-1'" << "meter" << QVariant("none");
    // The number is read back as the text "77", since a meter address is a string.
    QTest::newRow("meter number") << "meter_address = 77" << "meter" << QVariant("77");
    // The mode is matched without regard to case, and an unknown word gives None.
    QTest::newRow("mode Manual") << "mode = 'Manual'" << "mode" << QVariant(int(StationEnums::Mode::Manual));
    QTest::newRow("mode manual") << "mode = 'manual'" << "mode" << QVariant(int(StationEnums::Mode::Manual));
    QTest::newRow("mode auto") << "mode = 'auto'" << "mode" << QVariant(int(StationEnums::Mode::Auto));
    QTest::newRow("mode other") << "mode = 'x'" << "mode" << QVariant(int(StationEnums::Mode::None));
    // Traced element by element: "p50" gives 2, the unknown "xx" gives 0, "P0" gives 7 and "on"
    // gives 1. The unknown entry keeps its place, so the states after it stay with their own
    // relays.
    QTest::newRow("relay states") << "relay_state = '[\"p50\",\"xx\",\"P0\",\"on\"]'" << "relay"
                                  << QVariant("2,0,7,1");
    QTest::newRow("relay not json") << "relay_state = 'ON'" << "relay" << QVariant("");
    // A value that is not JSON still makes the optional engaged, with an empty list; only NULL
    // leaves it unset.
    QTest::newRow("alert phones not json") << "alert_phones = 'x'" << "alertPhones" << QVariant("engaged:");
    QTest::newRow("alert phones null") << "alert_phones = NULL" << "alertPhones" << QVariant("none");
    // The number 2 is not a string, so it reads as an empty phone, which shows as the trailing
    // comma.
    QTest::newRow("alert phones mixed") << "alert_phones = '[\"1\", 2]'" << "alertPhones" << QVariant("engaged:1,");
    // The absent minus deviation reads as 0.
    QTest::newRow("alert margins missing key") << "alert_margins = '[{\"plus_deviation\": 3}]'" << "alertMargins"
                                               << QVariant("3/0");
    QTest::newRow("power control") << "power_control = 'RAVELUX'" << "powerControl"
                                   << QVariant(int(StationEnums::PowerControl::ControlRavelux));
    QTest::newRow("power control null") << "power_control = NULL" << "powerControl"
                                        << QVariant(int(StationEnums::PowerControl::ControlNone));
    // A time zone that is not a number reads as absent and leaves the offset beside it intact.
    QTest::newRow("time offset null") << "local_time_offset_sec = 5, timezone_hours = 'x'" << "zone" << QVariant("none/5");
    // The quoted "2" is not a JSON number and reads as 0, while 1 and 3 keep their positions.
    QTest::newRow("current power text") << "current_power = '[1, \"2\", 3]'" << "currentPower" << QVariant("1,0,3");
}

void TestStationStorage::storedValuesReadBack()
{
    QFETCH(QString, assignment);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    QVERIFY(m_db->addStation(plainStation("100")));
    {
        // No WHERE is needed, as this station is the only one. The block ends the probe's life
        // before the database reads the row.
        SqliteProbe probe(m_db->path());
        QVERIFY2(probe.exec("UPDATE Stations SET " + assignment), qPrintable(probe.lastError()));
    }
    const Station s = m_db->getStations().first();
    QVariant actual;
    auto join = [](const auto &list) {
        QStringList parts;
        for (const auto &v : list)
            parts << QVariant::fromValue(v).toString();
        return parts.join(',');
    };
    // Enum fields are compared as int and the others as text, in the same types as the expected
    // column. A field name without a branch leaves actual invalid, and the comparison fails.
    if (field == "coordinates")
        actual = s.coordinates ? QString("%1;%2").arg(s.coordinates->first).arg(s.coordinates->second) : QString("none");
    else if (field == "contactor")
        actual = s.contactorAddress ? QString::number(*s.contactorAddress) : QString("none");
    else if (field == "meter")
        actual = s.meterAddress ? *s.meterAddress : QString("none");
    else if (field == "mode")
        actual = int(s.status.mode);
    else if (field == "relay") {
        QStringList parts;
        for (State state : s.status.relayState)
            parts << QString::number(int(state));
        actual = parts.join(',');
    } else if (field == "alertPhones")
        actual = s.alertPhones ? "engaged:" + s.alertPhones->join(',') : QString("none");
    else if (field == "alertMargins")
        actual = QString("%1/%2").arg(s.alertMargins.first().first).arg(s.alertMargins.first().second);
    else if (field == "powerControl")
        actual = int(s.powerControl);
    else if (field == "zone")
        actual = QString("%1/%2").arg(s.status.timezoneHours ? QString::number(*s.status.timezoneHours) : QString("none"))
                     .arg(s.status.localTimeOffsetSec);
    else if (field == "currentPower")
        actual = join(s.status.currentPower);
    QCOMPARE(actual, expected);
}

void TestStationStorage::scheduleEngagement()
{
    // A schedule that is set but empty must stay distinct from no schedule. There are no rows in
    // Schedules for either, so the loaded flag of the station has to carry the difference.
    Station engagedEmpty = plainStation("1");
    engagedEmpty.schedule = QList<SchedulePoint>();
    Station none = plainStation("2");
    QVERIFY(m_db->addStation(engagedEmpty));
    QVERIFY(m_db->addStation(none));
    {
        SqliteProbe probe(m_db->path());
        // Rows without the loaded flag still make a schedule; a lower-case type reads as regular.
        QVERIFY(probe.exec("INSERT INTO Schedules (station_id, time, type, action)"
                           " SELECT id, 5000, 'sunset', '[\"on\"]' FROM Stations WHERE phone_number = '2'"));
    }
    const QList<Station> stations = m_db->getStations();
    QVERIFY(find(stations, "1")->schedule.has_value());
    QVERIFY(find(stations, "1")->schedule->isEmpty());
    // Binds to the named list above, which outlives it; a reference into a temporary list would
    // dangle.
    const auto &points = *find(stations, "2")->schedule;
    QCOMPARE(points.size(), 1);
    // The action "on" is accepted in lower case and becomes State::On, although the lower-case
    // type is not recognised.
    QCOMPARE(points.first(), SchedulePoint(SchedulePoint::Regular, 5000, {int(State::On)}));

    // Rewriting with no schedule removes the rows.
    none.schedule.reset();
    QVERIFY(m_db->updateStation("2", none));
    QVERIFY(!find(m_db->getStations(), "2")->schedule.has_value());
}

void TestStationStorage::tarifficatorRows()
{
    QVERIFY(m_db->addStation(plainStation("1")));
    QSignalSpy status(m_db, &PIRUNDatabase::stationStatusUpdated);
    // Both calls concern the same station: the second must replace the row of the first, hence two
    // signals but a count of one.
    QVERIFY(m_db->updateTarifficator("1", Station::Tarifficator(true, 3.5, {1.5, 0, 0, 2})));
    QVERIFY(m_db->updateTarifficator("1", Station::Tarifficator(true, 4.5, {1.5, 1, 0, 2})));
    QCOMPARE(status.size(), 2);
    SqliteProbe probe(m_db->path());
    QCOMPARE(probe.value("SELECT count(*) FROM StationsTarifficators").toInt(), 1);
    // Written without spaces or line breaks, unlike the JSON columns of Stations.
    QCOMPARE(probe.value("SELECT tariffs FROM StationsTarifficators").toByteArray(), QByteArray("[1.5,1,0,2]"));
    QCOMPARE(m_db->getStations().first().tarifficator, Station::Tarifficator(true, 4.5, {1.5, 1, 0, 2}));

    // A shorter array fills the tariffs from the front and leaves the rest at 0; a text that is
    // not JSON leaves all four at 0.
    QVERIFY(probe.exec("UPDATE StationsTarifficators SET tariffs = '[3,4]'"));
    QCOMPARE(m_db->getStations().first().tarifficator.tariffs, (std::array<double, 4>{3, 4, 0, 0}));
    QVERIFY(probe.exec("UPDATE StationsTarifficators SET tariffs = 'broken'"));
    QCOMPARE(m_db->getStations().first().tarifficator.tariffs, (std::array<double, 4>{}));
}

void TestStationStorage::sentMessageHistory()
{
    QVERIFY(m_db->addStation(plainStation("1")));
    const QDateTime t0 = at("2026-02-01T10:00:00Z");
    StationStatus status;
    // Sends one status with the given request time and counter. updateStationStatuses itself adds
    // the pair to the history, so the test never writes to that table directly.
    auto write = [&](const QDateTime &t, std::optional<qint32> counter) {
        status.lastStatusRequest = t;
        status.messageCounter = counter;
        return m_db->updateStationStatuses("1", status);
    };
    QVERIFY(write(t0, 5));
    QVERIFY(write(t0.addSecs(60), 12));
    QVERIFY(write(t0.addSecs(60), 12));  // the same triple again adds nothing
    SqliteProbe probe(m_db->path());
    // Three writes but two rows: 5 at t0 and 12 a minute later.
    QCOMPARE(probe.value("SELECT count(*) FROM StationsSentMessages").toInt(), 2);

    // The entry used is the first one at or after the given time: asking from t0 gives 5, asking
    // one second later passes over it and gives 12.
    QCOMPARE(m_db->getSentMessages("1", t0, 100), 5);
    QCOMPARE(m_db->getSentMessages("1", t0.addSecs(1), 100), 12);
    QCOMPARE(m_db->getSentMessages("1", t0, 0), 0);
    // With a third argument of 4, below the stored counter of 5, the answer is 0, and so it is for
    // an unknown phone.
    QCOMPARE(m_db->getSentMessages("1", t0, 4), 0);
    QCOMPARE(m_db->getSentMessages("unknown", t0, 100), 0);

    QVERIFY(write(t0.addSecs(120), 0));  // the counter was reset: older history goes
    // The drop from 12 to 0 clears the earlier entries, but the 0 itself is kept as the start of
    // the new history.
    QCOMPARE(probe.rows("SELECT timedate, counter FROM StationsSentMessages"),
             (QList<QVariantList>{{t0.addSecs(120).toSecsSinceEpoch(), 0}}));
    // A status without a counter clears the history and adds no entry of its own.
    QVERIFY(write(t0.addSecs(180), std::nullopt));
    QCOMPARE(probe.value("SELECT count(*) FROM StationsSentMessages").toInt(), 0);
}

void TestStationStorage::updateSignalsAndPhoneChange()
{
    QVERIFY(m_db->addStation(plainStation("A")));
    QVERIFY(m_db->addStation(plainStation("C")));
    // One list for three signals, so that their order relative to each other can be checked and
    // not just their number.
    QStringList events;
    connect(m_db, &PIRUNDatabase::stationPhoneChanged, this,
            [&](const QString &o, const QString &n) { events << "phone " + o + ">" + n; });
    connect(m_db, &PIRUNDatabase::stationUpdated, this, [&](const QString &p) { events << "updated " + p; });
    connect(m_db, &PIRUNDatabase::scheduleChanged, this, [&](const QString &p) { events << "schedule " + p; });

    Station b = plainStation("B");
    b.name = "renamed";
    // Each pair holds the current phone and the station to store. In the first they differ, which
    // renames "A" to "B"; in the second they are equal.
    QVERIFY(m_db->updateStations({{"A", b}, {"C", plainStation("C")}}));
    // The phone change comes first, so a listener knows the new phone before the other signals use
    // it. The events run pair by pair, and "C" is announced even though nothing in it changed.
    QCOMPARE(events, (QStringList{"phone A>B", "updated B", "schedule B", "updated C", "schedule C"}));
    QCOMPARE(find(m_db->getStations(), "B")->name, QString("renamed"));
    QVERIFY(!find(m_db->getStations(), "A"));
    // An empty list is a success, not an error.
    QVERIFY(m_db->updateStations({}));
}

void TestStationStorage::unknownPhoneIsSkipped()
{
    // Ten statuses for nine stations, as "4" is never added. Each temperature equals its phone, so
    // a status written to the wrong station would be noticed.
    QList<QPair<QString, StationStatus>> statuses;
    for (int i = 0; i < 10; ++i) {
        const QString phone = QString::number(i);
        if (i != 4)
            QVERIFY(m_db->addStation(plainStation(phone)));
        StationStatus status;
        status.temperature = i;
        statuses.append({phone, status});
    }
    QSignalSpy updated(m_db, &PIRUNDatabase::stationStatusUpdated);
    // The expected warning has to be registered before the call that logs it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("updateStationStatuses: no station with the phone \"4\""));
    QVERIFY(!m_db->updateStationStatuses(statuses));  // not every pair was written
    QCOMPARE(updated.size(), 9);
    for (const Station &s : m_db->getStations())
        QCOMPARE(s.status.temperature, std::optional<qint32>(s.phone.toInt()));

    QSignalSpy stationUpdated(m_db, &PIRUNDatabase::stationUpdated);
    Station renamed = plainStation("1");
    renamed.name = "one";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("updateStations: no station with the phone \"4\""));
    // The unknown phone stands first on purpose: the pair after it must still be written.
    QVERIFY(!m_db->updateStations({{"4", plainStation("4")}, {"1", renamed}}));
    QCOMPARE(stationUpdated.size(), 1);
    QCOMPARE(find(m_db->getStations(), "1")->name, QString("one"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("updateTarifficators: no station with the phone \"4\""));
    // The same rule holds for tariffs: "4" is skipped and "2" receives its sum.
    QVERIFY(!m_db->updateTarifficators({{"4", Station::Tarifficator(true, 1, {})}, {"2", Station::Tarifficator(true, 2, {})}}));
    QCOMPARE(find(m_db->getStations(), "2")->tarifficator.sum, 2.0);
}

void TestStationStorage::failingPairRollsBackTheCall()
{
    QVERIFY(m_db->addStation(plainStation("A")));
    QVERIFY(m_db->addStation(plainStation("B")));
    // The dot before the s matches any single character, so the pattern does not depend on which
    // apostrophe the message uses.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
    QSignalSpy added(m_db, &PIRUNDatabase::stationAdded);
    QVERIFY(!m_db->addStation(plainStation("A")));  // the phone is unique
    QCOMPARE(added.size(), 0);
    QSignalSpy updated(m_db, &PIRUNDatabase::stationUpdated);
    Station renamed = plainStation("A");
    renamed.name = "changed";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
    // The first pair is valid and the second would give "B" the address of "A". Unlike an unknown
    // phone, such a refusal undoes the whole call: the name "changed" is gone and not even the
    // first pair is announced.
    QVERIFY(!m_db->updateStations({{"A", renamed}, {"B", plainStation("A")}}));
    QCOMPARE(updated.size(), 0);
    QCOMPARE(find(m_db->getStations(), "A")->name, QString("Plain A"));
}

// Every row stores one address under a given modem type and then offers another. The type of the
// stored station sets the rule, even though the newcomer is always GSM.
void TestStationStorage::sameCabinetIsRefused_data()
{
    QTest::addColumn<int>("storedType");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("refused");
    const int gsm = int(StationEnums::Type::GSM);
    const int lora = int(StationEnums::Type::LoRa);
    QTest::newRow("gsm formatted") << gsm << "+79031234568" << "+7 903 123-45-68" << true;
    QTest::newRow("gsm bare digits") << gsm << "+7 903 123-45-68" << "+79031234568" << true;
    // For GSM the digits are compared as they are: 79031234568 and 89031234568 differ in the first
    // one, so these are two cabinets.
    QTest::newRow("gsm national prefix") << gsm << "+79031234568" << "89031234568" << false;
    // For LoRa the blank and the semicolon do not count, but upper and lower case do, as the next
    // row shows.
    QTest::newRow("lora blanks") << lora << "00 30" << "0030;" << true;
    QTest::newRow("lora case") << lora << "ab12" << "AB12" << false;
    // Neither address has a digit, and having none in common must not make them equal.
    QTest::newRow("gsm without digits") << gsm << "A" << "B" << false;
}

// An address equal to a stored station's under that station's modem type names the same
// cabinet: adding, importing and renumbering refuse it; the stored text stays as it was.
void TestStationStorage::sameCabinetIsRefused()
{
    QFETCH(int, storedType);
    QFETCH(QString, stored);
    QFETCH(QString, other);
    QFETCH(bool, refused);
    Station first = plainStation(stored);
    first.modemType = StationEnums::Type(storedType);
    QVERIFY(m_db->addStation(first));
    // An unrelated station, present so that it can be renumbered to the other address below.
    QVERIFY(m_db->addStation(plainStation("+70000000000")));
    // One expected warning for each of the three attempts below: adding, adding in a batch and
    // renumbering. Each registration covers a single message.
    if (refused) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names a stored station.s cabinet"));
    }
    QCOMPARE(m_db->addStation(plainStation(other)), !refused);
    // Where the address was accepted, it has to be free again before the next attempt, or that one
    // would be refused for the wrong reason.
    if (!refused)
        QVERIFY(m_db->removeStation(other));
    // In a batch the refused one is skipped and the others stored.
    const std::optional<QList<bool>> batch = m_db->addStations({plainStation("+70000000001"), plainStation(other)});
    // A refused station does not fail the batch: the result is engaged and holds one bool per
    // station, in the order given.
    QVERIFY(batch);
    QCOMPARE(*batch, (QList<bool>{true, !refused}));
    if (!refused)
        QVERIFY(m_db->removeStation(other));
    Station renumbered = plainStation(other);
    QCOMPARE(m_db->updateStation("+70000000000", renumbered), !refused);
    QStringList phones;
    for (const Station &station : m_db->getStations())
        phones.append(station.phone);
    phones.sort();
    // In both cases there are three stations; the last one keeps its old phone if the renumbering
    // was refused. Both lists are sorted, so the order of getStations plays no part.
    QStringList expected{stored, "+70000000001", refused ? "+70000000000" : other};
    expected.sort();
    QCOMPARE(phones, expected);
}

// An address given up stays taken while another station still has one of its forms; a renamed
// one keeps its modem type.
void TestStationStorage::takenAddressesGivenUp()
{
    // No database is involved here: this exercises the set of taken addresses by itself.
    const int gsm = int(StationEnums::Type::GSM);
    const int lora = int(StationEnums::Type::LoRa);
    TakenAddresses taken;
    taken.add("+79031234568", gsm);
    taken.add("+7 903 123-45-68", gsm);
    taken.add("00 30", lora);
    taken.remove("+7 000 000-00-00");  // never added: nothing changes
    taken.remove("+79031234568");
    // contains takes no modem type; the type given on adding decides. This third spelling still
    // matches the second GSM entry after the first was removed, as does the exact text of the
    // removed one.
    QVERIFY(taken.contains("+7(903)123-45-68"));
    QVERIFY(taken.contains("+79031234568"));
    taken.remove("+7 903 123-45-68");
    // With the last spelling gone the cabinet is free under every form, while the LoRa entry is
    // untouched.
    QVERIFY(!taken.contains("+79031234568"));
    QVERIFY(!taken.contains("+7 903 123-45-68"));
    QVERIFY(taken.contains("0030"));
    // rename is given no type either, so the entry has to bring its own along; "0031" then matches
    // "00 31" despite the blank.
    taken.rename("00 30", "00 31");
    QVERIFY(!taken.contains("0030"));
    QVERIFY(taken.contains("0031"));
    taken.remove("00 31");
    QVERIFY(!taken.contains("0031"));
    // An address that was given up can be taken again, and its other spelling counts as taken with
    // it.
    taken.add("+79031234568", gsm);
    QVERIFY(taken.contains("+7 903 123-45-68"));
}

void TestStationStorage::removeCascadesAndFreesTheId()
{
    Station station = fullStation();
    QVERIFY(m_db->addStation(station));
    // From here to the end of the block the tables that refer to a station are filled, so that the
    // removal has something to clear in them.
    QVERIFY(m_db->updateTarifficator(station.phone, Station::Tarifficator(true, 1, {1, 2, 3, 4})));
    m_db->setStationsSortOrder({{station.phone, 3}});
    {
        SqliteProbe probe(m_db->path());
        QVERIFY(probe.exec("INSERT INTO AccumStatisticsSum (station_id, timedate, P1, P2, P3) SELECT id, 60, 1, 2, 3 FROM Stations"));
        QVERIFY(probe.exec("INSERT INTO Statistics (station_id, timedate) SELECT id, 60 FROM Stations"));
        QVERIFY(probe.exec("INSERT INTO MapLamps (uid, type, station_id, latitude, longitude, color, power, annotation)"
                           " SELECT 'a', 0, id, 1, 2, '#000000', 0, '' FROM Stations"));
        QVERIFY(probe.exec("INSERT INTO MapLamps (uid, type, station_id, latitude, longitude, color, power, annotation)"
                           " SELECT 'b', 0, id, 1, 2, '#000000', 0, '' FROM Stations"));
        // Refers to the two lamps just inserted, which as the first rows of their table have the
        // ids 1 and 2.
        QVERIFY(probe.exec("INSERT INTO MapLines (station_id, from_id, to_id) SELECT id, 1, 2 FROM Stations"));
    }
    QSignalSpy removed(m_db, &PIRUNDatabase::stationRemoved);
    QVERIFY(m_db->removeStation(station.phone));
    // Removing a phone that is not stored also succeeds and is announced, hence two signals.
    QVERIFY(m_db->removeStation("nobody"));
    QCOMPARE(removed.size(), 2);

    // A new station that receives the same row id finds nothing of the old one.
    Station next = plainStation("next");
    QVERIFY(m_db->addStation(next));
    SqliteProbe probe(m_db->path());
    // The id 1 is given out again, so any row left behind with that station_id would now belong to
    // the new station.
    QCOMPARE(probe.value("SELECT id FROM Stations").toInt(), 1);
    for (const QString &table : QStringList{"Schedules", "Statistics", "AccumStatisticsSum", "StationsSortOrder",
                                 "StationsSentMessages", "StationsTarifficators", "MapLamps", "MapLines"})
        QVERIFY2(probe.value("SELECT count(*) FROM " + table).toInt() == 0, qPrintable(table));
    QCOMPARE(m_db->getStationSortOrder("next"), -1);
}

void TestStationStorage::sortOrder()
{
    for (const QString phone : {"a", "b", "c"})
        QVERIFY(m_db->addStation(plainStation(phone)));
    // The unknown phone is passed over without spoiling the others. A station with no position,
    // like "c", reads as -1, which is distinct from the valid position 0.
    m_db->setStationsSortOrder({{"a", 2}, {"b", 0}, {"ghost", 1}});
    QCOMPARE(m_db->getStationSortOrder("a"), 2);
    QCOMPARE(m_db->getStationSortOrder("b"), 0);
    QCOMPARE(m_db->getStationSortOrder("c"), -1);
    QCOMPARE(m_db->getStationSortOrder("ghost"), -1);
    m_db->setStationsSortOrder({{"a", 1}, {"c", 2}});
    QCOMPARE(m_db->getStationSortOrder("a"), 1);
    // Only the stations named in the second call change; "b" keeps the 0 from the first.
    QCOMPARE(m_db->getStationSortOrder("b"), 0);
    QCOMPARE(m_db->getStationSortOrder("c"), 2);
    QVERIFY(m_db->setStationSortOrder("b", 5));
    QVERIFY(!m_db->setStationSortOrder("ghost", 5));
    SqliteProbe probe(m_db->path());
    // One row each for a, b and c: repeated calls replace a position, and "ghost" never gets a
    // row.
    QCOMPARE(probe.value("SELECT count(*) FROM StationsSortOrder").toInt(), 3);
    QCOMPARE(m_db->getStationSortOrder("b"), 5);
}

void TestStationStorage::batchedWritesSignalFromTheirThread()
{
    QVERIFY(m_db->addStation(plainStation("1")));
    // Atomic because the slot below runs on the worker thread while the test function belongs to
    // another.
    std::atomic<QThread *> emitter{nullptr};
    connect(m_db, &PIRUNDatabase::stationStatusUpdated, this,
            [&] { emitter = QThread::currentThread(); }, Qt::DirectConnection);
    QSignalSpy queued(m_db, &PIRUNDatabase::stationStatusUpdated);
    QThread *worker = QThread::create([&] { m_db->updateStationStatuses("1", StationStatus()); });
    worker->start();
    // The worker uses objects of this function by reference, so it must finish before they are
    // read or go out of scope.
    QVERIFY(worker->wait(10000));
    // Compared before the delete, while the pointer still names a living thread object.
    QVERIFY(emitter.load() == worker);
    delete worker;
    QCOMPARE(queued.size(), 1);
}

void TestStationStorage::profileSwitchDuringWorkerWrites()
{
    // The database moves between two profile folders while a worker keeps writing through
    // it: no operation may use a destroyed connection manager.
    const QString first = m_storage->folder.filePath(QStringLiteral("default"));
    const QString second = m_storage->folder.filePath(QStringLiteral("other"));
    m_db->setFolder(first);
    // Stored in the first folder only. In the other one the worker's update finds no station, so
    // its result is ignored below.
    QVERIFY(m_db->addStation(plainStation("1")));
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    QThread *worker = QThread::create([&] {
        while (!stop) {
            m_db->updateStationStatuses(QList<QPair<QString, StationStatus>>{{"1", StationStatus()}});
            ++calls;
        }
    });
    // The handler serves the whole process and drops the warnings of writes made in the folder
    // without the station. It must be put back at the end, or later tests would lose their
    // messages too.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    worker->start();
    // Even steps select the second folder and odd ones the first, so the last step, 9, ends in
    // "default", which the closing checks rely on.
    for (int i = 0; i < 10; ++i)
        m_db->setFolder(i % 2 ? first : second);
    // Waits until the worker has made more than ten calls, so the test cannot pass with a worker
    // that hardly ran.
    QTRY_VERIFY_WITH_TIMEOUT(calls.load() > 10, 10000);
    // The flag has to be set before wait, because the worker's loop ends on nothing else.
    stop = true;
    QVERIFY(worker->wait(30000));
    qInstallMessageHandler(previous);
    delete worker;
    QVERIFY(m_db->path().contains("/default/"));
    // The station is still in the first folder after the switches, and the worker's updates have
    // not added another.
    QCOMPARE(m_db->getStations().size(), 1);
}

QTEST_GUILESS_MAIN(TestStationStorage)
#include "tst_stationstorage.moc"
