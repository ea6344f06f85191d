/*
 * Follows a cabinet's reply from the SMS provider through LoRaStationSync to the temperature
 * signal, the message state and the log. All cases but the last emit the provider's signals by
 * hand on a fake; the last sends a real command through a pseudo-terminal to a fake modem and
 * waits for the answers. Each case starts with a new data home, profile, database and log. The log
 * is read through takeLog(), which also empties it, so each call returns only what was written
 * since the one before.
 */
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "FakeLoRaModem.h"
#include "FakeSMSProvider.h"
#include "PtyPair.h"
#include "TestSupport.h"
#include "profile/ProfilesManager.h"
#include "profile/ProfileDatabase.h"
#include "core/LoRaRadioConfig.h"
#include "protocol/LoRaStationSync.h"
#include "storage/PIRUNDatabase.h"
#include "storage/PIRUNLogListModel.h"
#include "transport/LoRaSMSProvider.h"

using TestSupport::cabinetFrameContent;
using TestSupport::fastLoRaRadio;

class TestLoRaStationSync : public QObject
{
    Q_OBJECT

private:
    // Declared in order of dependence: the database is built on the profiles and the log model on
    // the database.
    std::unique_ptr<TestSupport::ScopedDataHome> m_home;
    std::unique_ptr<ProfilesManager> m_profiles;
    std::unique_ptr<PIRUNDatabase> m_database;
    std::unique_ptr<PIRUNLogListModel> m_log;
    std::shared_ptr<FakeSMSProvider> m_provider;

    // The log entries written since the last call, as (type, phone, text).
    QList<QStringList> takeLog()
    {
        // Entries can still be waiting to be written, and the model may learn of them through
        // events, so both are worked off before the rows are counted.
        m_log->drainPending();
        QCoreApplication::processEvents();
        QList<QStringList> rows;
        for (int i = 0; i < m_log->rowCount(); ++i) {
            const QModelIndex index = m_log->index(i);
            rows << QStringList { m_log->data(index, PIRUNLogListModel::TypeRole).toString(),
                                  m_log->data(index, PIRUNLogListModel::PhoneRole).toString(),
                                  m_log->data(index, PIRUNLogListModel::MessageRole).toString() };
        }
        // Without this the next call would return the same entries again.
        m_log->clearLog();
        return rows;
    }

