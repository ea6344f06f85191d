/*
 * Reads a byte buffer from front to back. Each read asks fits() first and moves the position only
 * when the bytes are there. The failed flag is never cleared, yet a later, shorter read can still
 * succeed, so a decoder may check failed() once at the end.
 */
#include "ByteConsumer.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>

ByteConsumer::ByteConsumer(const QByteArray &bytes)
    : m_bytes(bytes)
{
}

bool ByteConsumer::fits(qint64 count)
{
    if (count <= remaining())
        return true;
    qWarning() << "Byte consumer trying to consume" << count << "bytes when only" << remaining()
               << "bytes are left in:" << QString::fromLatin1(m_bytes.toHex());
    m_failed = true;
    return false;
}

QByteArray ByteConsumer::consume(qint64 count, bool reversed)
{
    // A zero or negative count returns before fits(), so it neither logs nor sets the failed flag.
    if (count <= 0 || !fits(count))
        return {};
    QByteArray bytes = m_bytes.mid(m_position, count);
    m_position += count;
    if (reversed)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

quint8 ByteConsumer::consumeU8()
{
    if (!fits(1))
        return 0;
    const quint8 value = *current();
    m_position += 1;
    return value;
}

quint16 ByteConsumer::consumeU16(bool bigEndian)
{
    if (!fits(2))
        return 0;
    const quint16 value = bigEndian ? qFromBigEndian<quint16>(current()) : qFromLittleEndian<quint16>(current());
    m_position += 2;
    return value;
}

quint32 ByteConsumer::consumeUInt32(bool bigEndian)
{
    if (!fits(4))
        return 0;
    // Both conversions accept an unaligned address, which matters because the position can be odd.
    const quint32 value = bigEndian ? qFromBigEndian<quint32>(current()) : qFromUnaligned<quint32>(current());
    m_position += 4;
    return value;
}

QByteArray ByteConsumer::consumeRest()
{
    if (remaining() <= 0)
        return {};
    return consume(remaining());
}
