/*
 * Decodes base64 statistics bodies into points, one per fixed-size binary record. Both decoders
 * get their bytes from decodeBody, which refuses bad base64 or less than one record, so a returned
 * list is never empty.
 */
#include "protocol/StatisticsReplies.h"

namespace {

std::optional<QByteArray> decodeBody(const QByteArray &base64, int recordSize)
{
    // Trimmed because in this strict mode stray whitespace around the text would count as a
    // decoding error.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < recordSize)
        return std::nullopt;
    return decoded.decoded;
}

QDateTime recordTime(quint32 seconds)
{
    // Widening to 64 bits keeps times above the signed 32-bit range positive.
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

} // namespace

std::optional<std::vector<StatisticsPoint>> decodeMeterStatistics(const QByteArray &base64)
{
    constexpr int recordSize = 8;
    const std::optional<QByteArray> bytes = decodeBody(base64, recordSize);
    if (!bytes)
        return std::nullopt;
    ByteConsumer consumer(*bytes);
    std::vector<StatisticsPoint> points;
    // Integer division ignores an incomplete tail: 20 bytes give two records and leave four
    // unread.
    for (qsizetype i = 0; i < bytes->size() / recordSize; ++i) {
        const quint32 time = consumer.consumeUInt32(true);
        const quint32 value = consumer.consumeUInt32(true);
        points.emplace_back(recordTime(time), double(value) * 10.0, 0.0, 0.0, 1);
    }
    return points;
}

std::optional<std::vector<StatisticsPoint>> decodePhaseStatistics(const QByteArray &base64)
{
    constexpr int recordSize = 16;
    const std::optional<QByteArray> bytes = decodeBody(base64, recordSize);
    if (!bytes)
        return std::nullopt;
    ByteConsumer consumer(*bytes);
    std::vector<StatisticsPoint> points;
    for (qsizetype i = 0; i < bytes->size() / recordSize; ++i) {
        // Fields are read in separate statements because C++ does not fix the order in which call
        // arguments are evaluated.
        const quint32 time = consumer.consumeUInt32(true);
        const quint32 p1 = consumer.consumeUInt32(true);
        const quint32 p2 = consumer.consumeUInt32(true);
        const quint32 p3 = consumer.consumeUInt32(true);
        points.emplace_back(recordTime(time), double(p1), double(p2), double(p3), 3);
    }
    return points;
}
