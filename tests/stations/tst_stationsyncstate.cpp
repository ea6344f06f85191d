/*
 * Runs stations on a recording sync and checks the state computed from a record, and the requests
 * and log lines a tick produces. A test adjusts the fixture's settings, stores a record as a
 * station, calls updateSyncState() or onTick() on it, and reads the outcome from the station, the
 * recorder's call list or the log. The call list is shared, so tests that count requests empty it
 * just before the tick. Requests are counted right after a tick, while log lines turn up later and
 * have to be waited for.
 */
#include "RecordingStationSync.h"
#include "StationFixture.h"

#include <QtTest>

using namespace TestSupport;

// The synchronisation state of a station and the work of the one-minute tick.
class TestStationSyncState : public QObject
{
    Q_OBJECT

private:
    // 13:30 UTC is 16:30 at the stations (zone +3).
    static QDateTime fixedNow() { return QDateTime(QDate(2026, 5, 20), QTime(13, 30), Qt::UTC); }

    // A station in Moscow's zone whose schedule switches off at 06:00 and on at 18:00.
    static Station scheduledRecord(const QString &phone)
    {
        // The baseline that must evaluate to StateOk: at 16:30 station time the last point passed
        // is 06:00, which wants both lines off, and both are reported off in a reply one minute
        // old. Tests copy it and change only what they examine, so a change here shifts the
        // expectations of many rows.
        Station record = StationFixture::record(phone, StationEnums::Type::GSM, StationEnums::Mode::Auto);
        record.coordinates = Station::Coordinates(55.75, 37.62);
        record.status.timezoneHours = 3.0;
        // Offsets are milliseconds from the station's midnight, and the list holds one value per
        // line: 18 * 3600000 is 18:00 with both lines on.
        record.schedule = QList<SchedulePoint>{SchedulePoint(0, 6 * 3600000, {0, 0}),
                                               SchedulePoint(0, 18 * 3600000, {1, 1})};
        record.status.relayState = {StationEnums::State::Off, StationEnums::State::Off};
        record.status.lastStatusReply = fixedNow().addSecs(-60);
        return record;
    }

