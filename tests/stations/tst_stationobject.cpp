#include "RecordingStationSync.h"
#include "StationFixture.h"

#include <QtTest>

using namespace TestSupport;

// The live station object: writes, requests, replies and their persistence.
class TestStationObject : public QObject
{
    Q_OBJECT

private:
    // The fixed "now" of these tests, a Wednesday afternoon.
    static QDateTime fixedNow() { return QDateTime(QDate(2026, 5, 20), QTime(13, 30), Qt::UTC); }

    // Builds one point in the map form that the schedule property takes and returns. The offset is
    // in milliseconds and may be negative, and the status holds one number per line.
    static QVariantMap schedulePointMap(int type, int offset, const QVariantList &status)
    {
        return {{QStringLiteral("type"), type}, {QStringLiteral("offset"), offset}, {QStringLiteral("status"), status}};
    }

    // The comparable part of the schedule property (without the display-only "offsetTime").
    static QVariantList scheduleCore(const QVariant &schedule)
    {
        QVariantList points;
        for (const QVariant &point : schedule.toList()) {
            // toMap() returns a copy, so dropping the key leaves the caller's schedule untouched.
            QVariantMap map = point.toMap();
            map.remove(QStringLiteral("offsetTime"));
            points.append(map);
        }
        return points;
    }

