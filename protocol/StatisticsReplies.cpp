#include "protocol/StatisticsReplies.h"

#include <QDebug>
#include <QtEndian>

ByteConsumer::ByteConsumer(const QByteArray &bytes)
    : m_bytes(bytes)
{
}

quint32 ByteConsumer::consumeUInt32(bool bigEndian)
{
    const qsizetype left = m_bytes.size() - m_position;
    if (left < 4) {
        qWarning() << "Byte consumer trying to consume" << 4 << "bytes when only" << left
                   << "bytes are left in:" << m_bytes.toHex(' ');
        m_failed = true;
        return 0;
    }
    const uchar *data = reinterpret_cast<const uchar *>(m_bytes.constData()) + m_position;
    m_position += 4;
    return bigEndian ? qFromBigEndian<quint32>(data) : qFromUnaligned<quint32>(data);
}

namespace {

std::optional<QByteArray> decodeBody(const QByteArray &base64, int recordSize)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < recordSize)
        return std::nullopt;
    return decoded.decoded;
}

QDateTime recordTime(quint32 seconds)
{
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
        const quint32 time = consumer.consumeUInt32(true);
        const quint32 p1 = consumer.consumeUInt32(true);
        const quint32 p2 = consumer.consumeUInt32(true);
        const quint32 p3 = consumer.consumeUInt32(true);
        points.emplace_back(recordTime(time), double(p1), double(p2), double(p3), 3);
    }
    return points;
}
