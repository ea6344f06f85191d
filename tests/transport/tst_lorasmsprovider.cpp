#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "FakeLoRaModem.h"
#include "PtyPair.h"
#include "core/LoRaRadioConfig.h"
#include "transport/PayloadCipher.h"
#include "transport/LoRaMessageExchange.h"
#include "transport/LoRaPayload.h"
#include "transport/LoRaSMSProvider.h"

using TestSupport::FakeLoRaModem;
using TestSupport::PtyPair;

namespace {

// A fast radio (500 kHz, SF 7): a missing reply costs about two seconds.
LoRaRadioConfig fastRadio()
{
    LoRaRadioConfig config;
    config.frequency = 868000000;
    config.power = 14;
    config.bandwidth = 9;
    config.spreadingFactor = 7;
    config.codingRate = 1;
    config.preambleLength = 8;
    return config;
}

// The cabinet's side of an encrypted reply, made by OpenSSL's command-line tool:
// two counter bytes (low first), then AES-128-CTR of the payload under the
// password (repeated to 16 bytes) with the IV of fourteen zeros and the counter bytes.
QByteArray opensslEncryptedContent(const QByteArray &password16, quint8 low, quint8 high, const QByteArray &plain)
{
    QByteArray iv(16, '\0');
    iv[14] = char(low);
    iv[15] = char(high);
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  { QStringLiteral("enc"), QStringLiteral("-aes-128-ctr"), QStringLiteral("-nosalt"),
                    QStringLiteral("-K"), QString::fromLatin1(password16.toHex()),
                    QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()) });
    openssl.waitForStarted();
    openssl.write(plain);
    openssl.closeWriteChannel();
    openssl.waitForFinished();
    return QByteArray(1, char(low)) + char(high) + openssl.readAllStandardOutput();
}

QStringList texts(const QSignalSpy &spy, int argument)
{
    QStringList result;
    for (const auto &call : spy)
        result << call.at(argument).toString();
    return result;
}

// Finds the 16-bit counter under which `encrypted` decrypts to `plain`.
int findCounter(const QByteArray &encrypted, const QByteArray &password, const QByteArray &plain)
{
    for (int counter = 0; counter <= 0xFFFF; ++counter) {
        if (transformPayload(encrypted, password, quint16(counter)) == plain)
            return counter;
    }
    return -1;
}

} // namespace

class TestLoRaSMSProvider : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<FakeLoRaModem> m_modem;
    std::unique_ptr<LoRaSMSProvider> m_provider;

    // Queues one message and waits until the modem has seen its "TX[…]".
    void sendAndWaitForTx(const QByteArray &phone, const QByteArray &password, const QByteArray &command)
    {
        const int before = int(m_modem->transmitted().size());
        m_provider->send(phone, password, command);
        QTRY_VERIFY_WITH_TIMEOUT(m_modem->transmitted().size() > before, 15000);
    }

