#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

#include "core/LoRaRadioConfig.h"
#include "transport/AbstractSMSProvider.h"

class LoRaSerialLink;
class PayloadCipher;

// One queued message carried over the LoRa modem, on the provider's worker thread:
// the payload goes out as "TX[…]" (encrypted when the station has a password), the
// modem must confirm with "READY", then the station's "RX[…]" replies are awaited,
// decrypted and reported to the queue by the message's id. A reply announcing
// "REPL N=<n>" from the message's own address adds n (a few at most) more replies to
// wait for; other announcements are ignored.
class LoRaMessageExchange
{
public:
    // `answerMarginMs`: waited beyond the time on air for "READY" and for each reply.
    LoRaMessageExchange(LoRaSerialLink &link, PayloadCipher &cipher, const LoRaRadioConfig &config,
                        int answerMarginMs, AbstractSMSProvider &reporter);

    // False when the modem did not take the message; true once it did, whatever
    // became of the replies.
    bool exchange(const AbstractSMSProvider::Message &message);

    // "<address>;<command>" with the address in its one normalised form.
    static QByteArray plainPayload(const AbstractSMSProvider::Message &message);
    // The same with the command as logs show it.
    static QByteArray shownPayload(const AbstractSMSProvider::Message &message);
    // RSSI and SNR reported after a received frame; 0 each when absent.
    static std::pair<int, int> parseRssiSnr(const QString &answer);

private:
    void awaitReplies(const AbstractSMSProvider::Message &message, int rxTimeMs);
    // An announcement of further replies from another address than the message's, or of
    // more parts than a cabinet sends: logged, and to be read past.
    bool isIgnoredAnnouncement(const QByteArray &answer, const AbstractSMSProvider::Message &message,
                               const QString &destination);

    LoRaSerialLink &m_link;
    PayloadCipher &m_cipher;
    const LoRaRadioConfig &m_config;
    const int m_answerMarginMs;
    AbstractSMSProvider &m_reporter;
};
