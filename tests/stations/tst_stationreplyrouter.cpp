/*
 * Checks that signals from the modem providers find the station they concern even while that
 * station has no synchronisation object. The tests store a record, build a StationObject from it
 * and, apart from the first test, emit provider signals by hand. RecordingStationSync takes the
 * place of the real protocol object, and its shared list of instances tells how many stations have
 * been woken so far. The last test does without it and judges by the temperature each station ends
 * up with.
 */
#include "FakeLoRaModem.h"
#include "RecordingStationSync.h"
#include "StationFixture.h"

#include <QSignalSpy>
#include <QtTest>

// Loaded stations make their synchronisation object only when they first talk or are talked
// to; a message about a station that has none yet still reaches it, exactly once.
class TestStationReplyRouter : public QObject
{
    Q_OBJECT

private:
    // Stores the record before building the object from it, so the object has a database row
    // behind it; null when the database refuses the record. The object is given pointers into the
    // fixture, so callers declare the fixture first and it is destroyed last.
    static std::unique_ptr<StationObject> loaded(StationFixture &fixture, const Station &record)
    {
        if (!fixture.database.addStation(record))
            return nullptr;
        return StationObject::fromRecord(&fixture.database, fixture.batcher.get(), &fixture.modemManager,
                                         &fixture.logModel, &fixture.tickTimer, &fixture.settings, record);
    }

private slots:
    void loadedStationMakesItsObjectOnFirstCommand()
    {
        StationFixture fixture;
        auto station = loaded(fixture, StationFixture::record(QStringLiteral("+7900")));
        QVERIFY(station);
        // Neither building the object nor reading its state may make a synchronisation object.
        QVERIFY(RecordingStationSync::instances().isEmpty());
        QCOMPARE(station->syncState(), StationObject::StateEmptyLocalStation);

        // The first command has to make the object and also be carried out by it, so one instance
        // and one recorded call are expected together.
        station->refreshStatus();
        QCOMPARE(RecordingStationSync::instances().size(), 1);
        QCOMPARE(RecordingStationSync::calls(), QStringList{"requestStatus"});
        QCOMPARE(RecordingStationSync::last()->phone(), QStringLiteral("+7900"));
    }

    // The messageState column also says whether the station wakes at all: MessageNone means that
    // no synchronisation object may appear.
    void transportSignalsWakeTheStationTheyConcern_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("messageState");
        QTest::addColumn<int>("syncState");