private slots:
    void initTestCase()
    {
        m_pty = std::make_unique<PtyPair>();
        QVERIFY(m_pty->isReady());
        m_modem = std::make_unique<FakeLoRaModem>(m_pty->peerPath());
        QVERIFY(m_modem->isOpen());
        m_provider = std::make_unique<LoRaSMSProvider>(50, fastRadio(), m_pty->devicePath());
        QCOMPARE(m_provider->modemType(), 1);
    }

    void connectsAndConfiguresRadio()
    {
        QCOMPARE(m_provider->name(), QStringLiteral("LoRa (; break: 2ms)"));
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->isAvailable(), 10000);
        // Probe, pace measurement, radio settings, read-back.
        QTRY_VERIFY_WITH_TIMEOUT(m_modem->commands().size() >= 4, 10000);
        const QList<QByteArray> commands = m_modem->commands().mid(0, 4);
        QCOMPARE(commands.at(0), QByteArray("GETRF"));
        QCOMPARE(commands.at(1), QByteArray("GETRF"));
        QCOMPARE(commands.at(2), QByteArray("SETRF FREQ=868000000;PWR=14;BW=9;SF=7;CR=1;PRL=8;MODE=N;ADDR=EMPTY;\r\n"));
        QCOMPARE(commands.at(3), QByteArray("GETRF"));
        // The answer came in one piece: the fast reader stays in use.
        QCOMPARE(m_provider->name(), QStringLiteral("LoRa (%1; break: 2ms)").arg(m_pty->devicePath()));
    }

    void plainExchange_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("sender");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("signalLine");
        QTest::newRow("with signal quality") << QByteArray("0030") << QByteArray("RX[0031;OK] RSSI=-87 SNR=-5\r\n")
                                             << QByteArray("0031") << QByteArray("OK") << QStringLiteral("RSSI = -87, SNR = -5");
        QTest::newRow("address normalised, positive RSSI ignored")
            << QByteArray(" 00 30 ") << QByteArray("RX[0030;CONFIG1 A=1] RSSI=87 SNR=3") << QByteArray("0030")
            << QByteArray("CONFIG1 A=1") << QString();
    }
    void plainExchange()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, sender);
        QFETCH(QByteArray, reply);
        QFETCH(QString, signalLine);
        QSignalSpy sent(m_provider.get(), &AbstractSMSProvider::sent);
        QSignalSpy received(m_provider.get(), &AbstractSMSProvider::received);
        QSignalSpy info(m_provider.get(), &AbstractSMSProvider::logInfo);
        QSignalSpy replies(m_provider.get(), &AbstractSMSProvider::messageReplyReceived);

        m_modem->queueFramesForNextTx({ frame });
        sendAndWaitForTx(address, QByteArray(), "GETCONFIG1");
        QCOMPARE(m_modem->transmitted().last(), QByteArray("0030;GETCONFIG1"));

        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 15000);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), sender);
        QCOMPARE(received.at(0).at(1).toByteArray(), reply);
        QCOMPARE(replies.size(), 1);
        const QStringList infoTexts = texts(info, 1);
        QVERIFY(infoTexts.first().startsWith(QString::fromUtf8("Отправка сообщения \"GETCONFIG1\" \nОжидаемое время передачи: ")));
        QVERIFY(infoTexts.first().endsWith(QString::fromUtf8("Ожидаемое время приема: 100 мс")));
        if (signalLine.isEmpty())
            QCOMPARE(infoTexts.size(), 1);
        else
            QCOMPARE(infoTexts.last(), signalLine);
        // The answered message leaves the queue.
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->queue().empty(), 15000);
    }

    void encryptedExchange()
    {
        const QByteArray password("secret");
        QSignalSpy received(m_provider.get(), &AbstractSMSProvider::received);
        const QByteArray encrypted = opensslEncryptedContent("secretsecretsecr", 0x34, 0x12, "0030;STATUS ON");
        QVERIFY(encrypted.size() == 2 + 14);
        m_modem->queueFramesForNextTx({ QByteArrayLiteral("RX[") + encrypted + "] RSSI=-90 SNR=2" });
        sendAndWaitForTx("0030", password, "GETSTATUS");
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 15000);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("0030"));
        QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("STATUS ON"));

        // The outgoing payload is encrypted under the password with a counter that
        // runs on from message to message and is never sent.
        // A plain frame would be decrypted too and come out as garbage.
        const QByteArray encryptedOk = opensslEncryptedContent("secretsecretsecr", 0x00, 0x01, "0030;OK");
        m_modem->queueFramesForNextTx({ QByteArrayLiteral("RX[") + encryptedOk + "]" });
        sendAndWaitForTx("0030", password, "GETCONFIG1");
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 15000);
        QCOMPARE(received.at(1).at(1).toByteArray(), QByteArray("OK"));
        const QList<QByteArray> tx = m_modem->transmitted();
        const QByteArray first = tx.at(tx.size() - 2);
        const QByteArray second = tx.last();
        QCOMPARE(first.size(), QByteArray("0030;GETSTATUS").size());
        const int firstCounter = findCounter(first, password, "0030;GETSTATUS");
        QVERIFY(firstCounter >= 0);
        // One 16-byte block used: the block counter's last byte (the message
        // counter's high byte) moves on by one.
        quint8 low = quint8(firstCounter & 0xFF), high = quint8(firstCounter >> 8);
        if (++high == 0)
            ++low;
        PayloadCipher::CounterBlock next {};
        next[14] = low;
        next[15] = high;
        PayloadCipher expected(password, next);
        QCOMPARE(second.toHex(), expected.transform("0030;GETCONFIG1").toHex());
    }

    void unsolicitedFrameStaysBytes()
    {
        QSignalSpy encoded(m_provider.get(), &AbstractSMSProvider::receivedEncoded);
        // Bytes that are not UTF-8 must survive up to the decryption.
        const QByteArray content = opensslEncryptedContent("secretsecretsecr", 0xFE, 0x01, "0030;ALARM DOOR");
        m_modem->write(QByteArrayLiteral("RX[") + content + "]\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(!encoded.isEmpty(), 15000);
        QCOMPARE(encoded.last().at(0).toByteArray().toHex(), content.toHex());
        QCOMPARE(transformPayload(content.mid(2), "secret", 0x01FE), QByteArray("0030;ALARM DOOR"));
    }

    void announcedParts()
    {
        QSignalSpy parts(m_provider.get(), &AbstractSMSProvider::messagePartReceived);
        QSignalSpy replies(m_provider.get(), &AbstractSMSProvider::messageReplyReceived);
        QSignalSpy received(m_provider.get(), &AbstractSMSProvider::received);
        m_modem->queueFramesForNextTx({ "RX[0031;REPL N=2]", "RX[0031;PART ONE]", "RX[0031;PART TWO]" });
        sendAndWaitForTx("0031", QByteArray(), "GETSCHED");
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, 15000);
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.at(0).at(2).toByteArray(), QByteArray("PART ONE"));
        QCOMPARE(replies.at(0).at(2).toByteArray(), QByteArray("PART TWO"));
        QCOMPARE(received.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->queue().empty(), 15000);
    }

    void missingReplies()
    {
        QSignalSpy errors(m_provider.get(), &AbstractSMSProvider::logError);
        QSignalSpy partTimeouts(m_provider.get(), &AbstractSMSProvider::messagePartTimeout);
        QSignalSpy timeouts(m_provider.get(), &AbstractSMSProvider::timeout);
        m_modem->queueFramesForNextTx({ "RX[0031;REPL N=2]" });
        sendAndWaitForTx("0031", QByteArray(), "GETSCHED");
        QTRY_COMPARE_WITH_TIMEOUT(timeouts.size(), 1, 10000);
        QCOMPARE(partTimeouts.size(), 1);
        QCOMPARE(texts(errors, 1),
                 QStringList({ QString::fromUtf8("Не получилось дождаться ответа (2/3) на сообщение 'GETSCHED'"),
                               QString::fromUtf8("Не получилось дождаться ответа (3/3) на сообщение 'GETSCHED'") }));

        errors.clear();
        m_modem->queueFramesForNextTx({});
        sendAndWaitForTx("0031", QByteArray(), "GETSTATUS");
        QTRY_COMPARE_WITH_TIMEOUT(timeouts.size(), 2, 10000);
        QCOMPARE(texts(errors, 1), QStringList({ QString::fromUtf8("Не получилось дождаться ответа на сообщение 'GETSTATUS'") }));
    }

    void refusedMessageIsSentAgainAfterReconnect()
    {
        QSignalSpy errors(m_provider.get(), &AbstractSMSProvider::logError);
        QSignalSpy received(m_provider.get(), &AbstractSMSProvider::received);
        m_modem->setTxAnswer("READ");
        const int txBefore = int(m_modem->transmitted().size());
        m_provider->send("0030", QByteArray(), "GETTIME");
        QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 15000);
        QCOMPARE(errors.at(0).at(1).toString(),
                 QString::fromUtf8("Отправка сообщения 'GETTIME' не удалась, нет подтверждения отправки"));
        // The refusal ends the run: the modem is searched again and the message goes
        // out once more.
        QTRY_VERIFY_WITH_TIMEOUT(!m_provider->isAvailable(), 15000);
        m_modem->setTxAnswer("READY");
        m_modem->queueFramesForNextTx({ "RX[0030;TIME 12:00]" });
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 20000);
        QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("TIME 12:00"));
        QCOMPARE(m_modem->transmitted().size(), txBefore + 2);
    }

    void announcementOfNoneEndsExchange()
    {
        QSignalSpy replies(m_provider.get(), &AbstractSMSProvider::messageReplyReceived);
        QSignalSpy timeouts(m_provider.get(), &AbstractSMSProvider::messageTimeout);
        QSignalSpy sent(m_provider.get(), &AbstractSMSProvider::sent);
        m_modem->queueFramesForNextTx({ "RX[0031;REPL N=0]" });
        sendAndWaitForTx("0031", QByteArray(), "RESET");
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 15000);
        // No reply slot is awaited: well within one reply wait nothing more happens.
        QTest::qWait(1000);
        QCOMPARE(replies.size(), 0);
        QCOMPARE(timeouts.size(), 0);
    }

    void silentModemIsLostAndFoundAgain()
    {
        m_provider->setLivenessCheckIntervalMs(1500);
        m_provider->setPortSearchIntervalMs(200);
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->isAvailable(), 10000);
        QSignalSpy availability(m_provider.get(), &AbstractSMSProvider::availableChanged);
        QTest::ignoreMessage(QtWarningMsg, "LoRa modem disconnected");
        m_modem->setSilent(true);
        QTRY_VERIFY_WITH_TIMEOUT(!m_provider->isAvailable(), 15000);
        QVERIFY(!availability.isEmpty());
        // Searched again: the probes keep coming.
        m_modem->clearCommands();
        QTRY_VERIFY_WITH_TIMEOUT(m_modem->commands().size() >= 2, 15000);
        m_modem->setSilent(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->isAvailable(), 10000);
    }

    void stopEndsWorkerPromptly()
    {
        QSignalSpy stopped(m_provider.get(), &AbstractSMSProvider::stopped);
        QElapsedTimer timer;
        timer.start();
        m_provider.reset();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(stopped.size(), 1);
    }

    void destructionDuringReplyWait()
    {
        PtyPair pty;
        QVERIFY(pty.isReady());
        FakeLoRaModem modem(pty.peerPath());
        auto provider = std::make_unique<LoRaSMSProvider>(50, fastRadio(), pty.devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(provider->isAvailable(), 10000);
        QSignalSpy timeouts(provider.get(), &AbstractSMSProvider::messageTimeout);
        provider->send("0030", QByteArray(), "GETSTATUS"); // the cabinet never answers
        QTRY_COMPARE_WITH_TIMEOUT(modem.transmitted().size(), 1, 15000);
        QTest::qWait(300);
        QElapsedTimer timer;
        timer.start();
        provider.reset();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(timeouts.size(), 0);
    }

    void pausingMisconfiguredModem()
    {
        PtyPair pty;
        QVERIFY(pty.isReady());
        FakeLoRaModem modem(pty.peerPath());
        modem.setGetRfPauseMs(100);
        // It keeps its own spreading factor: worth a warning, not a refusal.
        modem.setGetRfAnswer("GETRF FREQ=868000000;PWR=14;BW=9;SF=12;CR=1;PRL=8;MODE=N;ADDR=EMPTY;\r\n");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("other radio settings.*SF=12")));
        LoRaSMSProvider provider(50, fastRadio(), pty.devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(provider.isAvailable(), 10000);
        static const QRegularExpression breakTime(QStringLiteral("break: (\\d+)ms"));
        QTRY_VERIFY_WITH_TIMEOUT(breakTime.match(provider.name()).captured(1).toInt() >= 50, 10000);
        QVERIFY(breakTime.match(provider.name()).captured(1).toInt() < 500);
        QTRY_VERIFY_WITH_TIMEOUT(modem.commands().size() >= 4, 15000);
        QTest::qWait(1700); // the read-back through the slow reader
    }

    void noModemAtAll()
    {
        QTemporaryDir dir;
        QElapsedTimer sinceDestruction;
        {
            LoRaSMSProvider provider(50, fastRadio(), dir.filePath(QStringLiteral("no-such-port")));
            QTest::qWait(300);
            QVERIFY(!provider.isAvailable());
            QCOMPARE(provider.name(), QStringLiteral("LoRa (; break: 2ms)"));
            sinceDestruction.start();
        }
        // Destruction cuts the 5000 ms search wait short.
        QVERIFY(sinceDestruction.elapsed() < 1000);
    }

    void signalQuality_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("rssi");
        QTest::addColumn<int>("snr");
        QTest::newRow("both") << QStringLiteral("RX[a;b] RSSI=-87 SNR=-5") << -87 << -5;
        QTest::newRow("separators") << QStringLiteral("RX[a;b]\r\nRSSI=-101, SNR=7\r\n") << -101 << 7;
        QTest::newRow("positive RSSI") << QStringLiteral("RX[a;b] RSSI=87 SNR=-5") << 0 << 0;
        QTest::newRow("none") << QStringLiteral("RX[a;b]") << 0 << 0;
        QTest::newRow("too long") << QStringLiteral("RSSI=-99999999999 SNR=3") << 0 << 3;
    }
    void signalQuality()
    {
        QFETCH(QString, answer);
        QFETCH(int, rssi);
        QFETCH(int, snr);
        const auto [gotRssi, gotSnr] = LoRaMessageExchange::parseRssiSnr(answer);
        QCOMPARE(gotRssi, rssi);
        QCOMPARE(gotSnr, snr);
    }

    void replyDecryption()
    {
        // With a password, contents of two bytes or less are read as plain text.
        QCOMPARE(decryptFrame("ab", "pw"), QByteArray("ab"));
        QCOMPARE(decryptFrame("0030;OK", QByteArray()), QByteArray("0030;OK"));
        const QByteArray content = opensslEncryptedContent("pwpwpwpwpwpwpwpw", 0x01, 0x00, "0031;a reply of 17b");
        QCOMPARE(decryptFrame(content, "pw"), QByteArray("0031;a reply of 17b"));
    }
};

QTEST_GUILESS_MAIN(TestLoRaSMSProvider)
#include "tst_lorasmsprovider.moc"
