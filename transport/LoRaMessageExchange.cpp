/*
 * Carries one message through its whole life on the radio link. exchange() builds and, if there is
 * a password, encrypts the payload, rejects it when it is too long, sends it and requires the
 * modem's confirmation, after which awaitReplies() collects the answers. That loop counts the
 * replies still awaited, lets announcements raise the count and gives each reply its own time
 * slot. Results leave as signals of the reporter, while the return value only tells the caller
 * whether to go on using the modem. The link's interruption is checked after reads, so that
 * stopping is not reported as a failure.
 */
#include "transport/LoRaMessageExchange.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QRegularExpression>

#include "transport/PayloadCipher.h"
#include "core/Station.h"
#include "transport/LoRaPayload.h"
#include "transport/LoRaSerialLink.h"

namespace {

constexpr int LoRaModemType = 1;
constexpr int MaximumFrameBytes = 255;
// A cabinet splits a reply into a few parts at most; a larger announcement is no cabinet's.
constexpr int MaximumAnnouncedReplies = 16;

QString tr(const char *text)
{
    return QCoreApplication::translate("LoRaSMSProvider", text);
}

int toInt32OrZero(const QString &digits)
{
    // Digits too long for an int also give 0, which parseRssiSnr() callers read as absent.
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : 0;
}

const QRegularExpression &announcementPattern()
{
    // The pattern is not anchored, so an announcement is found anywhere in the text, with one or
    // more whitespace characters before the N.
    static const QRegularExpression announcement(QStringLiteral("REPL\\s+N=(\\d+)"));
    return announcement;
}

// Number of further replies announced by a reply text; -1 when it is no announcement and
// when the number is not a count a cabinet sends (it may not even fit an int).
int announcedReplies(const QString &text)
{
    const QRegularExpressionMatch match = announcementPattern().match(text);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const int count = match.captured(1).toInt(&ok);
    // "REPL N=3" gives 3. "REPL N=17" exceeds the limit and gives -1, as does a number that
    // overflows an int, where ok is false.
    return ok && count <= MaximumAnnouncedReplies ? count : -1;
}

} // namespace

LoRaMessageExchange::LoRaMessageExchange(LoRaSerialLink &link, PayloadCipher &cipher,
                                         const LoRaRadioConfig &config, int answerMarginMs,
                                         AbstractSMSProvider &reporter)
    : m_link(link)
    , m_cipher(cipher)
    , m_config(config)
    , m_answerMarginMs(answerMarginMs)
    , m_reporter(reporter)
{
}

QByteArray LoRaMessageExchange::plainPayload(const AbstractSMSProvider::Message &message)
{
    return normalizePhone(QString::fromUtf8(message.phone), LoRaModemType).toUtf8() + ';' + message.data;
}

QByteArray LoRaMessageExchange::shownPayload(const AbstractSMSProvider::Message &message)
{
    return normalizePhone(QString::fromUtf8(message.phone), LoRaModemType).toUtf8() + ';' + message.logText.toUtf8();
}

std::pair<int, int> LoRaMessageExchange::parseRssiSnr(const QString &answer)
{
    // RSSI must be negative to match, while the sign of SNR is optional; "RSSI=-97, SNR=8" gives
    // -97 and 8.
    static const QRegularExpression signal(QStringLiteral("RSSI=(\\-\\d+)\\W*SNR=(\\-?\\d+)"));
    const QRegularExpressionMatch match = signal.match(answer);
    if (!match.hasMatch())
        return { 0, 0 };
    return { toInt32OrZero(match.captured(1)), toInt32OrZero(match.captured(2)) };
}

bool LoRaMessageExchange::exchange(const AbstractSMSProvider::Message &message)
{
    QByteArray payload = plainPayload(message);
    if (!message.password.isEmpty()) {
        // The cipher object outlives this message and stations may have different passwords, so
        // the key is set again before each encryption.
        m_cipher.setKey(message.password);
        payload = m_cipher.transform(payload);
    }
    // Measured after encryption, because the bytes that really go on air are what has to fit. The
    // surrounding "TX[" and "]" are not counted.
    if (payload.size() > MaximumFrameBytes) {
        // A radio frame holds no more: this message can never go out, the modem is fine.
        emit m_reporter.logError(message.phone, tr("Отправка сообщения '%1' не удалась, сообщение длиннее %2 байт")
                                                    .arg(message.logText, QString::number(MaximumFrameBytes)));
        emit m_reporter.messageRejected(message.id);
        // False would make the provider's serve loop give up the modem, so a message that is
        // merely too long returns true.
        return true;
    }
    const QByteArray command = QByteArrayLiteral("TX[") + payload + ']';
    // An encrypted payload hides the command anyway; a plain one is shown as logs show it.
    const QByteArray shown = message.password.isEmpty() ? "TX[" + shownPayload(message) + ']' : command;
    if (LoRaSerialLink::tracing())
        qDebug() << "CMD:" << shown;

    const int txTimeMs = int(m_config.timeOnAir(quint64(payload.size())));
    // The length of a reply is not known beforehand, so the wait allows for the longest possible
    // frame.
    const int rxTimeMs = int(m_config.timeOnAir(MaximumFrameBytes));
    if (LoRaSerialLink::tracing())
        qDebug() << "TX time:" << txTimeMs;

    const QString &dataText = message.logText;
    emit m_reporter.logInfo(message.phone,
                            tr("Отправка сообщения \"%1\" \nОжидаемое время передачи: %2 мс\nОжидаемое время приема: %3 мс")
                                .arg(dataText, QString::number(txTimeMs), QString::number(rxTimeMs)));

    // The modem is given the frame's time on air plus the margin before the missing confirmation
    // counts as an error.
    const std::optional<QByteArray> answer = m_link.read(command, txTimeMs + m_answerMarginMs, shown);
    // Checked before the answer is judged, since an interrupted read can look just like a modem
    // that did not reply.
    if (LoRaSerialLink::interrupted())
        return false; // stopping: nobody is left to hear about this message
    if (!answer || !answer->startsWith("READY")) {
        qWarning() << "Send Message error, unexpected or no reply";
        emit m_reporter.messageError(message.id);
        emit m_reporter.logError(message.phone,
                                 tr("Отправка сообщения '%1' не удалась, нет подтверждения отправки").arg(dataText));
        return false;
    }

    // Reported before the wait, so the queue learns of the sending without waiting for replies
    // that may take several slots.
    emit m_reporter.messageSent(message.id);
    awaitReplies(message, rxTimeMs);
    return true;
}