    static QStringList requests(const QString &prefix)
    {
        // Calls are recorded as text that begins with the request's name, so a prefix selects one
        // kind. "requestStatus" does not pick up "requestStatistics", because the two differ after
        // "requestStat".
        QStringList found;
        for (const QString &call : RecordingStationSync::calls())
            if (call.startsWith(prefix))
                found.append(call);
        return found;
    }

private slots:
    void evaluation_data()
    {
        // Each row is the baseline, or a copy of it with few changes, so the expected state can be
        // traced to those changes. A messageState of 0 means that no state is forced on the sync.
        // The column types must match the QFETCH types in evaluation() exactly.
        QTest::addColumn<Station>("record");
        QTest::addColumn<bool>("gsmAvailable");
        QTest::addColumn<int>("messageState");
        QTest::addColumn<bool>("darkTheme");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");

        const QColor red(0xf4, 0x43, 0x36);
        const QColor green(0xdc, 0xed, 0xc8);
        const QColor blue(0xbb, 0xde, 0xfb);
        const QColor yellow(0xff, 0xf5, 0x9d);
        const QColor grey(158, 158, 158);
        const QColor darkGrey(46, 46, 46);
        const Station ok = scheduledRecord(QStringLiteral("+7900"));

        QTest::newRow("ok") << ok << true << 0 << false << int(StationObject::StateOk) << QString() << green;
        Station none = ok;
        none.modemType = StationEnums::Type::None;
        QTest::newRow("modem type none, dark")
            << none << true << 0 << true << int(StationObject::StateDisabled) << "Управление отключено" << darkGrey;
        // The record itself is the unchanged baseline, so the missing provider alone turns an
        // otherwise good station grey.
        QTest::newRow("no provider, fresh status") << ok << false << 0 << false
                                                   << int(StationObject::StateModemUnavailable)
                                                   << "Нет возможности передачи сообщений" << grey;
        QTest::newRow("timed out") << ok << true << 3 << false << int(StationObject::StateNotResponding)
                                   << "Устройство не отвечает" << red;
        QTest::newRow("waiting") << ok << true << 1 << false << int(StationObject::StateWaiting)
                                 << "Ожидание ответа от устройства" << blue;
        QTest::newRow("answered") << ok << true << 2 << false << int(StationObject::StateOk) << QString() << green;
        // The reply time is kept here, which separates this row from the next one: a missing zone
        // is a time error once the station has replied, but means an empty station if it never
        // has.
        Station noZone = ok;
        noZone.status.timezoneHours.reset();
        QTest::newRow("no time zone, replied")
            << noZone << true << 0 << false << int(StationObject::StateErrorTime) << "Время не установлено" << red;
        Station neverHeard = noZone;
        neverHeard.status.lastStatusReply.reset();
        QTest::newRow("never heard from") << neverHeard << true << 0 << false
                                          << int(StationObject::StateEmptyLocalStation)
                                          << "Нет данных устройства, обновите их" << yellow;
        // The zone is still known, so the missing reply leads to a request for an update and not
        // to the empty state.
        Station noReply = ok;
        noReply.status.lastStatusReply.reset();
        QTest::newRow("no reply") << noReply << true << 0 << false << int(StationObject::StateNeedsUpdate)
                                  << "Требуется обновление состояния" << yellow;
        Station stale = ok;
        // The limit set in evaluation() is 60 minutes, or 3600 s. An age of 3601 s is stale, while
        // exactly 3600 s in the row after it is still accepted.
        stale.status.lastStatusReply = fixedNow().addSecs(-3601);
        QTest::newRow("stale just over") << stale << true << 0 << false << int(StationObject::StateNeedsUpdate)
                                         << "Требуется обновление состояния" << yellow;
        Station fresh = ok;
        fresh.status.lastStatusReply = fixedNow().addSecs(-3600);
        QTest::newRow("stale exactly at the limit") << fresh << true << 0 << false << int(StationObject::StateOk)
                                                    << QString() << green;
        // The skew limit of 5 minutes is 300 s and is inclusive: -300 is already an error and 299
        // is not. The negative value also shows that a clock off in the other direction counts by
        // its size.
        Station skewed = ok;
        skewed.status.localTimeOffsetSec = -300;
        QTest::newRow("clock skew at the limit") << skewed << true << 0 << false
                                                 << int(StationObject::StateErrorTimeSkew)
                                                 << "Сбито время на устройстве" << red;
        Station almost = ok;
        almost.status.localTimeOffsetSec = 299;
        QTest::newRow("clock skew under the limit")
            << almost << true << 0 << false << int(StationObject::StateOk) << QString() << green;
        Station wrongLines = ok;
        // The schedule wants both lines off at 16:30, so one line reported on is enough for the
        // error.
        wrongLines.status.relayState = {StationEnums::State::On, StationEnums::State::Off};
        QTest::newRow("lines against the schedule")
            << wrongLines << true << 0 << false << int(StationObject::StateErrorStatus)
            << "Состояние линий не соответствует расписанию" << red;
        Station noLines = ok;
        // An empty report is a mismatch even though the schedule wants the lines off. Padding
        // applies only once at least one line is reported, as the next rows show.
        noLines.status.relayState.clear();
        QTest::newRow("no lines reported") << noLines << true << 0 << false << int(StationObject::StateErrorStatus)
                                           << "Состояние линий не соответствует расписанию" << red;
        Station padded = ok;
        // One reported line stands against two scheduled ones; the missing second is taken as
        // matching the wanted off.
        padded.status.relayState = {StationEnums::State::Off};
        QTest::newRow("fewer lines are padded") << padded << true << 0 << false << int(StationObject::StateOk)
                                                << QString() << green;
        Station manual = wrongLines;
        // The same lines that fail in automatic mode pass here, because a manual station is not
        // held to its schedule.
        manual.status.mode = StationEnums::Mode::Manual;
        QTest::newRow("manual matches what it reports")
            << manual << true << 0 << false << int(StationObject::StateOk) << QString() << green;
        Station nowhere = ok;
        nowhere.coordinates.reset();
        // Without coordinates the expected state is all lines off, whatever their number: three
        // lines off pass here, and a single line on fails in the next row.
        nowhere.status.relayState = {StationEnums::State::Off, StationEnums::State::Off, StationEnums::State::Off};
        QTest::newRow("no coordinates, all off") << nowhere << true << 0 << false << int(StationObject::StateOk)
                                                 << QString() << green;
        Station nowhereOn = nowhere;
        nowhereOn.status.relayState = {StationEnums::State::On};
        QTest::newRow("no coordinates, a line on") << nowhereOn << true << 0 << false
                                                   << int(StationObject::StateErrorStatus)
                                                   << "Состояние линий не соответствует расписанию" << red;
        // Ten minutes around a schedule point both the states before and after it are right.
        Station atPoint = ok;
        // The 18:00 point wants both lines on, yet the off lines from before it still pass five
        // minutes later.
        atPoint.status.lastStatusReply = QDateTime(QDate(2026, 5, 20), QTime(15, 5), Qt::UTC); // 18:05 there
        atPoint.status.relayState = {StationEnums::State::Off, StationEnums::State::Off};
        QTest::newRow("just after a point, lines before it")
            << atPoint << true << 0 << false << int(StationObject::StateOk) << QString() << green;
    }

