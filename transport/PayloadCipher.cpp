/*
 * Runs payload bytes through OpenSSL's AES-128 counter mode, with the key kept in the context and
 * the position in m_counter. Each transform loads m_counter, converts a copy of the data and moves
 * the counter on, so two ends sharing a long-lived cipher state stay in step only if they process
 * the same lengths in the same order. transformPayload builds a cipher for a single call and keeps
 * no state.
 */
#include "transport/PayloadCipher.h"

#include <QDebug>

#include <openssl/evp.h>

namespace {

constexpr int BlockSize = 16;

PayloadCipher::CounterBlock initialCounterBlock(quint8 byte14, quint8 byte15)
{
    PayloadCipher::CounterBlock block {};
    block[14] = byte14;
    block[15] = byte15;
    return block;
}

// Adds `blocks` to the 128-bit big-endian counter; a carry past byte 0 is dropped.
void advanceCounter(PayloadCipher::CounterBlock &block, quint64 blocks)
{
    quint64 carry = blocks;
    for (int i = BlockSize - 1; i >= 0 && carry != 0; --i) {
        // Adding 2 blocks to a counter ending in 00 FF: the sum is 0x101, byte 15 becomes 01 and
        // the carry of 1 makes byte 14 01.
        const quint64 sum = quint64(block[i]) + (carry & 0xFF);
        block[i] = quint8(sum & 0xFF);
        carry = (carry >> 8) + (sum >> 8);
    }
}

bool setContextKey(EVP_CIPHER_CTX *context, const QByteArray &key)
{
    // OpenSSL reads exactly 16 key bytes whatever the array's length, hence the normalizing. No
    // counter is passed here; transformInPlace loads it.
    const QByteArray normalized = normalizeKey(key);
    return EVP_EncryptInit_ex(context, EVP_aes_128_ctr(), nullptr,
                              reinterpret_cast<const unsigned char *>(normalized.constData()),
                              nullptr) == 1;
}

// Transforms `data` in place starting from a fresh keystream block at `counter`,
// then moves `counter` past every block used. OpenSSL's counter mode increments
// the whole block big-endian, which is exactly the cabinets' layout.
bool transformInPlace(EVP_CIPHER_CTX *context, PayloadCipher::CounterBlock &counter, QByteArray &data)
{
    if (data.isEmpty())
        return true;
    // Null cipher and key keep those already set. Loading the counter also discards what was left
    // of the previous keystream block.
    if (EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, counter.data()) != 1)
        return false;
    auto *bytes = reinterpret_cast<unsigned char *>(data.data());
    int written = 0;
    if (EVP_EncryptUpdate(context, bytes, &written, bytes, int(data.size())) != 1
        || written != data.size())
        return false;
    // Rounds up: 16 bytes use 1 block, 20 bytes use 2. A failure returns earlier and leaves the
    // counter where it was.
    advanceCounter(counter, (quint64(data.size()) + BlockSize - 1) / BlockSize);
    return true;
}

} // namespace

QByteArray normalizeKey(const QByteArray &key)
{
    if (key.size() == BlockSize)
        return key;
    if (key.isEmpty())
        return QByteArray(BlockSize, '\0');
    QByteArray result;
    result.reserve(BlockSize + key.size());
    // A 5-byte key "abcde" grows to 20 bytes and is cut to "abcdeabcdeabcdea".
    while (result.size() < BlockSize)
        result.append(key);
    return result.left(BlockSize);
}

QByteArray transformPayload(const QByteArray &data, const QByteArray &key, quint16 counter)
{
    // Low byte first: counter 0x0102 puts 02 in byte 14 and 01 in byte 15.
    PayloadCipher cipher(key, quint8(counter & 0xFF), quint8(counter >> 8));
    return cipher.transform(data);
}

PayloadCipher::PayloadCipher(const QByteArray &key, quint8 counterByte14, quint8 counterByte15)
    : PayloadCipher(key, initialCounterBlock(counterByte14, counterByte15))
{
}

PayloadCipher::PayloadCipher(const QByteArray &key, const CounterBlock &initialCounter)
    : m_context(EVP_CIPHER_CTX_new())
    , m_counter(initialCounter)
{
    if (!m_context || !setContextKey(m_context, key))
        qCritical() << "Payload cipher could not be initialised";
}

PayloadCipher::~PayloadCipher()
{
    EVP_CIPHER_CTX_free(m_context);
}

void PayloadCipher::setKey(const QByteArray &key)
{
    if (!m_context || !setContextKey(m_context, key))
        qCritical() << "Payload cipher key could not be set";
}

QByteArray PayloadCipher::transform(const QByteArray &data)
{
    QByteArray result = data;
    // The copy shares its bytes with the caller's array until detached, and the transform writes
    // in place.
    result.detach();
    if (!m_context || !transformInPlace(m_context, m_counter, result)) {
        // Never hand out plain text as if it were encrypted.
        qCritical() << "Payload cipher transform failed";
        // Empty input gives an empty result too, so only empty output for non-empty data signals
        // failure.
        return QByteArray();
    }
    return result;
}
