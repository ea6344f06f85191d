#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "FakeLoRaModem.h"
#include "LoRaReadTrace.h"
#include "ProviderRecorder.h"
#include "PtyPair.h"
#include "core/LoRaRadioConfig.h"
#include "transport/LoRaMessageExchange.h"
#include "transport/LoRaSMSProvider.h"
#include "transport/PayloadCipher.h"

using TestSupport::cabinetFrameContent;
using TestSupport::FakeLoRaModem;
using TestSupport::fastLoRaRadio;
using TestSupport::LoRaReadTrace;
using TestSupport::ProviderRecorder;
using TestSupport::PtyPair;

namespace {

// How long a test waits for the worker: generous, since a busy machine slows it; a passing
// test never waits this long.
constexpr int longWait = 15000;

// The fake modem answers at once and in one piece: a short listen finds its pace. An idle
// turn ends soon, so a frame that comes unasked, and a liveness check, need not wait a second.
// The margin for answers stays the product's, so that a slow machine never loses a reply.
LoRaTimings quickTimings()
{
    LoRaTimings timings;
    timings.paceWindowMs = 50;
    timings.idleListenMs = 50;
    return timings;
}

// For the tests that wait for replies that never come; still long enough for an announcement
// the modem sends at once to arrive on a busy machine.
LoRaTimings quickExpiry()
{
    LoRaTimings timings = quickTimings();
    timings.answerMarginMs = 700;
    return timings;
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
    std::unique_ptr<LoRaReadTrace> m_readTrace;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<FakeLoRaModem> m_modem;
    std::unique_ptr<LoRaSMSProvider> m_provider;
    std::unique_ptr<ProviderRecorder> m_recorder;

    // A fresh modem and provider for the calling test alone.
    bool start(const LoRaTimings &timings = quickTimings())
    {
        m_pty = std::make_unique<PtyPair>();
        if (!m_pty->isReady())
            return false;
        m_modem = std::make_unique<FakeLoRaModem>(m_pty->peerPath());
        if (!m_modem->isOpen())
            return false;
        m_modem->paceFramesBy(m_readTrace.get());
        m_provider = std::make_unique<LoRaSMSProvider>(50, fastLoRaRadio(), m_pty->devicePath(), timings);
        // No liveness check reads a frame a test writes, unless the test asks for checks.
        m_provider->setLivenessCheckIntervalMs(600000);
        m_recorder = std::make_unique<ProviderRecorder>(m_provider.get());
        return true;
    }

    // Waits until the worker serves: the radio is configured and a first exchange is done,
    // so a frame written now reaches the idle reader.
    void waitUntilServing()
    {
        m_modem->queueFramesForNextTx({ "RX[0030;OK]" });
        m_provider->send("0030", QByteArray(), "GETSTATUS");
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->replies.size(), 1, longWait);
    }

    // Waits until the worker has ended every exchange so far: it checks that an idle modem
    // still answers only between exchanges, so a check after the last transmission proves
    // it. What the worker reported before that is delivered too.
    void waitForIdleCheck()
    {
        m_provider->setLivenessCheckIntervalMs(0);
        QTRY_VERIFY_WITH_TIMEOUT(checkedSinceLastTx(), longWait);
        QCoreApplication::processEvents();
    }
    bool checkedSinceLastTx() const
    {
        const QList<QByteArray> commands = m_modem->commands();
        const auto lastTx = std::find_if(commands.crbegin(), commands.crend(),
                                         [](const QByteArray &command) { return command.startsWith("TX["); });
        return std::find(commands.crbegin(), lastTx, QByteArray("GETRF")) != lastTx;
    }

    // Queues one message and waits until the modem has seen its "TX[…]".
    void sendAndWaitForTx(const QByteArray &phone, const QByteArray &password, const QByteArray &command)
    {
        const int before = int(m_modem->transmitted().size());
        m_provider->send(phone, password, command);
        QTRY_VERIFY_WITH_TIMEOUT(m_modem->transmitted().size() > before, longWait);
    }

private slots:
    void initTestCase() { m_readTrace = std::make_unique<LoRaReadTrace>(); }
    void cleanupTestCase() { m_readTrace.reset(); }