    void evaluation()
    {
        QFETCH(Station, record);
        QFETCH(bool, gsmAvailable);
        QFETCH(int, messageState);
        QFETCH(bool, darkTheme);
        QFETCH(int, expected);
        QFETCH(QString, text);
        QFETCH(QColor, color);

        // Zone and clock are fixed before the fixture and the station are built, so anything these
        // read while being created already sees the fixed values. They are restored after both are
        // gone, since locals are destroyed in reverse order.
        ScopedTimeZone zone("UTC");
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        // The edge rows are computed from these two limits: 5 minutes gives the 300 s of skew and
        // 60 minutes the 3600 s of age. Changing either one means changing those rows too.
        fixture.settings.setMaxTimeSkewMinutes(5);
        fixture.settings.setStatusUpdateExpirationMinutes(60);
        fixture.settings.setDarkTheme(darkTheme);
        fixture.settings.setGsmEnabled(gsmAvailable);
        // A status reply "at 18:05" needs the clock a little later than that.
        if (record.status.lastStatusReply && *record.status.lastStatusReply > fixedNow())
            clock.set(*record.status.lastStatusReply);
        auto station = fixture.storedStation(record);
        // last() is the sync created most recently, so the state must be forced right after the
        // station is stored and before another one is made. A station may have no sync at all,
        // hence the check.
        if (messageState != 0 && station->sync())
            RecordingStationSync::last()->forceMessageState(AbstractStationSync::MessageState(messageState));
        // The state is evaluated again because the clock, the settings and the forced message
        // state have to be in place first.
        station->updateSyncState();

        QCOMPARE(int(station->syncState()), expected);
        QCOMPARE(station->syncStateText(), text);
        QCOMPARE(station->syncStateColor(), color);
        // Only these two states disable a station. One in an error or waiting state stays enabled.
        QCOMPARE(station->enabled(), expected != StationObject::StateDisabled
                                         && expected != StationObject::StateModemUnavailable);
    }

