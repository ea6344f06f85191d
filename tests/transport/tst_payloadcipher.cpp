/*
 * Compares normalizeKey(), transformPayload() and PayloadCipher with independent results: the
 * openssl tool, a published test vector and a keystream applied by hand. ivFor() and opensslCtr()
 * rebuild the initial counter block and the expected bytes, and sampleData() supplies repeatable
 * input. The 16-bit counter is stored low byte first, in bytes 14 and 15 of the block, yet the
 * block counts up as one big-endian number, so byte 15 moves first and carries into byte 14.
 * Several tests depend on that difference.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

#include "transport/PayloadCipher.h"

// The cipher is checked against OpenSSL's command-line tool, which knows nothing of
// our code: same key, same initial counter block, same bytes.
class TestPayloadCipher : public QObject
{
    Q_OBJECT

private:
    // Bytes 0 to 13 stay zero; only the last two vary.
    static QByteArray ivFor(quint8 byte14, quint8 byte15)
    {
        QByteArray iv(16, '\0');
        iv[14] = char(byte14);
        iv[15] = char(byte15);
        return iv;
    }

    // The key must already be 16 bytes long, because -K takes it as raw hex and derives nothing
    // from it. Counter mode adds no padding, so the output is as long as the input.
    static QByteArray opensslCtr(const QByteArray &key16, const QByteArray &iv, const QByteArray &data)
    {
        QProcess process;
        process.start(QStringLiteral("openssl"),
                      { QStringLiteral("enc"), QStringLiteral("-aes-128-ctr"), QStringLiteral("-nosalt"),
                        QStringLiteral("-K"), QString::fromLatin1(key16.toHex()),
                        QStringLiteral("-iv"), QString::fromLatin1(iv.toHex()) });
        // The text returned on failure matches no expected result, so the calling test fails with
        // a readable cause.
        if (!process.waitForStarted())
            return "openssl did not start";
        process.write(data);
        // openssl reads until end of input; with the channel left open it would keep waiting and
        // waitForFinished() would run into its timeout.
        process.closeWriteChannel();
        process.waitForFinished();
        return process.readAllStandardOutput();
    }

    // Gives 11, 48, 85 and so on, modulo 256. As 37 is odd, no value repeats within 256 bytes, so
    // swapped or shifted blocks show up.
    static QByteArray sampleData(int length)
    {
        QByteArray data;
        for (int i = 0; i < length; ++i)
            data.append(char((i * 37 + 11) & 0xFF));
        return data;
    }

private slots:
    // A skip in initTestCase() skips the whole class, including the tests that do not call
    // openssl.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl command-line tool not installed");
    }

    // A key is repeated until it fills 16 bytes and cut there: "abcde" goes in three times plus
    // one "a". An empty key has nothing to repeat and becomes 16 zero bytes.
    void normalizeKey_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QByteArray() << QByteArray(16, '\0');
        QTest::newRow("five bytes") << QByteArray("abcde") << QByteArray("abcdeabcdeabcdea");
        QTest::newRow("sixteen") << QByteArray("0123456789abcdef") << QByteArray("0123456789abcdef");
        QTest::newRow("seventeen") << QByteArray("0123456789abcdefX") << QByteArray("0123456789abcdef");
        QTest::newRow("one byte") << QByteArray("7") << QByteArray(16, '7');
        // Six letters take 12 bytes in UTF-8, so the expected key is those 12 plus the first 4
        // again: the length counts in bytes, not characters.
        QTest::newRow("cyrillic utf8") << QString::fromUtf8("пароль").toUtf8()
                                       << QString::fromUtf8("пароль").toUtf8().append(QString::fromUtf8("пароль").toUtf8()).left(16);
    }
    void normalizeKey()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::normalizeKey(key), expected);
    }

    // The normalized key is written out in each row instead of computed, so a mistake in the key
    // expansion cannot cancel itself out. Lengths cover empty input, part of a block, exactly one
    // block and several blocks.
    void matchesOpenssl_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("normalizedKey");
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("length");
        const QByteArray zeros(16, '\0');
        QTest::newRow("empty key, 40 bytes") << QByteArray() << zeros << 0x1234 << 40;
        QTest::newRow("short key, 17 bytes") << QByteArray("abcde") << QByteArray("abcdeabcdeabcdea") << 0x0001 << 17;
        QTest::newRow("16-byte key, 16 bytes") << QByteArray("0123456789abcdef") << QByteArray("0123456789abcdef") << 0xFFFF << 16;
        QTest::newRow("long key, 1 byte") << QByteArray("0123456789abcdef-long") << QByteArray("0123456789abcdef") << 0x00FF << 1;
        // 0xFF01 puts 01 in byte 14 and FF in byte 15. The 40 bytes need three blocks, (01, FF),
        // (02, 00) and (02, 01), so the carry is exercised.
        QTest::newRow("high byte wraps, 40 bytes") << QByteArray("pw") << QByteArray("pwpwpwpwpwpwpwpw") << 0xFF01 << 40;
        QTest::newRow("zero length") << QByteArray("pw") << QByteArray("pwpwpwpwpwpwpwpw") << 0x0102 << 0;
    }
    void matchesOpenssl()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, normalizedKey);
        QFETCH(int, counter);
        QFETCH(int, length);
        const QByteArray data = sampleData(length);
        const QByteArray iv = ivFor(quint8(counter & 0xFF), quint8(counter >> 8));
        const QByteArray ours = transformPayload(data, key, quint16(counter));
        QCOMPARE(ours.size(), length);
        QCOMPARE(ours.toHex(), opensslCtr(normalizedKey, iv, data).toHex());
        // Counter mode is its own inverse.
        QCOMPARE(transformPayload(ours, key, quint16(counter)), data);
    }

    // NIST SP 800-38A, F.5.1 and F.5.2 (CTR-AES128), through the same code with the
    // full 16-byte initial counter block set directly.
    void nistVector()
    {
        const QByteArray key = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
        const QByteArray iv = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
        const QByteArray plain = QByteArray::fromHex(
            "6bc1bee22e409f96e93d7e117393172a" "ae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52ef" "f69f2445df4f9b17ad2b417be66c3710");
        const QByteArray cipherText = QByteArray::fromHex(
            "874d6191b620e3261bef6864990db6ce" "9806f66b7970fdff8617187bb9fffdff"
            "5ae4df3edbd5d35e5b4f09020db03eab" "1e031dda2fbe03d1792170a0f3009cee");

        // Checks the tool and the helper against the vector first, so a failure here is not
        // mistaken for one in the cipher.
        QCOMPARE(opensslCtr(key, iv, plain).toHex(), cipherText.toHex());
        PayloadCipher::CounterBlock block;
        std::copy(iv.cbegin(), iv.cend(), block.begin());
        PayloadCipher encrypt(key, block);
        QCOMPARE(encrypt.transform(plain).toHex(), cipherText.toHex());
        // Needs its own object with the original block, since encrypting four blocks has moved the
        // counter of the other one.
        PayloadCipher decrypt(key, block);
        QCOMPARE(decrypt.transform(cipherText).toHex(), plain.toHex());
    }

    void runningCounterStartsFreshBlockEachCall()
    {
        const QByteArray key("secret");
        const QByteArray normalized = ::normalizeKey(key);
        // Encrypting zeros yields the bare keystream, here three blocks of 16 bytes.
        const QByteArray keystream = opensslCtr(normalized, ivFor(0x34, 0x12), QByteArray(48, '\0'));
        // Also catches a failed openssl run before the loops index into the keystream.
        QCOMPARE(keystream.size(), 48);

        PayloadCipher cipher(key, 0x34, 0x12);
        const QByteArray first = sampleData(20);
        const QByteArray second = sampleData(10);
        // 20 bytes use block 0 and 4 bytes of block 1. The other 12 keystream bytes are dropped,
        // so the next call starts at offset 32.
        const QByteArray firstOut = cipher.transform(first);
        const QByteArray secondOut = cipher.transform(second);
        QByteArray expectedFirst = first, expectedSecond = second;
        for (int i = 0; i < 20; ++i)
            expectedFirst[i] = char(first[i] ^ keystream[i]);
        for (int i = 0; i < 10; ++i)
            expectedSecond[i] = char(second[i] ^ keystream[32 + i]); // block 2, not inside block 1
        QCOMPARE(firstOut.toHex(), expectedFirst.toHex());
        QCOMPARE(secondOut.toHex(), expectedSecond.toHex());

        // An empty call neither returns bytes nor moves the counter.
        const auto before = cipher.counterBlock();
        QVERIFY(cipher.transform(QByteArray()).isEmpty());
        QVERIFY(cipher.counterBlock() == before);
        QCOMPARE(int(before[14]), 0x34);
        QCOMPARE(int(before[15]), 0x15); // three blocks used: 0x12 + 3
    }

    void rekeyingKeepsCounterSequence()
    {
        PayloadCipher cipher(QByteArray("first"), 0x01, 0xFF);
        cipher.transform(sampleData(16)); // uses block (01, FF); next is (02, 00)
        // Only the key changes; the counter carries on from where the first call left it.
        cipher.setKey(QByteArray("second"));
        const QByteArray out = cipher.transform(sampleData(5));
        QCOMPARE(out.toHex(), opensslCtr(::normalizeKey("second"), ivFor(0x02, 0x00), sampleData(5)).toHex());
        QVERIFY(out != transformPayload(sampleData(5), "first", 0xFF02));
    }

    void inputIsNotChanged()
    {
        const QByteArray data = sampleData(7);
        QByteArray shared = data;
        PayloadCipher cipher(QByteArray("k"), 0, 0);
        const QByteArray out = cipher.transform(shared);
        QCOMPARE(shared, data);
        // Shows that the call did transform something, so the unchanged input above means more
        // than a call without effect.
        QVERIFY(out != data);
    }
};

// Runs without a GUI; QProcess needs no more than the core application.
QTEST_GUILESS_MAIN(TestPayloadCipher)
#include "tst_payloadcipher.moc"