    // The stored record of a phone once the change writer has written what it holds, without
    // waiting for its periodic write.
    static std::optional<Station> drainedRecord(StationFixture &fixture, const QString &phone)
    {
        // The drain has to come before the read, otherwise the row may still lack changes the
        // batcher is holding. The result is empty when no row has that phone, so a caller must
        // know that the row exists before it dereferences.
        fixture.batcher->drain();
        return fixture.storedRecord(phone);
    }

private slots:
    // Each row gives the station's starting setup, one property write, and the full outcome: the
    // value read back, the requests sent and the signals in order. An empty QVariant() as the
    // expected read means the property is still unknown after a refused write. Empty call and
    // signal lists mean the write had no effect beyond the object.
    void writes_data()
    {
        QTest::addColumn<int>("modemType");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("powerControl");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expectedRead");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::addColumn<QStringList>("expectedSignals");

        const int gsm = int(StationEnums::Type::GSM);
        const int none = int(StationEnums::Type::None);
        const int manual = int(StationEnums::Mode::Manual);
        const int autoMode = int(StationEnums::Mode::Auto);
        const int relays = int(StationEnums::PowerControl::ControlNone);
        const int dimming = int(StationEnums::PowerControl::ControlRavelux);
        // The line state the fixture's record starts with. Refused state writes must still read
        // back as this value.
        const QVariantList unchangedLines{1, 0};

        // Relay control reduces each non-zero state to 1, so 2,0,7 is stored and sent as 1,0,1.
        // The last number of the recorded call is 0 here and 1 in the dimming row, where the
        // states pass through unchanged.
        QTest::newRow("state, manual, relays") << gsm << manual << relays << "state" << QVariant(QVariantList{2, 0, 7})
                                               << QVariant(QVariantList{1, 0, 1})
                                               << QStringList{"setRemoteState 1,0,1 0"}
                                               << QStringList{"relayStateChanged", "writeStarted"};
        QTest::newRow("state, manual, dimming")
            << gsm << manual << dimming << "state" << QVariant(QVariantList{2, 0, 7})
            << QVariant(QVariantList{2, 0, 7}) << QStringList{"setRemoteState 2,0,7 1"}
            << QStringList{"relayStateChanged", "writeStarted"};
        // In auto mode a direct state write is refused outright: the old lines stay, nothing is
        // sent and no signal fires.
        QTest::newRow("state, auto") << gsm << autoMode << relays << "state" << QVariant(QVariantList{1, 1})
                                     << QVariant(unchangedLines) << QStringList() << QStringList();
        QTest::newRow("state, modem type none")
            << none << manual << relays << "state" << QVariant(QVariantList{1, 1}) << QVariant(unchangedLines)
            << QStringList() << QStringList();
        QTest::newRow("coordinates") << gsm << manual << relays << "coordinates" << QVariant(QVariantList{55.5, 37.25})
                                     << QVariant(QVariantList{55.5, 37.25})
                                     << QStringList{"setRemoteCoordinates 55.5 37.25"}
                                     << QStringList{"coordinatesChanged", "writeStarted"};
        // Coordinates need exactly a pair. A list of three is rejected as a whole rather than cut
        // to its first two values, so the property stays unknown.
        QTest::newRow("coordinates, three elements")
            << gsm << manual << relays << "coordinates" << QVariant(QVariantList{1.0, 2.0, 3.0}) << QVariant()
            << QStringList() << QStringList();
        // 5000000000 is above 4294967295, the largest unsigned 32-bit value, so a narrowing
        // anywhere between the property, the stored value and the request would change the number
        // and fail the row.
        QTest::newRow("contactor address, 64 bits")
            << gsm << manual << relays << "contactorAddress" << QVariant(qlonglong(5000000000LL))
            << QVariant(qlonglong(5000000000LL)) << QStringList{"setRemoteContactorAddress 5000000000"}
            << QStringList{"contactorAddressChanged", "writeStarted"};
        QTest::newRow("contactor address, modem type none")
            << none << manual << relays << "contactorAddress" << QVariant(qlonglong(7)) << QVariant() << QStringList()
            << QStringList();
        QTest::newRow("meter address") << gsm << manual << relays << "meterAddress" << QVariant(QStringLiteral("12"))
                                       << QVariant(QStringLiteral("12")) << QStringList{"setRemoteMeterAddress 12"}
                                       << QStringList{"meterAddressChanged", "writeStarted"};
        QTest::newRow("meter address, modem type none")
            << none << manual << relays << "meterAddress" << QVariant(QStringLiteral("12")) << QVariant()
            << QStringList() << QStringList();
        QTest::newRow("alert phones") << gsm << manual << relays << "alertPhones"
                                      << QVariant(QStringList{"+7901", "+7902"}) << QVariant(QStringList{"+7901", "+7902"})
                                      << QStringList{"setRemoteAlertPhones +7901,+7902"}
                                      << QStringList{"alertPhonesChanged", "writeStarted"};
        QTest::newRow("alert phones, modem type none")
            << none << manual << relays << "alertPhones" << QVariant(QStringList{"+7901"}) << QVariant()
            << QStringList() << QStringList();
        const QVariantMap targets{{"plusPercent", 10.0}, {"minusPercent", 5.0}};
        QTest::newRow("alert targets") << gsm << manual << relays << "alertTargets" << QVariant(targets)
                                       << QVariant(targets) << QStringList{"setRemoteAlertTargets 10/5"}
                                       << QStringList{"alertTargetsChanged", "writeStarted"};
        // Both percentages must be present. With only plusPercent the write is dropped, and no
        // default is filled in for the other key.
        QTest::newRow("alert targets, one key")
            << gsm << manual << relays << "alertTargets" << QVariant(QVariantMap{{"plusPercent", 10.0}})
            << QVariant() << QStringList() << QStringList();
        // A new zone also moves the station's displayed time, hence currentTimeChanged between the
        // property's own signal and writeStarted.
        QTest::newRow("time zone") << gsm << manual << relays << "timezoneHours" << QVariant(3.0) << QVariant(3.0)
                                   << QStringList{"setRemoteTime 3"}
                                   << QStringList{"timezoneHoursChanged", "currentTimeChanged", "writeStarted"};
        // Unlike the addresses and alert settings, the zone is kept even without a modem type. The
        // value and its signals are the same as in the row above, and only the request to the
        // cabinet is absent.
        QTest::newRow("time zone, modem type none")
            << none << manual << relays << "timezoneHours" << QVariant(3.0) << QVariant(3.0) << QStringList()
            << QStringList{"timezoneHoursChanged", "currentTimeChanged", "writeStarted"};
        // The value is written as a plain int but read back as the enum, so the expected read is
        // wrapped with fromValue.
        QTest::newRow("mode manual from auto")
            << gsm << autoMode << relays << "mode" << QVariant(manual) << QVariant::fromValue(StationEnums::Mode::Manual)
            << QStringList{"setRemoteMode 1"} << QStringList{"modeChanged", "writeStarted"};
        // Mode None is not accepted as a value to write: the station stays in Auto and sends
        // nothing.
        QTest::newRow("mode none is ignored") << gsm << autoMode << relays << "mode"
                                              << QVariant(int(StationEnums::Mode::None))
                                              << QVariant::fromValue(StationEnums::Mode::Auto)
                                              << QStringList() << QStringList();
        QTest::newRow("mode, modem type none") << none << autoMode << relays << "mode" << QVariant(manual)
                                               << QVariant::fromValue(StationEnums::Mode::Auto) << QStringList()
                                               << QStringList();
        // This is the name the fixture's record already has. Writing an equal value must not emit
        // a change or start a write.
        QTest::newRow("same name") << gsm << manual << relays << "name" << QVariant(QStringLiteral("Station +7900"))
                                   << QVariant(QStringLiteral("Station +7900")) << QStringList() << QStringList();
        QTest::newRow("new name") << gsm << manual << relays << "name" << QVariant(QStringLiteral("Школа"))
                                  << QVariant(QStringLiteral("Школа")) << QStringList() << QStringList{"nameChanged", "writeStarted"};
        QTest::newRow("same ratio") << gsm << manual << relays << "transformationRatioI" << QVariant(1.0)
                                    << QVariant(1.0) << QStringList() << QStringList();
        // A transformation ratio affects how readings are presented, so the electrical data, the
        // summary and the statistics are all announced as changed too. The ratio itself is not
        // sent to the cabinet.
        QTest::newRow("new ratio") << gsm << manual << relays << "transformationRatioU" << QVariant(2.5)
                                   << QVariant(2.5) << QStringList()
                                   << QStringList{"transformationRatioUChanged", "electricalDataChanged",
                                                  "electricalSummaryChanged", "statisticsChanged", "writeStarted"};
        // Temperature changes are accepted without a modem type and emit only their own signal.
        // There is no writeStarted, although writesSurviveDeletion shows that the value still
        // reaches the database.
        QTest::newRow("temperature, nothing sent") << none << manual << relays << "temperature" << QVariant(21)
                                                   << QVariant(21) << QStringList() << QStringList{"temperatureChanged"};
    }

