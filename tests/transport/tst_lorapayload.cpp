/*
 * Pins down how a received LoRa line becomes a sender and a message: parseRxLine() takes the
 * content out of "RX[...]", decryptFrame() makes it readable, and splitLoRaPayload() cuts it at
 * the separator. Each step works on raw bytes, since encrypted content need not be valid text.
 */
#include <QtTest>

#include "FakeLoRaModem.h"
#include "transport/LoRaPayload.h"

class TestLoRaPayload : public QObject
{
    Q_OBJECT

private slots:
    void parseRxLine_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("frame") << QByteArray("RX[abc;def]") << QByteArray("abc;def");
        // The content ends at the last closing bracket, so a bracket inside the message survives.
        QTest::newRow("bracket inside") << QByteArray("RX[a]b]") << QByteArray("a]b");
        QTest::newRow("no closing bracket") << QByteArray("RX[abc") << QByteArray("abc");
        QTest::newRow("signal after frame") << QByteArray("RX[0031;OK] RSSI=-87 SNR=-5\r\n") << QByteArray("0031;OK");
        // The prefix must match exactly and at the very start. A refused line gives the same empty
        // result as an empty frame, so callers cannot tell the two apart.
        QTest::newRow("lower case") << QByteArray("rx[abc]") << QByteArray();
        QTest::newRow("leading space") << QByteArray(" RX[abc]") << QByteArray();
        QTest::newRow("empty frame") << QByteArray("RX[]") << QByteArray();
        // Encrypted contents are arbitrary bytes and must come through unchanged.
        QTest::newRow("binary") << QByteArray("RX[\x12\xff\x00\xc3(]", 9) << QByteArray("\x12\xff\x00\xc3(", 5);
        // Follows from cutting at the last bracket: the line is not split into its two frames.
        QTest::newRow("two frames in one read") << QByteArray("RX[0031;A]RX[0031;B]") << QByteArray("0031;A]RX[0031;B");
    }
    void parseRxLine()
    {
        QFETCH(QByteArray, received);
        QFETCH(QByteArray, content);
        // The test slot has the same name and hides the free function, hence the leading colons.
        QCOMPARE(::parseRxLine(received), content);
    }

    void splitLoRaPayload_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("sender");
        QTest::addColumn<QByteArray>("message");
        // Only the first separator divides; later ones belong to the message.
        QTest::newRow("further separators stay") << QByteArray("0030;OK;1") << QByteArray("0030") << QByteArray("OK;1");
        QTest::newRow("no separator") << QByteArray("0030") << QByteArray("0030") << QByteArray();
        QTest::newRow("empty sender") << QByteArray(";x") << QByteArray() << QByteArray("x");
        QTest::newRow("nothing trimmed") << QByteArray(" 0030 ; OK \n") << QByteArray(" 0030 ") << QByteArray(" OK \n");
        QTest::newRow("utf8 text") << QString::fromUtf8("0030;Ошибка").toUtf8() << QByteArray("0030")
                                   << QString::fromUtf8("Ошибка").toUtf8();
    }
    void splitLoRaPayload()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, sender);
        QFETCH(QByteArray, message);
        const auto [gotSender, gotMessage] = ::splitLoRaPayload(payload);
        QCOMPARE(gotSender, sender);
        QCOMPARE(gotMessage, message);
    }

    void frameDecryption()
    {
        // With a password, contents of two bytes or less are read as plain text.
        QCOMPARE(decryptFrame("ab", "pw"), QByteArray("ab"));
        // Without a password the content passes through unchanged.
        QCOMPARE(decryptFrame("0030;OK", QByteArray()), QByteArray("0030;OK"));
        // The 19 bytes of text need more than one 16-byte cipher block, so the step to the second
        // block is covered as well.
        const QByteArray content = TestSupport::cabinetFrameContent("pw", 0x01, 0x00, "0031;a reply of 17b");
        QCOMPARE(decryptFrame(content, "pw"), QByteArray("0031;a reply of 17b"));
    }
};

QTEST_GUILESS_MAIN(TestLoRaPayload)
#include "tst_lorapayload.moc"
