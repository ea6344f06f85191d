#pragma once

#include <QByteArray>
#include <QtGlobal>

// A bounded sequential reader over a byte buffer, shared by the cabinet reply
// decoders and the radio codecs. A read past the end logs a warning, sets the
// sticky failed flag, returns nothing and leaves the position where it was, so
// decoders built on it never fail hard. It keeps a shared (not deep) copy of the
// bytes, so a temporary buffer stays valid.
class ByteConsumer
{
public:
    explicit ByteConsumer(const QByteArray &bytes);

    // count bytes, last byte first when reversed; a count of 0 reads nothing.
    QByteArray consume(qint64 count, bool reversed = false);
    quint8 consumeU8();
    quint16 consumeU16(bool bigEndian);
    // Big-endian when asked, otherwise in the computer's byte order.
    quint32 consumeUInt32(bool bigEndian);
    // Everything from the position to the end (empty at the end).
    QByteArray consumeRest();

    qint64 position() const { return m_position; }
    qint64 remaining() const { return m_bytes.size() - m_position; }
    bool failed() const { return m_failed; }

private:
    // Logs and flags a read that does not fit; true when it fits.
    bool fits(qint64 count);
    const uchar *current() const { return reinterpret_cast<const uchar *>(m_bytes.constData()) + m_position; }

    QByteArray m_bytes;
    qint64 m_position = 0;
    bool m_failed = false;
};