void LoRaMessageExchange::awaitReplies(const AbstractSMSProvider::Message &message, int rxTimeMs)
{
    const QString &dataText = message.logText;
    const QString destination = QString::fromUtf8(message.phone);
    // pending counts the replies still awaited, the current one included; expected keeps its
    // highest value for the error text. With "REPL N=2" pending goes from 1 to 3 and expected to
    // 3; the announcement itself then uses one up, leaving two parts.
    int pending = 1;
    int expected = 1;
    while (pending > 0 && !LoRaSerialLink::interrupted()) {
        // A frame that is ignored does not restart the wait for the reply.
        const QDeadlineTimer slot(rxTimeMs + m_answerMarginMs);
        std::optional<QByteArray> answer;
        for (;;) {
            // The remaining time falls to 0 once the slot has expired, so at least 1 ms is passed
            // to the read.
            answer = m_link.read(QByteArray(), int(std::max<qint64>(slot.remainingTime(), 1)));
            if (!answer || answer->isEmpty() || !isIgnoredAnnouncement(*answer, message, destination))
                break;
            // An ignored frame that arrives as the slot runs out is dropped here, so the code
            // below treats the slot as a timeout and not as a reply.
            if (slot.hasExpired() || LoRaSerialLink::interrupted()) {
                answer.reset();
                break;
            }
        }
        if (answer && !answer->isEmpty()) {
            const QByteArray content = decryptFrame(parseRxLine(*answer), message.password);
            const auto [sender, text] = splitLoRaPayload(content);
            if (!sender.isEmpty() && !text.isEmpty()) {
                const int announced = announcedReplies(QString::fromUtf8(text));
                if (announced >= 0) {
                    pending += announced;
                    expected = std::max(expected, pending);
                } else {
                    // The last awaited reply completes the message; earlier ones are only parts.
                    // After "REPL N=2" the first text arrives with pending at 2 and the second
                    // with pending at 1.
                    if (pending == 1)
                        emit m_reporter.messageReplyReceived(message.id, sender, text);
                    else
                        emit m_reporter.messagePartReceived(message.id, sender, text);
                    // The signal values are searched for in the raw line, because parseRxLine()
                    // keeps only the frame's content. An RSSI of 0 means none was reported, and
                    // nothing is logged.
                    const auto [rssi, snr] = parseRssiSnr(QString::fromUtf8(*answer));
                    if (rssi != 0)
                        emit m_reporter.logInfo(message.phone, QStringLiteral("RSSI = %1, SNR = %2").arg(rssi).arg(snr));
                }
            }
            --pending;
            continue;
        }
        if (LoRaSerialLink::interrupted())
            return; // stopping: the missing replies are not reported
        // A missed slot uses up one reply and the loop goes on, so a lost part does not end the
        // wait for later ones. Only the last slot reports a timeout of the whole message.
        if (pending == 1)
            emit m_reporter.messageTimeout(message.id);
        else
            emit m_reporter.messagePartTimeout(message.id);
        if (expected == 1)
            emit m_reporter.logError(message.phone, tr("Не получилось дождаться ответа на сообщение '%1'").arg(dataText));
        else
            emit m_reporter.logError(message.phone, tr("Не получилось дождаться ответа (%2/%3) на сообщение '%1'")
                                                        .arg(dataText, QString::number(expected - pending + 1),
                                                             QString::number(expected)));
        --pending;
    }
}

bool LoRaMessageExchange::isIgnoredAnnouncement(const QByteArray &answer, const AbstractSMSProvider::Message &message,
                                                const QString &destination)
{
    // The frame is decoded here only for this decision; awaitReplies() decodes the same bytes
    // again. Anything that is not an announcement returns false and is left to that loop.
    const auto [sender, text] = splitLoRaPayload(decryptFrame(parseRxLine(answer), message.password));
    if (sender.isEmpty() || text.isEmpty() || !announcementPattern().match(QString::fromUtf8(text)).hasMatch())
        return false;
    const int announced = announcedReplies(QString::fromUtf8(text));
    // Addresses are compared by phonesEqual() for this modem type and not byte by byte, as the
    // message's phone need not be in normalised form.
    const bool fromDestination = phonesEqual(LoRaModemType, QString::fromUtf8(sender), destination);
    if (fromDestination && announced >= 0 && announced <= MaximumAnnouncedReplies)
        return false;
    // Another radio, or a count no cabinet sends: it must not keep the queue waiting.
    qWarning() << "Ignoring a reply announcement from" << sender.left(32) << "while awaiting" << destination
               << "(at most" << MaximumAnnouncedReplies << "parts)";
    return true;
}