    // One row can hold several messages joined by line breaks, so the text is compared with each
    // whole line. A search within the row would also accept a longer message that merely contains
    // it.
    static bool hasEntry(const QList<QStringList> &rows, const QString &text)
    {
        for (const QStringList &row : rows) {
            if (row.at(2).split(QLatin1Char('\n')).contains(text))
                return true;
        }
        return false;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows cannot
    // affect one another. The profile is chosen before the database is made from it.
    void init()
    {
        m_home = std::make_unique<TestSupport::ScopedDataHome>();
        m_profiles = std::make_unique<ProfilesManager>(QString(), nullptr);
        m_profiles->setCurrentProfile(QStringLiteral("A"));
        m_database = std::make_unique<ProfileDatabase>(*m_profiles);
        m_log = std::make_unique<PIRUNLogListModel>(*m_database);
        m_provider = std::make_shared<FakeSMSProvider>(1);
        // Drops whatever the setup itself has logged, so that a test sees just its own entries.
        takeLog();
    }

    // Runs in the reverse order of init(): the log model was given a reference to the database,
    // and the database one to the profiles, so each must go before the object it was built on.
    void cleanup()
    {
        m_provider.reset();
        m_log.reset();
        m_database.reset();
        m_profiles.reset();
        m_home.reset();
    }

    void plainReplyIsTrimmedParsedAndRecorded()
    {
        // The station's address is given as "00 30;" and still has to match the sender 0030, so
        // the blank and the semicolon must not count.
        LoRaStationSync sync(m_provider, m_log.get(), QStringLiteral("North"), QStringLiteral("00 30;"), QString());
        QSignalSpy temperature(&sync, &AbstractStationSync::temperatureReceived);
        QSignalSpy state(&sync, &AbstractStationSync::messageStateChanged);
        // The checks come straight after the emit with no turn of the event loop between them, so
        // the sync has to finish handling the reply inside the signal.
        emit m_provider->received("0030", "  TEMP: 23 \r\n");
        QCOMPARE(temperature.size(), 1);
        QCOMPARE(temperature.at(0).at(0).toInt(), 23);
        QCOMPARE(state.size(), 1);
        QCOMPARE(sync.messageState(), AbstractStationSync::MessageReceived);

        const QList<QStringList> rows = takeLog();
        const QString system = QString::fromUtf8("Получено сообщение \"TEMP: 23\"");
        int systemRows = 0;
        // Entries of one station within a second may share a row.
        for (const QStringList &row : rows) {
            const int count = int(row.at(2).split(QLatin1Char('\n')).count(system));
            if (count > 0) {
                systemRows += count;
                QCOMPARE(row.at(0), QStringLiteral("system"));
                QCOMPARE(row.at(1), QStringLiteral("0030")); // as received, not the stored form
            }
        }
        // Matches are added up over all the rows, so a message logged twice is noticed whether or
        // not the entries were merged.
        QCOMPARE(systemRows, 1);
    }

    // An address that differs in the last digit must leave no trace at all: no signal, no change
    // of state and no log entry.
    void replyFromAnotherAddressIsIgnored()
    {
        LoRaStationSync sync(m_provider, m_log.get(), QStringLiteral("North"), QStringLiteral("0030"), QString());
        QSignalSpy temperature(&sync, &AbstractStationSync::temperatureReceived);
        QSignalSpy state(&sync, &AbstractStationSync::messageStateChanged);
        emit m_provider->received("0031", "TEMP: 23");
        QCOMPARE(temperature.size(), 0);
        QCOMPARE(state.size(), 0);
        QCOMPARE(sync.messageState(), AbstractStationSync::MessageNone);
        QVERIFY(takeLog().isEmpty());
    }

    void encryptedFrameIsReadOnlyUnderItsOwnPassword()
    {
        // A Cyrillic password: the key is its UTF-8 bytes.
        const QString password = QString::fromUtf8("пароль");
        // Both stations have the same address, so the password is all that decides which of them
        // can read the frame.
        LoRaStationSync own(m_provider, m_log.get(), QStringLiteral("North"), QStringLiteral("0030"), password);
        LoRaStationSync other(m_provider, m_log.get(), QStringLiteral("South"), QStringLiteral("0030"),
                              QStringLiteral("another"));
        QSignalSpy ownTemperature(&own, &AbstractStationSync::temperatureReceived);
        QSignalSpy otherTemperature(&other, &AbstractStationSync::temperatureReceived);

        emit m_provider->receivedEncoded(cabinetFrameContent(password.toUtf8(), 0x34, 0x12, "0030;TEMP: -7"));
        QCOMPARE(ownTemperature.size(), 1);
        QCOMPARE(ownTemperature.at(0).at(0).toInt(), -7);
        QCOMPARE(otherTemperature.size(), 0);
        QCOMPARE(other.messageState(), AbstractStationSync::MessageNone);
    }

    // Under a password the first two bytes are a counter and the rest is the encrypted
    // "address;text". Each row gives the number of temperatures expected, and 0 means the data has
    // to be dropped quietly.
    void encodedPayloadEdgeCases_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("temperatures");
        // Without a password the counter bytes are part of the plain text.
        QTest::newRow("no password, plain from the first byte") << QString() << QByteArray("0030;TEMP: 5") << 1;
        QTest::newRow("no password, two bytes only") << QString() << QByteArray("00") << 0;
        // Just the counter and nothing to decrypt. The length is passed explicitly, so the array
        // does not depend on a terminating zero.
        QTest::newRow("password, two bytes only") << QStringLiteral("pw") << QByteArray("\x01\x02", 2) << 0;
        // Decrypts to a single character, which is too short to hold an address and a separator.
        QTest::newRow("password, one byte of payload")
            << QStringLiteral("pw") << cabinetFrameContent("pw", 1, 0, "0") << 0;
        // The address is right, but without the semicolon the text cannot be split and no reply is
        // taken from it.
        QTest::newRow("password, no separator")
            << QStringLiteral("pw") << cabinetFrameContent("pw", 9, 9, "0030 TEMP: 5") << 0;
        // Where char is signed, 0xFF is a negative number; this row fails if the counter is
        // assembled without treating its bytes as unsigned.
        QTest::newRow("password, counter high byte set")
            << QStringLiteral("pw") << cabinetFrameContent("pw", 0xFF, 0xFF, "0030;TEMP: 5") << 1;
    }
    void encodedPayloadEdgeCases()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, data);
        QFETCH(int, temperatures);
        LoRaStationSync sync(m_provider, m_log.get(), QStringLiteral("North"), QStringLiteral("0030"), password);
        QSignalSpy temperature(&sync, &AbstractStationSync::temperatureReceived);
        emit m_provider->receivedEncoded(data);
        QCOMPARE(temperature.size(), temperatures);
    }

    // The whole way: command out through the modem, the cabinet's frame back into the
    // reply parsers.
    void exchangeOverThePtyModem()
    {
        // The fake modem works on the peer end and the provider opens the device end. Both are
        // declared before the provider, so they outlive it when the locals are destroyed in
        // reverse order.
        TestSupport::PtyPair pty;
        QVERIFY(pty.isReady());
        TestSupport::FakeLoRaModem modem(pty.peerPath());
        auto provider = std::make_shared<LoRaSMSProvider>(50, fastLoRaRadio(), pty.devicePath());
        LoRaStationSync plain(provider, m_log.get(), QStringLiteral("North"), QStringLiteral("0030"), QString());
        LoRaStationSync secret(provider, m_log.get(), QStringLiteral("South"), QStringLiteral("0040"),
                               QStringLiteral("secret"));
        QSignalSpy plainTemperature(&plain, &AbstractStationSync::temperatureReceived);
        QSignalSpy secretTemperature(&secret, &AbstractStationSync::temperatureReceived);
        // The modem is brought up while the event loop runs, so the test waits for the provider to
        // be available before it sends anything.
        QTRY_VERIFY_WITH_TIMEOUT(provider->isAvailable(), 15000);

        // Has to be queued before the request, because the fake hands these frames out when the
        // next transmission arrives.
        modem.queueFramesForNextTx({ "RX[0030;TEMP: 21] RSSI=-80 SNR=4" });
        plain.requestConfig();
        QTRY_COMPARE_WITH_TIMEOUT(plainTemperature.size(), 1, 15000);
        QCOMPARE(plainTemperature.at(0).at(0).toInt(), 21);
        // On the air a command is the address, a semicolon and the text. value(0) yields an empty
        // array if nothing was sent.
        QCOMPARE(modem.transmitted().value(0), QByteArray("0030;GETCONFIG1"));
        QCOMPARE(plain.messageState(), AbstractStationSync::MessageReceived);

        // An alarm the cabinet sends on its own, encrypted under its password.
        modem.write(QByteArrayLiteral("RX[") + cabinetFrameContent("secret", 0x10, 0x00, "0040;TEMP: 55") + "]\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(secretTemperature.size(), 1, 15000);
        QCOMPARE(secretTemperature.at(0).at(0).toInt(), 55);
        // The two stations share one provider, so the alarm for 0040 passes the plain station too;
        // its count has to stay at 1.
        QCOMPARE(plainTemperature.size(), 1);
        QVERIFY(hasEntry(takeLog(), QString::fromUtf8("Получено сообщение \"TEMP: 55\"")));
    }
};

QTEST_MAIN(TestLoRaStationSync)
#include "tst_lorastationsync.moc"