    void writes()
    {
        QFETCH(int, modemType);
        QFETCH(int, mode);
        QFETCH(int, powerControl);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expectedRead);
        QFETCH(QStringList, expectedCalls);
        QFETCH(QStringList, expectedSignals);

        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(
            QStringLiteral("+7900"), StationEnums::Type(modemType), StationEnums::Mode(mode),
            StationEnums::PowerControl(powerControl)));
        QVERIFY(station);
        // Loading the station may already have recorded requests. They are cleared here, and the
        // recorder is emptied below, so that the comparisons cover the single write under test.
        RecordingStationSync::calls().clear();
        SignalRecorder recorder(station.get());
        recorder.names.clear();

        // setProperty() wants a C string. The temporary byte array from toLatin1() lives until the
        // end of the full statement, which is long enough for the call, but its pointer must not
        // be kept in a variable.
        station->setProperty(property.toLatin1().constData(), value);

        QCOMPARE(station->property(property.toLatin1().constData()), expectedRead);
        // Lists are compared whole, so an extra request, a missing one or a different order fails
        // the row.
        QCOMPARE(RecordingStationSync::calls(), expectedCalls);
        QCOMPARE(recorder.names, expectedSignals);
    }

    // The writes called as methods tell, like the property writes, whether they started anything.
    void invokedWritesTellWhetherTheyStarted()
    {
        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        // Occupies +7999, so the first setPhone() below has a number to collide with.
        auto other = fixture.storedStation(StationFixture::record(QStringLiteral("+7999")));
        auto disabled = fixture.storedStation(StationFixture::record(QStringLiteral("+7555"), StationEnums::Type::None));
        QSignalSpy started(station.get(), &StationObject::writeStarted);
        QSignalSpy disabledStarted(disabled.get(), &StationObject::writeStarted);

        // The return value tells whether the station now has the requested number, not whether a
        // write began: the station's own number gives true while the writeStarted count stays at
        // 0.
        QVERIFY(!station->setPhone(QStringLiteral("+7999"))); // another station's
        QVERIFY(station->setPhone(QStringLiteral("+7900"))); // its own: nothing to do
        QCOMPARE(started.count(), 0);
        QVERIFY(station->setPhone(QStringLiteral("+7901")));
        QCOMPARE(started.count(), 1);
        // Writing the current password back is a no-op, so the count must not move.
        station->setPasswordLocal(station->password());
        QCOMPARE(started.count(), 1);
        station->setPasswordLocal(QStringLiteral("new"));
        station->setPasswordRemote(QStringLiteral("new"));
        station->setRS485Addresses(3, QStringLiteral("4"));
        station->setRemoteRadioConfig(433175000, 17, 8, 10, 2, QStringLiteral("2A"));
        // One start from the phone change plus one each from the local password, the remote
        // password, the RS485 addresses and the radio configuration: 1 + 4 = 5.
        QCOMPARE(started.count(), 5);

        // No transport: nothing goes to the cabinet.
        disabled->setPasswordRemote(QStringLiteral("new"));
        disabled->setRS485Addresses(3, QStringLiteral("4"));
        disabled->setRemoteRadioConfig(433175000, 17, 8, 10, 2, QStringLiteral("2A"));
        disabled->setSchedule(QVariantList{schedulePointMap(0, 0, {1})});
        // One check covers all four calls above: had any of them started a write, the count would
        // be above zero.
        QCOMPARE(disabledStarted.count(), 0);
    }

    void scheduleWrites()
    {
        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        RecordingStationSync::calls().clear();
        // Relay control turns every dimming state into On.
        station->setProperty("schedule", QVariantList{schedulePointMap(0, 3600000, {2, 0, 7}),
                                                       schedulePointMap(1, -1800000, {0, 6})});
        // Each non-zero state becomes 1 and the number of lines per point is kept: 2,0,7 turns
        // into 1,0,1 and 0,6 into 0,1. The extra parentheses around the list keep its commas from
        // splitting the macro's arguments.
        QCOMPARE(scheduleCore(station->schedule()),
                 (QVariantList{schedulePointMap(0, 3600000, {1, 0, 1}), schedulePointMap(1, -1800000, {0, 1})}));
        // Each recorded point reads type/offset/states, so this also proves that the request
        // carries the reduced states and not the ones that were written.
        QCOMPARE(RecordingStationSync::calls(), QStringList{"setRemoteSchedule [0/3600000/1,0,1 1/-1800000/0,1] 0"});

        // An empty schedule is known and empty, not unknown.
        station->setProperty("schedule", QVariantList());
        QVERIFY(station->schedule().isValid());
        QCOMPARE(station->schedule().toList().size(), 0);

        // A dimming station with one line asks for schedule kind 1.
        station->setPowerControl(StationEnums::PowerControl::ControlRavelux);
        // The reply leaves the station with a single line, which together with the dimming control
        // decides the schedule kind. It has to arrive before refreshSchedule(), and the calls are
        // cleared after it so that only the refresh is compared.
        emit RecordingStationSync::last()->stateReceived({StationEnums::State::Power50});
        RecordingStationSync::calls().clear();
        station->refreshSchedule();
        QCOMPARE(RecordingStationSync::calls(), QStringList{"requestSchedule 1"});
    }

    void autoModeTakesScheduledLines()
    {
        // A fixed system zone and clock keep the result independent of the machine and the hour of
        // the run.
        ScopedTimeZone zone("UTC");
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        Station record = StationFixture::record(QStringLiteral("+7900"));
        record.coordinates = Station::Coordinates(55.75, 37.62);
        record.status.timezoneHours = 3.0;
        // 06:00 all off, 18:00 all on; the last reply came at 16:30 station time.
        record.schedule = QList<SchedulePoint>{SchedulePoint(0, 6 * 3600000, {0, 0, 0}),
                                               SchedulePoint(0, 18 * 3600000, {1, 1, 1})};
        record.status.relayState = {StationEnums::State::On, StationEnums::State::On};
        // 13:30 UTC with the station's +3 hours is 16:30 at the station, between the 06:00 and
        // 18:00 points. The schedule is read at this reply time.
        record.status.lastStatusReply = QDateTime(QDate(2026, 5, 20), QTime(13, 30), Qt::UTC);
        auto station = fixture.storedStation(record);
        QSignalSpy relays(station.get(), &StationObject::relayStateChanged);
        station->setMode(StationEnums::Mode::Auto);
        QCOMPARE(relays.count(), 1);
        // At 16:30 the last point passed is 06:00, all off, so both lines go from On to 0. The
        // points list three lines but the station has two, and the result keeps two.
        QCOMPARE(station->state(), QVariant(QVariantList{0, 0}));

        // Without a reply there is no time to read the schedule at: the lines stay.
        Station silent = StationFixture::record(QStringLiteral("+7901"));
        silent.schedule = record.schedule;
        silent.coordinates = record.coordinates;
        auto quiet = fixture.storedStation(silent);
        QSignalSpy quietRelays(quiet.get(), &StationObject::relayStateChanged);
        quiet->setMode(StationEnums::Mode::Auto);
        // The signal still fires once on the switch to Auto, although the lines keep the fixture's
        // starting values.
        QCOMPARE(quietRelays.count(), 1);
        QCOMPARE(quiet->state(), QVariant(QVariantList{1, 0}));
    }

    void statusReplyStampedOnceAndStored()
    {
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        // The station loaded just above created the newest sync, so last() must be taken before
        // another station is loaded.
        RecordingStationSync *sync = RecordingStationSync::last();
        QSignalSpy stamps(station.get(), &StationObject::lastStatusReplyChanged);

        emit sync->modeReceived(StationEnums::Mode::Auto);
        emit sync->stateReceived({StationEnums::State::On, StationEnums::State::On, StationEnums::State::Off});
        emit sync->temperatureReceived(17);
        emit sync->electricalDataReceived({{"p1", 1.5}});
        emit sync->sentMessagesReceived(42);
        // The five replies above were emitted without returning to the event loop, and none of
        // them stamps on its own. The stamp is made later, once for the whole group, which the
        // wait below lets happen.
        QCOMPARE(stamps.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stamps.count(), 1, 10000);
        QCOMPARE(station->lastStatusReply(), QVariant(fixedNow().toLocalTime()));
        // Only p1 was in the reply; the other two phases are filled in with 0.0 so that readers
        // find all three keys.
        QCOMPARE(station->electricalData(), QVariant(QVariantMap{{"p1", 1.5}, {"p2", 0.0}, {"p3", 0.0}}));

        // Drains on each poll, because the stamp reaches the batcher only after the replies have
        // been handled.
        QTRY_VERIFY_WITH_TIMEOUT(drainedRecord(fixture, QStringLiteral("+7900"))->status.lastStatusReply.has_value(), 10000);
        const Station stored = *fixture.storedRecord(QStringLiteral("+7900"));
        // Compared in whole seconds since the epoch, so neither the zone of the stored value nor
        // lost milliseconds can matter.
        QCOMPARE(stored.status.lastStatusReply->toSecsSinceEpoch(), fixedNow().toSecsSinceEpoch());
        QCOMPARE(stored.status.temperature, std::optional<qint32>(17));
        QCOMPARE(stored.status.messageCounter, std::optional<qint32>(42));
        QCOMPARE(stored.status.mode, StationEnums::Mode::Auto);
        // Checked again after the polling above has run the event loop, to prove that no second
        // stamp came late.
        QCOMPARE(stamps.count(), 1);
    }

    // The test sets the allowed skew to 5 minutes, which is 300 seconds. An offset of exactly 300
    // either way is still accepted, so the message begins at 301. An empty expected text means
    // that no entry may be logged.
    void clockSkew_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("at the limit ahead") << 300 << QString();
        QTest::newRow("beyond ahead") << 301 << QStringLiteral("Время на устройстве спешит на 5 минут");
        QTest::newRow("at the limit behind") << -300 << QString();
        // The message gives whole minutes, rounded down: 359 seconds is reported as 5 minutes and
        // 360 as 6. The sign selects the wording, ahead or behind.
        QTest::newRow("beyond behind") << -359 << QStringLiteral("Время на устройстве отстает на 5 минут");
        QTest::newRow("six minutes behind") << -360 << QStringLiteral("Время на устройстве отстает на 6 минут");
        QTest::newRow("ninety seconds") << 90 << QString();
    }

    void clockSkew()
    {
        QFETCH(int, offset);
        QFETCH(QString, expected);
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        fixture.settings.setMaxTimeSkewMinutes(5);
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        // Remembers how many entries exist already, so that the comparison below can skip them.
        const int rowsBefore = fixture.logModel.rowCount();

        // The cabinet reports its zone +3 and a clock `offset` seconds off.
        const QDateTime utc = fixedNow();
        // The cabinet's wall clock is carried in a value marked as UTC: 13:30 plus 3 hours plus
        // the offset, for example 16:35:01 for 301. QTime::addSecs() wraps at midnight without
        // changing the date, which these offsets stay well clear of.
        const QDateTime cabinet(utc.date(), utc.time().addSecs(3 * 3600 + offset), Qt::UTC);
        emit RecordingStationSync::last()->timeReceived(cabinet, 3.0);
        // The zone's 3 hours must be taken out before the skew is computed. Otherwise each row
        // would be off by 10800 seconds.
        QCOMPARE(station->localTimeOffsetSec(), offset);
        QCOMPARE(station->timezoneHours(), QVariant(3.0));

        // A marker entry shows when the log has caught up; the drain stores it without waiting
        // for the log's next periodic write.
        fixture.logModel.logInfo(station->phone(), station->name(), QStringLiteral("marker"));
        fixture.logModel.drainPending();
        QTRY_VERIFY_WITH_TIMEOUT(fixture.logLines().contains(QStringLiteral("marker")), 10000);
        // Relies on new entries being placed after the old ones. The marker and the
        // configuration-loaded entry, which may be logged after the count was taken, are then
        // removed, leaving only skew messages.
        QStringList lines = fixture.logLines().mid(rowsBefore);
        lines.removeAll(QStringLiteral("marker"));
        lines.removeAll(QStringLiteral("Загружена сохраненная конфигурация"));
        QCOMPARE(lines, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    void refreshStatistics()
    {
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        const QDateTime from = fixedNow().toLocalTime();
        const QDateTime to = from.addDays(3).addSecs(3600);
        // The return value is the number of points expected: 3 days and 1 hour are 73 hours, and a
        // step of 3600 seconds gives 73.
        QCOMPARE(station->refreshStatistics(from, to, 3600), 73);
        QCOMPARE(station->lastStatisticsRequest(), QVariant(fixedNow().toLocalTime()));
        QCOMPARE(RecordingStationSync::calls().last(),
                 QStringLiteral("requestStatistics %1 %2 3600")
                     .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
        // A step of zero is turned down with 0 points.
        QCOMPARE(station->refreshStatistics(from, to, 0), 0);

        // Without an available transport nothing is asked and nothing stamped.
        fixture.settings.setGsmEnabled(false);
        // Switching GSM off reaches the sync with a delay, so the test waits until its provider is
        // gone. The second station is loaded only after that and starts without a transport.
        QTRY_VERIFY_WITH_TIMEOUT(!RecordingStationSync::last()->provider(), 10000);
        auto silent = fixture.storedStation(StationFixture::record(QStringLiteral("+7901")));
        QCOMPARE(silent->refreshStatistics(from, to, 3600), 0);
        QVERIFY(!silent->lastStatisticsRequest().isValid());
        QCOMPARE(silent->syncState(), StationObject::StateModemUnavailable);
    }

    void writesSurviveDeletion()
    {
        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        station->setName(QStringLiteral("Новое имя"));
        station->setTemperature(25);
        // Destroys the station while its changes may still be waiting to be written. They must
        // already be held outside the object, or be handed over on destruction.
        station.reset();
        QTRY_COMPARE_WITH_TIMEOUT(drainedRecord(fixture, QStringLiteral("+7900"))->name, QStringLiteral("Новое имя"), 10000);
        // value_or() lets a poll that finds no row compare against a default record and try again,
        // instead of dereferencing an empty optional.
        QTRY_COMPARE_WITH_TIMEOUT(drainedRecord(fixture, QStringLiteral("+7900")).value_or(Station()).status.temperature,
                                  std::optional<qint32>(25), 10000);
    }

    // Changes queued under the old number must follow the station to the new one. Left keyed by
    // +7900 they would miss the renamed row or bring the old one back.
    void phoneChangeKeepsPendingWrites()
    {
        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        auto other = fixture.storedStation(StationFixture::record(QStringLiteral("+7999")));
        station->setName(QStringLiteral("До смены"));
        station->setTemperature(30);
        QVERIFY(!station->setPhone(QStringLiteral("+7999"))); // taken
        QCOMPARE(station->phone(), QStringLiteral("+7900"));
        QVERIFY(station->setPhone(QStringLiteral("+7901")));
        // Repeating the change is harmless: the number is now the station's own, so the call
        // reports success.
        QVERIFY(station->setPhone(QStringLiteral("+7901")));
        // The first instance belongs to this station. last() would give the sync of the station
        // loaded second. The existing sync must take over the new number.
        QCOMPARE(RecordingStationSync::instances().at(0)->phone(), QStringLiteral("+7901"));
        // The drained read comes first and guards the second one: && stops when there is no row,
        // so the dereference happens only once the record exists under the new phone.
        QTRY_VERIFY_WITH_TIMEOUT(drainedRecord(fixture, QStringLiteral("+7901"))
                                     && fixture.storedRecord(QStringLiteral("+7901"))->status.temperature
                                            == std::optional<qint32>(30), 10000);
        QCOMPARE(fixture.storedRecord(QStringLiteral("+7901"))->name, QStringLiteral("До смены"));
        // The row was moved, not copied: nothing may remain under the old number.
        QVERIFY(!fixture.storedRecord(QStringLiteral("+7900")));
    }

    void repliesChangeTheRecord()
    {
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        RecordingStationSync *sync = RecordingStationSync::last();

        // One line of a dimming schedule merges into the stored points.
        emit sync->scheduleReceived({SchedulePoint(0, 3600000, {1, 0})});
        emit sync->scheduleByLineReceived(2, {SchedulePoint(0, 3600000, {0, 0, 2})});
        QCOMPARE(station->station().schedule, std::optional<QList<SchedulePoint>>(
                                                  QList<SchedulePoint>{SchedulePoint(0, 3600000, {1, 0, 2})}));
        emit sync->scheduleByLineReceived(0, {SchedulePoint(0, 1, {1}), SchedulePoint(1, 2, {0})});
        // Neither point in this reply matches the stored one in type and offset. The result is two
        // points, not three, so the old point at 3600000 does not survive.
        QCOMPARE(station->station().schedule->size(), 2);

        // Tariff readings never switch the tariff counter.
        emit sync->tarifficatorReceived(Station::Tarifficator(true, 12.5, {1, 2, 3, 4}));
        QCOMPARE(station->tarifficatorEnabled(), false);
        QCOMPARE(station->tarifficator().toMap().value("sum").toDouble(), 12.5);

        // The configuration stamp follows the configuration reply's own signal.
        SignalRecorder recorder(station.get());
        emit sync->contactorAddressReceived(5000000000LL);
        // Compared straight after the emit: the configuration stamp is set at once, unlike the
        // status stamp, which waits for the event loop. The recorder is created just before, so
        // signals from the earlier replies are not in the list.
        QCOMPARE(recorder.names, (QStringList{"contactorAddressChanged", "lastConfigReplyChanged"}));
        QCOMPARE(station->contactorAddress(), QVariant(qlonglong(5000000000LL)));

        // Unseen alerts follow the exact phone only.
        fixture.logModel.unseenAlertCountChanged(QStringLiteral("+7900"), 3);
        // The same digits without the plus sign count as a different phone, so the 3 from the call
        // above must stay.
        fixture.logModel.unseenAlertCountChanged(QStringLiteral("7900"), 5);
        QCOMPARE(station->unseenAlertsCount(), 3);

        QCOMPARE(station->electricalSummary(), QVariant());
        emit sync->electricalSummaryReceived({{"P", 10.0}});
        // The reply held only P. An absent key would give an invalid value with another type id,
        // so this shows that Q was filled in, as an int.
        QCOMPARE(station->electricalSummary().toMap().value("Q").typeId(), QMetaType::Int);
        emit sync->electricalSummaryError();
        // An error withdraws the earlier summary, and the property goes back to unknown instead of
        // showing old figures.
        QCOMPARE(station->electricalSummary(), QVariant());
    }

    void statisticsReply()
    {
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        QSignalSpy changed(station.get(), &StationObject::statisticsChanged);
        std::vector<StatisticsPoint> points;
        const QDateTime first(QDate(2026, 5, 19), QTime(10, 0), Qt::UTC);
        // Four hourly points, 10:00 to 13:00 UTC, with the first value rising from 1000 to 1003.
        for (int hour = 0; hour < 4; ++hour)
            points.emplace_back(first.addSecs(hour * 3600), 1000.0 + hour, 0, 0, 1);
        // An empty reply announces nothing, which also spares listeners a change signal without a
        // first and last time.
        emit RecordingStationSync::last()->statisticsReceived({});
        QCOMPARE(changed.count(), 0);
        emit RecordingStationSync::last()->statisticsReceived(points);
        QCOMPARE(changed.count(), 1);
        // The signal carries the times of the first and the last point, 10:00 and 13:00, so a view
        // can tell which period to reload.
        QCOMPARE(changed.at(0).at(0).toDateTime(), first);
        QCOMPARE(changed.at(0).at(1).toDateTime(), first.addSecs(3 * 3600));
        QCOMPARE(station->lastStatisticsReply(), QVariant(fixedNow().toLocalTime()));
        QCOMPARE(fixture.database.queryAccumStatistics(QStringLiteral("+7900"), first, first.addDays(1)).size(), 4);
        // Drained while waiting: the entry may be made after the reply's own storing.
        QTRY_VERIFY_WITH_TIMEOUT((fixture.logModel.drainPending(),
                                  fixture.logLines().contains(QStringLiteral(
                                      "Обновлена статистика за период 2026-05-19 10:00 - 2026-05-19 13:00"))), 10000);
    }

    // The interval codes 0 to 3 mean day, month, quarter and year, and each row expects the first
    // day of the period that contains today. May lies in the quarter starting 1 April, December in
    // the one starting 1 October. An unknown code such as 9 falls back to today, like the day
    // interval.
    void sentMessagesInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::newRow("day") << 0 << QDate(2026, 5, 20) << QDate(2026, 5, 20);
        QTest::newRow("month") << 1 << QDate(2026, 5, 15) << QDate(2026, 5, 1);
        QTest::newRow("quarter") << 2 << QDate(2026, 5, 20) << QDate(2026, 4, 1);
        QTest::newRow("quarter, december") << 2 << QDate(2026, 12, 31) << QDate(2026, 10, 1);
        QTest::newRow("year") << 3 << QDate(2026, 5, 20) << QDate(2026, 1, 1);
        QTest::newRow("unknown") << 9 << QDate(2026, 5, 20) << QDate(2026, 5, 20);
    }

    void sentMessagesInterval()
    {
        QFETCH(int, interval);
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        // The function is static and gets today as an argument, so neither a station nor a pinned
        // clock is needed.
        QCOMPARE(StationObject::sentMessagesIntervalStart(interval, today), start);
    }

    // The same station is read under two clocks a minute apart. Before noon at the station both
    // times are today's; from 12:00 on, sunrise is tomorrow's while sunset remains today's. The
    // times must therefore be worked out from the clock on reading, not fixed when the station is
    // loaded.
    void sunTimesFollowNoon()
    {
        ScopedTimeZone zone("UTC");
        StationFixture fixture;
        Station record = StationFixture::record(QStringLiteral("+7900"));
        record.coordinates = Station::Coordinates(55.75, 37.62);
        record.status.timezoneHours = 3.0;
        auto station = fixture.storedStation(record);
        {
            // Each clock lives in its own block, so the first is released before the second is
            // set.
            ScopedClock clock(QDateTime(QDate(2026, 5, 20), QTime(8, 59), Qt::UTC)); // 11:59 at the station
            QCOMPARE(station->sunriseTime().date(), QDate(2026, 5, 20));
            QCOMPARE(station->sunsetTime().date(), QDate(2026, 5, 20));
            QCOMPARE(station->sunriseTime().timeSpec(), Qt::LocalTime);
        }
        {
            ScopedClock clock(QDateTime(QDate(2026, 5, 20), QTime(9, 0), Qt::UTC)); // 12:00 at the station
            QCOMPARE(station->sunriseTime().date(), QDate(2026, 5, 21));
            QCOMPARE(station->sunsetTime().date(), QDate(2026, 5, 20));
        }
    }

    void modemTypeNoneDropsTheSync()
    {
        StationFixture fixture;
        auto station = fixture.storedStation(StationFixture::record(QStringLiteral("+7900")));
        QVERIFY(station->sync());
        // QPointer becomes null when its object is destroyed, which lets the test tell real
        // deletion from the station merely letting go of the pointer.
        QPointer<AbstractStationSync> sync = station->sync();
        station->setModemType(StationEnums::Type::None);
        // Checked without running the event loop in between, so the sync has to be deleted
        // directly. A deleteLater() would still be pending here.
        QVERIFY(!sync);
        QVERIFY(!station->sync());
        QCOMPARE(station->syncState(), StationObject::StateDisabled);
        QVERIFY(!station->enabled());
    }

    void placeholderNeverStores()
    {
        StationFixture fixture;
        auto placeholder = StationObject::createPlaceholder(&fixture.database, fixture.batcher.get(),
                                                            &fixture.modemManager, &fixture.logModel,
                                                            &fixture.tickTimer, &fixture.settings);
        // A placeholder gives 0,0 as its coordinates, whereas an ordinary station without
        // coordinates reads as unknown.
        QCOMPARE(placeholder->coordinates(), QVariant(QVariantList{0.0, 0.0}));
        QVERIFY(!placeholder->sync());
        placeholder->setName(QStringLiteral("x"));
        QCOMPARE(placeholder->syncState(), StationObject::StateNeedsUpdate);
        // Whatever it would have written is handed over and stored now.
        placeholder->flushPendingWrites();
        fixture.batcher->drain();
        // Even after a name change, an explicit flush and a drain, no row may exist. A placeholder
        // has no record of its own in the database.
        QVERIFY(fixture.database.getStations().isEmpty());
    }

    void createNew()
    {
        StationFixture fixture;
        auto created = StationObject::createNew(&fixture.database, fixture.batcher.get(), &fixture.modemManager,
                                                &fixture.logModel, &fixture.tickTimer, &fixture.settings,
                                                QStringLiteral("Новая"), QStringLiteral("+7900"),
                                                QStringLiteral("0000"), StationEnums::Type::GSM);
        QVERIFY(created);
        // Read without draining the batcher: a new station is written directly, so it is in the
        // database as soon as createNew() returns.
        QVERIFY(fixture.storedRecord(QStringLiteral("+7900")));
        // The phone identifies a station. A second one with a taken number gives a null result,
        // even though its name differs.
        QVERIFY(!StationObject::createNew(&fixture.database, fixture.batcher.get(), &fixture.modemManager,
                                          &fixture.logModel, &fixture.tickTimer, &fixture.settings,
                                          QStringLiteral("Дубль"), QStringLiteral("+7900"), QString(),
                                          StationEnums::Type::GSM));
    }
};

// Supplies main() with a Qt application object, whose event loop the waiting tests depend on. The
// moc file has to be included after it because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestStationObject)
#include "tst_stationobject.moc"
