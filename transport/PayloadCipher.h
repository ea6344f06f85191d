#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

// AES-128 in counter mode as the LoRa cabinets speak it. The key is the station
// password; the initial counter block is fourteen zero bytes followed by the two
// message-counter bytes (low byte, then high byte), and the whole block counts up
// big-endian. Counter mode is its own inverse: one operation encrypts and decrypts.

// Any key becomes exactly 16 bytes: empty → zeros, short → repeated, long → cut.
QByteArray normalizeKey(const QByteArray &key);

// One-shot transform with a fresh counter block built from the 16-bit counter.
QByteArray transformPayload(const QByteArray &data, const QByteArray &key, quint16 counter);

// A long-lived cipher whose counter block runs on from call to call; each call
// starts a fresh keystream block, so a call over n bytes moves the counter by
// ceil(n / 16). Used by one thread only.
class PayloadCipher
{
public:
    using CounterBlock = std::array<quint8, 16>;

    PayloadCipher(const QByteArray &key, quint8 counterByte14, quint8 counterByte15);
    PayloadCipher(const QByteArray &key, const CounterBlock &initialCounter);
    ~PayloadCipher();
    PayloadCipher(const PayloadCipher &) = delete;
    PayloadCipher &operator=(const PayloadCipher &) = delete;

    // New key; the counter block is kept.
    void setKey(const QByteArray &key);
    QByteArray transform(const QByteArray &data);

    CounterBlock counterBlock() const { return m_counter; }

private:
    EVP_CIPHER_CTX *m_context = nullptr;
    CounterBlock m_counter {};
};