        // QTestData checks each streamed value against the exact type of its column, so the enum
        // values are converted to int.
        const int none = AbstractStationSync::MessageNone;
        // The blanks in " +7 900" must not matter: the address still has to match the station
        // stored as "+7900".
        QTest::newRow("reply, same address written apart")
            << "received" << QByteArray(" +7 900") << int(AbstractStationSync::MessageReceived)
            << int(StationObject::StateEmptyLocalStation);
        QTest::newRow("sent") << "sent" << QByteArray("+7900") << int(AbstractStationSync::MessageSent)
                              << int(StationObject::StateWaiting);
        QTest::newRow("timeout") << "timeout" << QByteArray("+7900") << int(AbstractStationSync::MessageTimeout)
                                 << int(StationObject::StateNotResponding);
        QTest::newRow("reply from another address")
            << "received" << QByteArray("+7901") << none << int(StationObject::StateEmptyLocalStation);
        // An empty address must not be taken as a match for some station.
        QTest::newRow("reply from no address") << "received" << QByteArray() << none
                                               << int(StationObject::StateEmptyLocalStation);
    }
    void transportSignalsWakeTheStationTheyConcern()
    {
        QFETCH(QString, signal);
        QFETCH(QByteArray, address);
        QFETCH(int, messageState);
        QFETCH(int, syncState);

        StationFixture fixture;
        auto station = loaded(fixture, StationFixture::record(QStringLiteral("+7900")));
        const std::shared_ptr<AbstractSMSProvider> gsm = fixture.modemManager.getGsmProvider();
        QVERIFY(gsm);
        // The same signal is sent twice, first to a station without a synchronisation object and
        // then to one that has it.
        const auto emitOnce = [&] {
            if (signal == QLatin1String("received"))
                emit gsm->received(address, "TEMP: 5");
            else if (signal == QLatin1String("sent"))
                emit gsm->sent(address, "GETSTATUS");
            else
                emit gsm->timeout(address, "GETSTATUS", QString());
        };

        emitOnce();
        const bool woken = messageState != AbstractStationSync::MessageNone;
        QCOMPARE(RecordingStationSync::instances().size(), woken ? 1 : 0);
        QCOMPARE(int(station->syncState()), syncState);
        if (!woken)
            return;
        // The signal came before this object existed, so its message state shows that the message
        // which woke the station was also handed on to it.
        RecordingStationSync *sync = RecordingStationSync::last();
        QCOMPARE(int(sync->messageState()), messageState);

        // From now on the object hears the transport itself, and nothing reaches it twice.
        QSignalSpy states(sync, &AbstractStationSync::messageStateChanged);
        // If the router went on forwarding to an object that listens for itself, this one signal
        // would change the message state twice.
        emitOnce();
        QCOMPARE(states.size(), 1);
        QCOMPARE(RecordingStationSync::instances().size(), 1);
    }

    void addressFollowsThePhoneAndTheStation()
    {
        StationFixture fixture;
        auto station = loaded(fixture, StationFixture::record(QStringLiteral("+7900")));
        const std::shared_ptr<AbstractSMSProvider> gsm = fixture.modemManager.getGsmProvider();
        // The number changes while the station is still asleep, so the router itself has to follow
        // it.
        QVERIFY(station->setPhone(QStringLiteral("+7901")));

        // The old number goes first: the list is still empty after it, so the instance counted
        // next can only come from the new number.
        emit gsm->received("+7900", "TEMP: 5");
        QVERIFY(RecordingStationSync::instances().isEmpty());
        emit gsm->received("+7901", "TEMP: 5");
        QCOMPARE(RecordingStationSync::instances().size(), 1);

        // A station gone is gone from the router too.
        auto other = loaded(fixture, StationFixture::record(QStringLiteral("+7902")));
        // The count stays at 1, the instance made for +7901 above.
        other.reset();
        emit gsm->received("+7902", "TEMP: 5");
        QCOMPARE(RecordingStationSync::instances().size(), 1);

        // A station that loses its modem type is taken off; given one again, it is listed anew.
        auto typed = loaded(fixture, StationFixture::record(QStringLiteral("+7903")));
        typed->setModemType(StationEnums::Type::None);
        emit gsm->received("+7903", "TEMP: 5");
        QCOMPARE(RecordingStationSync::instances().size(), 1);
        typed->setModemType(StationEnums::Type::GSM);
        // The second instance belongs to +7903; the one for +7901 is still counted.
        emit gsm->received("+7903", "TEMP: 5");
        QCOMPARE(RecordingStationSync::instances().size(), 2);
    }

    // With the real protocol objects: an unsolicited reply reaches a station that never talked.
    void unsolicitedRepliesReachSleepingStations()
    {
        StationFixture fixture;
        // With the recording factory gone there are no instances to count, so the checks below
        // read the temperature parsed from each reply.
        StationObject::setSyncFactory({});
        fixture.settings.setLoraEnabled(true);
        // The LoRa provider appears some time after the setting is turned on, and its pointer is
        // taken only once it is there.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.modemManager.getLoraProvider(), 10000);
        const std::shared_ptr<AbstractSMSProvider> gsm = fixture.modemManager.getGsmProvider();
        const std::shared_ptr<AbstractSMSProvider> lora = fixture.modemManager.getLoraProvider();
        QVERIFY(gsm);

        auto sms = loaded(fixture, StationFixture::record(QStringLiteral("+7900")));
        Station north = StationFixture::record(QStringLiteral("0030"), StationEnums::Type::LoRa);
        north.password = QStringLiteral("secret");
        // North and south share a password, so only the address inside the frame, 0030, can tell
        // them apart.
        Station south = StationFixture::record(QStringLiteral("0040"), StationEnums::Type::LoRa);
        south.password = QStringLiteral("secret");
        Station east = StationFixture::record(QStringLiteral("0050"), StationEnums::Type::LoRa);
        east.password = QStringLiteral("other");
        auto northStation = loaded(fixture, north);
        auto southStation = loaded(fixture, south);
        auto eastStation = loaded(fixture, east);

        emit gsm->received("+7900", "TEMP: 21");
        QCOMPARE(sms->temperature(), QVariant(21));

        // Under the right password and address only; a frame under another password is noise.
        emit lora->receivedEncoded(TestSupport::cabinetFrameContent("secret", 0x10, 0x00, "0030;TEMP: 55"));
        // The frame names east's address, 0050, but none of the stations has the password "wrong";
        // had it got through, east would show 56.
        emit lora->receivedEncoded(TestSupport::cabinetFrameContent("wrong", 0x11, 0x00, "0050;TEMP: 56"));
        QCOMPARE(northStation->temperature(), QVariant(55));
        QVERIFY(!southStation->temperature().isValid());
        QVERIFY(!eastStation->temperature().isValid());
    }
};

QTEST_MAIN(TestStationReplyRouter)
#include "tst_stationreplyrouter.moc"