    // The state follows a new schedule at once, and back again, on the same station.
    void scheduleChangesReachTheState()
    {
        ScopedTimeZone zone("UTC");
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        fixture.settings.setMaxTimeSkewMinutes(5);
        fixture.settings.setStatusUpdateExpirationMinutes(60);
        auto station = fixture.storedStation(scheduledRecord(QStringLiteral("+7900")));
        // Keeps the schedule in the form the property hands out, so that giving it back to
        // setSchedule() below also checks that the value survives the round trip.
        const QVariant stored = station->schedule();
        station->updateSyncState();
        QCOMPARE(int(station->syncState()), int(StationObject::StateOk));

        // Lines on all day: the reported lines (off) no longer match.
        const QVariantMap allDayOn{{QStringLiteral("type"), 0},
                                   {QStringLiteral("offset"), 6 * 3600000},
                                   {QStringLiteral("status"), QVariantList{1, 1}}};
        // A single point at 06:00 has nothing to switch it off again, so at 16:30 it still wants
        // both lines on while the relays report off.
        station->setSchedule(QVariantList{allDayOn});
        station->updateSyncState();
        QCOMPARE(int(station->syncState()), int(StationObject::StateErrorStatus));
        station->setSchedule(stored);
        station->updateSyncState();
        QCOMPARE(int(station->syncState()), int(StationObject::StateOk));
    }