    void cleanup()
    {
        m_recorder.reset();
        m_provider.reset();
        m_modem.reset();
        m_pty.reset();
    }

    void connectsAndConfiguresRadio()
    {
        QVERIFY(start());
        QCOMPARE(m_provider->modemType(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->availableChanges, 1, longWait);
        QVERIFY(m_provider->isAvailable());
        // Probe, pace measurement, radio settings, read-back.
        QTRY_VERIFY_WITH_TIMEOUT(m_modem->commands().size() >= 4, longWait);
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
        QVERIFY(start());

        m_modem->queueFramesForNextTx({ frame });
        sendAndWaitForTx(address, QByteArray(), "GETCONFIG1");
        QCOMPARE(m_modem->transmitted().last(), QByteArray("0030;GETCONFIG1"));

        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->received.size(), 1, longWait);
        QCOMPARE(m_recorder->sent.size(), 1);
        QCOMPARE(m_recorder->received.at(0).phone, sender);
        QCOMPARE(m_recorder->received.at(0).text.toUtf8(), reply);
        QCOMPARE(m_recorder->replies.size(), 1);
        waitForIdleCheck();
        const QStringList infoTexts = ProviderRecorder::texts(m_recorder->infos);
        QVERIFY(infoTexts.first().startsWith(QString::fromUtf8("Отправка сообщения \"GETCONFIG1\" \nОжидаемое время передачи: ")));
        QVERIFY(infoTexts.first().endsWith(QString::fromUtf8("Ожидаемое время приема: 100 мс")));
        if (signalLine.isEmpty())
            QCOMPARE(infoTexts.size(), 1);
        else
            QCOMPARE(infoTexts.last(), signalLine);
        // The answered message leaves the queue.
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->queue().empty(), longWait);
    }

    void maskedCommandInLogs()
    {
        QVERIFY(start());
        m_modem->queueFramesForNextTx({ "RX[0030;PWD OK]" });
        m_provider->send("0030", QByteArray(), "SETSMSPWD n3w", 1, QStringLiteral("SETSMSPWD ***"));
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->received.size(), 1, longWait);
        // The wire gets the real text; every log line the masked one.
        QCOMPARE(m_modem->transmitted().last(), QByteArray("0030;SETSMSPWD n3w"));
        QVERIFY(ProviderRecorder::texts(m_recorder->infos).first().startsWith(
            QString::fromUtf8("Отправка сообщения \"SETSMSPWD ***\"")));
        for (const ProviderRecorder::Line &line : std::as_const(m_recorder->infos))
            QVERIFY2(!line.text.contains(QStringLiteral("n3w")), qPrintable(line.text));
    }

    void encryptedExchange()
    {
        QVERIFY(start());
        const QByteArray password("secret");
        const QByteArray encrypted = cabinetFrameContent(password, 0x34, 0x12, "0030;STATUS ON");
        QVERIFY(encrypted.size() == 2 + 14);
        m_modem->queueFramesForNextTx({ QByteArrayLiteral("RX[") + encrypted + "] RSSI=-90 SNR=2" });
        sendAndWaitForTx("0030", password, "GETSTATUS");
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->received.size(), 1, longWait);
        QCOMPARE(m_recorder->received.at(0).phone, QByteArray("0030"));
        QCOMPARE(m_recorder->received.at(0).text, QStringLiteral("STATUS ON"));

        // The outgoing payload is encrypted under the password with a counter that
        // runs on from message to message and is never sent.
        // A plain frame would be decrypted too and come out as garbage.
        const QByteArray encryptedOk = cabinetFrameContent(password, 0x00, 0x01, "0030;OK");
        m_modem->queueFramesForNextTx({ QByteArrayLiteral("RX[") + encryptedOk + "]" });
        sendAndWaitForTx("0030", password, "GETCONFIG1");
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->received.size(), 2, longWait);
        QCOMPARE(m_recorder->received.at(1).text, QStringLiteral("OK"));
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
        QVERIFY(start());
        waitUntilServing();
        // Bytes that are not UTF-8 must survive up to the decryption.
        const QByteArray content = cabinetFrameContent("secret", 0xFE, 0x01, "0030;ALARM DOOR");
        m_modem->write(QByteArrayLiteral("RX[") + content + "]\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(!m_recorder->encoded.isEmpty(), longWait);
        QCOMPARE(m_recorder->encoded.last().toHex(), content.toHex());
        QCOMPARE(transformPayload(content.mid(2), "secret", 0x01FE), QByteArray("0030;ALARM DOOR"));
    }

    void announcedParts()
    {
        QVERIFY(start());
        m_modem->queueFramesForNextTx({ "RX[0031;REPL N=2]", "RX[0031;PART ONE]", "RX[0031;PART TWO]" });
        sendAndWaitForTx("0031", QByteArray(), "GETSCHED");
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->replies.size(), 1, longWait);
        QCOMPARE(m_recorder->parts.size(), 1);
        QCOMPARE(m_recorder->parts.at(0).data, QByteArray("PART ONE"));
        QCOMPARE(m_recorder->replies.at(0).data, QByteArray("PART TWO"));
        QCOMPARE(m_recorder->received.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->queue().empty(), longWait);
    }

    void missingReplies()
    {
        QVERIFY(start(quickExpiry()));
        m_modem->queueFramesForNextTx({ "RX[0031;REPL N=2]" });
        sendAndWaitForTx("0031", QByteArray(), "GETSCHED");
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->errors.size(), 2, longWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->timeouts.size(), 1, longWait);
        QCOMPARE(m_recorder->partTimeouts, 1);
        QCOMPARE(ProviderRecorder::texts(m_recorder->errors),
                 QStringList({ QString::fromUtf8("Не получилось дождаться ответа (2/3) на сообщение 'GETSCHED'"),
                               QString::fromUtf8("Не получилось дождаться ответа (3/3) на сообщение 'GETSCHED'") }));

        m_recorder->errors.clear();
        m_modem->queueFramesForNextTx({});
        sendAndWaitForTx("0031", QByteArray(), "GETSTATUS");
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->errors.size(), 1, longWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->timeouts.size(), 2, longWait);
        QCOMPARE(ProviderRecorder::texts(m_recorder->errors),
                 QStringList({ QString::fromUtf8("Не получилось дождаться ответа на сообщение 'GETSTATUS'") }));
    }

    void hostileAnnouncementIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("announcement");
        QTest::newRow("a million from another radio") << QByteArray("RX[0099;REPL N=1000000]");
        QTest::newRow("two from another radio") << QByteArray("RX[0099;REPL N=2]");
        QTest::newRow("INT_MAX from the station") << QByteArray("RX[0031;REPL N=2147483647]");
        QTest::newRow("beyond int from the station") << QByteArray("RX[0031;REPL N=99999999999]");
        QTest::newRow("a hundred from the station") << QByteArray("RX[0031;REPL N=100]");
    }
    // A foreign radio (or a damaged frame) announcing replies during a reply window neither
    // freezes the queue nor overflows the count: it is logged and read past.
    void hostileAnnouncementIsIgnored()
    {
        QFETCH(QByteArray, announcement);
        QVERIFY(start());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ignoring a reply announcement from")));
        m_modem->queueFramesForNextTx({ announcement, "RX[0031;STATUS OK]" });
        m_modem->queueFramesForNextTx({ "RX[0032;TIME 12:00]" });
        m_provider->send("0031", QByteArray(), "GETSTATUS");
        m_provider->send("0032", QByteArray(), "GETTIME");
        // The next station's message follows at the usual pace, not after an expiry.
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->replies.size(), 2, longWait);
        QCOMPARE(m_recorder->replies.at(0).phone, QByteArray("0031"));
        QCOMPARE(m_recorder->replies.at(0).data, QByteArray("STATUS OK"));
        QCOMPARE(m_recorder->replies.at(1).data, QByteArray("TIME 12:00"));
        QCOMPARE(m_modem->transmitted(), QList<QByteArray>({ "0031;GETSTATUS", "0032;GETTIME" }));
        QCOMPARE(m_recorder->parts.size(), 0);
        QCOMPARE(m_recorder->messageTimeouts + m_recorder->partTimeouts, 0);
        QCOMPARE(m_recorder->errors.size(), 0);
    }

    // More than one radio frame holds: it fails once and for good, and the modem stays in use.
    void messageBeyondOneFrameFailsOnce()
    {
        QVERIFY(start());
        const QByteArray command(300, 'X');
        m_modem->queueFramesForNextTx({ "RX[0031;OK]" });
        m_provider->send("0031", QByteArray(), command);
        m_provider->send("0031", QByteArray(), "GETSTATUS");
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->replies.size(), 1, longWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_provider->queue().empty(), longWait);
        QCOMPARE(ProviderRecorder::texts(m_recorder->errors),
                 QStringList(QString::fromUtf8("Отправка сообщения '%1' не удалась, сообщение длиннее 255 байт")
                                 .arg(QString::fromLatin1(command))));
        QCOMPARE(m_recorder->timeouts.size(), 1);
        QCOMPARE(m_modem->transmitted(), QList<QByteArray>({ "0031;GETSTATUS" }));
        QCOMPARE(m_recorder->availableChanges, 1);
    }

    void refusedMessageIsSentAgainAfterReconnect()
    {
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->availableChanges, 1, longWait);
        // The modem refuses the first transmission only; the second one gets its reply.
        m_modem->answerNextTx("READ");
        m_modem->queueFramesForNextTx({});
        m_modem->queueFramesForNextTx({ "RX[0030;TIME 12:00]" });
        m_provider->send("0030", QByteArray(), "GETTIME");
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->errors.size(), 1, longWait);
        QCOMPARE(m_recorder->errors.at(0).text,
                 QString::fromUtf8("Отправка сообщения 'GETTIME' не удалась, нет подтверждения отправки"));
        // The refusal ends the run (the modem is lost), a new run finds the modem again
        // and the message goes out once more.
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->received.size(), 1, longWait);
        QCOMPARE(m_recorder->received.at(0).text, QStringLiteral("TIME 12:00"));
        QCOMPARE(m_modem->transmitted(), QList<QByteArray>({ "0030;GETTIME", "0030;GETTIME" }));
        QCOMPARE(m_recorder->availableChanges, 3);
        QVERIFY(m_provider->isAvailable());
    }

    void announcementOfNoneEndsExchange()
    {
        QVERIFY(start());
        m_modem->queueFramesForNextTx({ "RX[0031;REPL N=0]" });
        sendAndWaitForTx("0031", QByteArray(), "RESET");
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->sent.size(), 1, longWait);
        // No reply slot is awaited: the exchange ends with neither a reply nor a time-out.
        waitForIdleCheck();
        QCOMPARE(m_recorder->replies.size(), 0);
        QCOMPARE(m_recorder->messageTimeouts, 0);
        QCOMPARE(m_recorder->errors.size(), 0);
    }

    void silentModemIsLostAndFoundAgain()
    {
        QVERIFY(start());
        m_provider->setLivenessCheckIntervalMs(100);
        m_provider->setPortSearchIntervalMs(50);
        // Silent only once configured, so that it is the liveness check that misses the modem.
        waitUntilServing();
        QTest::ignoreMessage(QtWarningMsg, "LoRa modem disconnected");
        m_modem->setSilent(true);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->availableChanges, 2, longWait);
        QVERIFY(!m_provider->isAvailable());
        // Searched again: the probes keep coming.
        m_modem->clearCommands();
        QTRY_VERIFY_WITH_TIMEOUT(m_modem->commands().size() >= 2, longWait);
        m_modem->setSilent(false);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->availableChanges, 3, longWait);
        QVERIFY(m_provider->isAvailable());
    }

    void stopEndsWorker()
    {
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->availableChanges, 1, longWait);
        m_provider->stop();
        QCOMPARE(m_recorder->stops, 1);
        // The run ends and is not started again.
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->availableChanges, 2, longWait);
        QVERIFY(!m_provider->isAvailable());
        // What the run wrote before it ended may still be on its way into the record.
        QTRY_VERIFY_WITH_TIMEOUT(m_modem->hasRecordedAll(), longWait);
        const int commands = int(m_modem->commands().size());
        m_provider.reset();
        QCOMPARE(int(m_modem->commands().size()), commands);
        QCOMPARE(m_recorder->stops, 1);
    }

    void destructionStopsWorker()
    {
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->availableChanges, 1, longWait);
        m_provider.reset();
        QCOMPARE(m_recorder->stops, 1);
    }

    void destructionDuringReplyWait()
    {
        QVERIFY(start());
        m_provider->send("0030", QByteArray(), "GETSTATUS"); // the cabinet never answers
        QTRY_COMPARE_WITH_TIMEOUT(m_modem->transmitted().size(), 1, longWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->sent.size(), 1, longWait);
        m_provider.reset();
        // Nothing is reported about the message whose reply nobody waits for any more.
        QCoreApplication::processEvents();
        QCOMPARE(m_recorder->messageTimeouts, 0);
        QCOMPARE(m_recorder->errors.size(), 0);
    }

    void pausingMisconfiguredModem()
    {
        PtyPair pty;
        QVERIFY(pty.isReady());
        FakeLoRaModem modem(pty.peerPath());
        // The pause is measured from the moment the reader has taken the answer's first half, so
        // a reader held up by a loaded machine hears less of it: the pause is long enough that
        // it is still heard far above the burst gap, and the silence after the answer (the
        // rest of the listening window) is far longer than the pause, so counting it shows.
        modem.setGetRfPauseMs(400);
        // It keeps its own spreading factor: worth a warning, not a refusal.
        modem.setGetRfAnswer("GETRF FREQ=868000000;PWR=14;BW=9;SF=12;CR=1;PRL=8;MODE=N;ADDR=EMPTY;\r\n");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("other radio settings.*SF=12")));
        // The pace is listened to long enough to hear the modem's pause.
        LoRaTimings timings = quickTimings();
        timings.paceWindowMs = 1600;
        LoRaSMSProvider provider(50, fastLoRaRadio(), pty.devicePath(), timings);
        QTRY_VERIFY_WITH_TIMEOUT(provider.isAvailable(), longWait);
        static const QRegularExpression breakTime(QStringLiteral("break: (\\d+)ms"));
        QTRY_VERIFY_WITH_TIMEOUT(breakTime.match(provider.name()).captured(1).toInt() >= 100, longWait);
        QVERIFY(breakTime.match(provider.name()).captured(1).toInt() < 1000);
        // A message goes out only after the read-back (through the slow reader) and its warning.
        provider.send("0030", QByteArray(), "GETSTATUS");
        QTRY_COMPARE_WITH_TIMEOUT(modem.transmitted().size(), 1, longWait);
    }

    void noModemAtAll()
    {
        QTemporaryDir dir;
        LoRaSMSProvider provider(50, fastLoRaRadio(), dir.filePath(QStringLiteral("no-such-port")));
        ProviderRecorder recorder(&provider);
        QCOMPARE(provider.name(), QStringLiteral("LoRa (; break: 2ms)"));
        provider.stop();
        // The search ends without ever finding a modem.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.availableChanges, 1, longWait);
        QVERIFY(!provider.isAvailable());
        QCOMPARE(provider.name(), QStringLiteral("LoRa (; break: 2ms)"));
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
};

QTEST_GUILESS_MAIN(TestLoRaSMSProvider)
#include "tst_lorasmsprovider.moc"
