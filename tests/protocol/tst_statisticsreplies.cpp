/*
 * Checks decodeMeterStatistics() and decodePhaseStatistics() with base64 bodies of big-endian
 * 32-bit words, and ByteConsumer with a buffer that runs out. pythonBody() packs the well-formed
 * bodies, while the unreadable ones are literals. A decoder's result is tested for truth before
 * its points are read, since unreadable input gives a false one.
 */
#include "protocol/StatisticsReplies.h"

#include <QProcess>
#include <QtTest>

// The bodies are built by Python's struct and base64, apart from the code under test.
class TestStatisticsReplies : public QObject
{
    Q_OBJECT
private slots:
    void meterRecords();
    void phaseRecords();
    void twentyBytes();
    void unreadableBodies_data();
    void unreadableBodies();
    void shortBufferIsReported();

private:
    static QByteArray pythonBody(const QString &packExpression);
};

// The expression is pasted into the script as Python source and must yield bytes. A failed start,
// a ten-second timeout or a non-zero exit code gives an empty array.
QByteArray TestStatisticsReplies::pythonBody(const QString &packExpression)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import base64, struct, sys; sys.stdout.write(base64.b64encode(%1).decode())")
                      .arg(packExpression)});
    if (!python.waitForFinished(10000) || python.exitCode() != 0)
        return QByteArray();
    return python.readAllStandardOutput();
}

void TestStatisticsReplies::meterRecords()
{
    // A record is a time and a reading, 4 bytes each, and the reading comes out times ten: 5 as
    // 50.0. 4294967295 is the largest unsigned word; read as signed, it would be a time before
    // 1970.
    const QByteArray body = pythonBody("struct.pack('>IIII', 0, 5, 4294967295, 123456)");
    QVERIFY(!body.isEmpty());
    const auto points = decodeMeterStatistics(body);
    QVERIFY(points);
    QCOMPARE(points->size(), size_t(2));
    QCOMPARE(points->at(0).time, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(points->at(0).p1, 50.0);
    QCOMPARE(points->at(0).p2, 0.0);
    QCOMPARE(points->at(0).phases, quint8(1));
    QCOMPARE(points->at(0).noData, false);
    QCOMPARE(points->at(1).time.toSecsSinceEpoch(), 4294967295LL);
    // QDateTime equality compares instants only, so the time spec needs its own check.
    QCOMPARE(points->at(1).time.timeSpec(), Qt::UTC);
    QCOMPARE(points->at(1).p1, 1234560.0);
}

void TestStatisticsReplies::phaseRecords()
{
    // Phase records hold a time and three values, which are not scaled.
    const QByteArray body = pythonBody("struct.pack('>IIII', 1765929600, 1, 2, 3)"
                                       " + struct.pack('>IIII', 1765933200, 4000000000, 0, 7)");
    const auto points = decodePhaseStatistics(body);
    QVERIFY(points);
    QCOMPARE(points->size(), size_t(2));
    QCOMPARE(points->at(0), StatisticsPoint(QDateTime::fromSecsSinceEpoch(1765929600, Qt::UTC), 1, 2, 3, 3));
    QCOMPARE(points->at(1), StatisticsPoint(QDateTime::fromSecsSinceEpoch(1765933200, Qt::UTC), 4000000000.0, 0, 7, 3));
}

void TestStatisticsReplies::twentyBytes()
{
    // 20 bytes make two 8-byte meter records or one 16-byte phase record; either way the last
    // word, 300, is left over and dropped.
    const QByteArray body = pythonBody("struct.pack('>IIIII', 100, 1, 200, 2, 300)");
    const auto meter = decodeMeterStatistics(body);
    QVERIFY(meter);
    QCOMPARE(meter->size(), size_t(2));
    QCOMPARE(meter->at(1).time.toSecsSinceEpoch(), 200);
    const auto phase = decodePhaseStatistics(body);
    QVERIFY(phase);
    QCOMPARE(phase->size(), size_t(1));
    QCOMPARE(phase->at(0).p2, 200.0);
    QCOMPARE(phase->at(0).p3, 2.0);
    // Missing fill characters are accepted.
    QVERIFY(body.endsWith('='));
    QCOMPARE(decodeMeterStatistics(QByteArray(body).replace('=', "")), meter);
}

void TestStatisticsReplies::unreadableBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not base64") << QByteArray("AAAA!!!!AAAA");
    // Decodes to 5 bytes, too few for either record size.
    QTest::newRow("shorter than a record") << QByteArray("AAAAAAA=");
}

void TestStatisticsReplies::unreadableBodies()
{
    QFETCH(QByteArray, body);
    QVERIFY(!decodeMeterStatistics(body));
    QVERIFY(!decodePhaseStatistics(body));
}

void TestStatisticsReplies::shortBufferIsReported()
{
    ByteConsumer consumer(QByteArray::fromHex("0000000102"));
    QCOMPARE(consumer.consumeUInt32(true), 1u);
    QVERIFY(!consumer.failed());
    // Has to precede the read that logs the warning. The quoted hex is the whole buffer, not the
    // one byte left.
    QTest::ignoreMessage(QtWarningMsg, "Byte consumer trying to consume 4 bytes when only 1 bytes are left in: \"0000000102\"");
    QCOMPARE(consumer.consumeUInt32(true), 0u);
    QVERIFY(consumer.failed());
}

QTEST_GUILESS_MAIN(TestStatisticsReplies)
#include "tst_statisticsreplies.moc"