    void autoRefreshOfAStaleStatus()
    {
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        fixture.settings.setRefreshStatus(true);
        fixture.settings.setStatusUpdateExpirationMinutes(60);
        Station record = scheduledRecord(QStringLiteral("+7900"));
        // The age is 3599 s at the first tick, one second short of the 60 minutes. Moving the
        // clock by one second makes it exactly 3600 s, which triggers the refresh although
        // updateSyncState() would not yet call that age stale.
        record.status.lastStatusReply = fixedNow().addSecs(-3599);
        auto station = fixture.storedStation(record);
        // Drops whatever was recorded while the station was created, so the counts below cover the
        // ticks alone.
        RecordingStationSync::calls().clear();
        station->onTick();
        QCOMPARE(requests("requestStatus").size(), 0);
        // The automatic refresh asks at exactly the expiry.
        clock.set(fixedNow().addSecs(1));
        station->onTick();
        QCOMPARE(requests("requestStatus").size(), 1);
        // This wait also settles the log: the entry has to be listed before the rows are counted
        // below, or it would arrive later and break the comparison with rows + 1.
        QTRY_VERIFY_WITH_TIMEOUT(
            fixture.logLines().contains(QStringLiteral("Текущее состояние устарело, запущено автообновление")), 10000);

        // Without a modem nothing is sent, and nothing is logged every minute.
        fixture.settings.setGsmEnabled(false);
        // The status is still expired at this point, so the missing modem is the only thing that
        // can hold the request back.
        RecordingStationSync::calls().clear();
        const int rows = fixture.logModel.rowCount();
        station->onTick();
        QCOMPARE(requests("requestStatus").size(), 0);
        // Entries are stored in the order they were made: once a marker made after the tick
        // is listed, anything the tick logged would be listed before it.
        fixture.logModel.logInfo(QString(), QString(), QStringLiteral("marker"));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.logLines().contains(QStringLiteral("marker")), 10000);
        QCOMPARE(fixture.logModel.rowCount(), rows + 1);
    }

    void scheduleExecutionCheck()
    {
        ScopedTimeZone zone("UTC");
        StationFixture fixture;
        fixture.settings.setCheckScheduleExecution(true);
        Station record = scheduledRecord(QStringLiteral("+7900"));
        // One point at 20:00 leaves a single moment to verify, and the last reply from 19:00 is
        // too old to confirm it.
        record.schedule = QList<SchedulePoint>{SchedulePoint(0, 20 * 3600000, {1, 1})};
        record.status.lastStatusReply = QDateTime(QDate(2026, 5, 20), QTime(16, 0), Qt::UTC); // 19:00 there
        ScopedClock clock(QDateTime(QDate(2026, 5, 20), QTime(17, 9), Qt::UTC));              // 20:09 there
        auto station = fixture.storedStation(record);
        RecordingStationSync::calls().clear();
        station->onTick();
        QCOMPARE(requests("requestStatus").size(), 0);
        // The check is due ten minutes after the point: 20:09 sends nothing and 20:10 sends one
        // request.
        clock.set(QDateTime(QDate(2026, 5, 20), QTime(17, 10), Qt::UTC));
        station->onTick();
        QCOMPARE(requests("requestStatus").size(), 1);
        clock.set(QDateTime(QDate(2026, 5, 20), QTime(17, 20), Qt::UTC));
        station->onTick();
        // The count runs on since the list was cleared, so 1 means this tick added nothing. The
        // reply time is still 19:00, so it is the request already made for this point that
        // prevents a second one.
        QCOMPARE(requests("requestStatus").size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            fixture.logLines().contains(QStringLiteral("Запрос состояния для проверки выполнения расписания")), 10000);

        // A station without a place cannot place a point: the check is skipped, and ends.
        Station nowhere = record;
        nowhere.phone = QStringLiteral("+7901");
        nowhere.coordinates.reset();
        // The clock stays at 20:20 station time, past the ten minutes, and the record differs from
        // the first only in its phone and missing coordinates.
        auto lost = fixture.storedStation(nowhere);
        RecordingStationSync::calls().clear();
        lost->onTick();
        QCOMPARE(requests("requestStatus").size(), 0);
    }

    void statisticsAutoRefresh()
    {
        ScopedTimeZone zone("UTC");
        ScopedClock clock(fixedNow());
        StationFixture fixture;
        fixture.settings.setRefreshStatistics(true);
        fixture.settings.setRefreshIntervalMinutes(30);
        Station record = scheduledRecord(QStringLiteral("+7900"));
        // The interval is 30 minutes. The last request is 29 minutes old at the first tick and
        // exactly 30 once the clock moves by 60 s, which is enough to start a new one.
        record.lastStatisticsRequest = fixedNow().addSecs(-29 * 60);
        auto station = fixture.storedStation(record);
        RecordingStationSync::calls().clear();
        station->onTick();
        QCOMPARE(requests("requestStatistics").size(), 0);
        clock.set(fixedNow().addSecs(60));
        station->onTick();
        // The last three days up to the start of the station's current hour (16:00 there).
        const QDateTime to(QDate(2026, 5, 20), QTime(16, 0), Qt::LocalTime);
        // Comparing the whole list also proves that one request was sent and no more. It runs from
        // 2026-05-17T16:00:00 to 2026-05-20T16:00:00 in steps of 3600 s.
        QCOMPARE(requests("requestStatistics"),
                 QStringList{QStringLiteral("requestStatistics %1 %2 3600")
                                 .arg(to.addDays(-3).toString(Qt::ISODate), to.toString(Qt::ISODate))});
        QTRY_VERIFY_WITH_TIMEOUT(fixture.logLines().contains(QStringLiteral("Запущено автообновление статистики")), 10000);
    }

    void colourChangesAreAnnounced()
    {
        StationFixture fixture;
        auto station = fixture.storedStation(scheduledRecord(QStringLiteral("+7900")));
        // The spy is attached after the station is stored, so signals emitted during its creation
        // are not counted.
        QSignalSpy changed(station.get(), &StationObject::syncStateChanged);
        // A new colour has to be announced at once, without a tick, or views would keep showing
        // the old one.
        fixture.settings.setColorOk(QColor(1, 2, 3));
        QCOMPARE(changed.count(), 1);
        // Every tick evaluates and announces the state.
        fixture.tickTimer.setSingleShot(true);
        // The timer fires once when the event loop next runs, which takes the count from 1 to 2. A
        // repeating timer with a zero interval could run past 2 before the comparison sees it.
        fixture.tickTimer.start(0);
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
    }
};

QTEST_MAIN(TestStationSyncState)
#include "tst_stationsyncstate.moc"
