/*
 * Runs a LoRa modem on a serial port. probe() recognises the modem by its answer to a settings
 * query; converse() then measures the break time, applies and checks the radio settings and stays
 * in serve() until the provider is leaving or the modem fails. There, handed-over messages go one
 * at a time through a LoRaMessageExchange, and frames that arrive between them are passed on still
 * encoded. Wrong radio settings are only logged and do not stop the service.
 */
#include "transport/LoRaSMSProvider.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSerialPort>

#include "transport/PayloadCipher.h"
#include "transport/LoRaMessageExchange.h"
#include "transport/LoRaPayload.h"
#include "transport/LoRaSerialLink.h"

namespace {

constexpr int LoRaModemType = 1;
constexpr int LoRaSendNextThreshold = 6;
constexpr int LoRaResponseTimeoutMs = 300000;
constexpr int ShortAnswerMs = 500;
constexpr int PortSearchIntervalMs = 5000;
const QByteArray GetRf = QByteArrayLiteral("GETRF");

std::unique_ptr<PayloadCipher> makeCipher()
{
    // The cipher starts from a random 16-bit counter, handed over as low byte, then high byte:
    // 0x1234 becomes 0x34 and 0x12. The key is empty here and is set for each message that has a
    // password.
    const quint16 counter = quint16(QRandomGenerator::global()->generate() & 0xFFFF);
    return std::make_unique<PayloadCipher>(QByteArray(), quint8(counter & 0xFF), quint8(counter >> 8));
}

// Which of the six radio values an answer reports differently from the configuration.
QStringList radioMismatches(const LoRaRadioConfig &wanted, const QByteArray &answer)
{
    // Only values present in the answer are compared, so a missing one is no mismatch. If SF 9 is
    // wanted, "SF=7" is listed as it was received.
    static const QRegularExpression pair(QStringLiteral("\\b(FREQ|PWR|BW|SF|CR|PRL)=(\\d+)"));
    const std::pair<const char *, quint64> values[] = {
        { "FREQ", quint64(wanted.frequency) },     { "PWR", quint64(wanted.power) },
        { "BW", quint64(wanted.bandwidth) },       { "SF", quint64(wanted.spreadingFactor) },
        { "CR", quint64(wanted.codingRate) },      { "PRL", quint64(wanted.preambleLength) },
    };
    QStringList mismatches;
    auto it = pair.globalMatch(QString::fromLatin1(answer));
    while (it.hasNext()) {
        const auto match = it.next();
        for (const auto &[key, value] : values) {
            if (match.captured(1) == QLatin1String(key) && match.captured(2).toULongLong() != value)
                mismatches << match.captured(0);
        }
    }
    return mismatches;
}

} // namespace

LoRaSMSProvider::LoRaSMSProvider(int sendIntervalMs, const LoRaRadioConfig &config, const QString &port,
                                 const Queue &initialQueue, QObject *parent)
    : LoRaSMSProvider(sendIntervalMs, config, port, LoRaTimings(), initialQueue, parent)
{
}

LoRaSMSProvider::LoRaSMSProvider(int sendIntervalMs, const LoRaRadioConfig &config, const QString &port,
                                 const LoRaTimings &timings, const Queue &initialQueue, QObject *parent)
    : SerialModemProvider(sendIntervalMs, LoRaModemType, LoRaSendNextThreshold, LoRaResponseTimeoutMs,
                          initialQueue, port, PortSearchIntervalMs, parent)
    , m_radioConfig(config)
    , m_timings(timings)
    , m_cipher(makeCipher())
{
    // Started last, because the worker uses the configuration, the timings and the cipher, which
    // must be constructed by then.
    startWorker();
}

LoRaSMSProvider::~LoRaSMSProvider()
{
    // The worker has to end before the members it uses are destroyed, which happens right after
    // this body.
    finishWorker();
}

QString LoRaSMSProvider::name() const
{
    // The break time is an atomic, as the worker writes it while another thread may ask for the
    // name.
    return QStringLiteral("LoRa (%1; break: %2ms)").arg(portName()).arg(m_breakTimeMs.load());
}

bool LoRaSMSProvider::probe(QSerialPort &port)
{
    LoRaSerialLink link(port);
    const std::optional<QByteArray> reply = link.readBurst(GetRf, ShortAnswerMs);
    if (reply)
        qDebug() << port.portName() << *reply;
    else
        qDebug() << port.portName() << "No answer";
    // The modem repeats the command at the start of its answer; any other device's reply, or
    // silence, rejects the port.
    return reply && reply->startsWith(GetRf);
}

void LoRaSMSProvider::converse(QSerialPort &port)
{
    // A provisional value for name() until the measurement below replaces it and nameChanged()
    // announces the new text.
    m_breakTimeMs = 2;
    setAvailable(true);
    LoRaSerialLink link(port);
    const int breakTime = link.measureBreakTime(m_timings.paceWindowMs);
    // A measured break above 2 ms switches the link to idle-gap reads, so this must follow the
    // measurement and precede the radio commands.
    link.setIdleGapReads(breakTime > 2);
    m_breakTimeMs = breakTime;
    emit nameChanged();
    qDebug() << "Break time:" << breakTime << "/" << breakTime << "ms";

    configureRadio(link);
    serve(link);
}

void LoRaSMSProvider::configureRadio(LoRaSerialLink &link)
{
    const QByteArray setRf = m_radioConfig.toSetRfCommand();
    const std::optional<QByteArray> setAnswer = link.readBurst(setRf, ShortAnswerMs);
    // A stop can cut the read short, so leaving is checked before a missing answer is blamed on
    // the modem.
    if (leaving())
        return;
    if (!setAnswer)
        qWarning() << "LoRa modem did not answer the radio settings";
    else if (const QStringList wrong = radioMismatches(m_radioConfig, *setAnswer); !wrong.isEmpty())
        qWarning() << "LoRa modem answered the radio settings with other values:" << wrong;

    // The settings are read back with a separate query, since the answer to the setting command
    // alone does not show what the modem now works with.
    const std::optional<QByteArray> readBack = link.read(GetRf, ShortAnswerMs);
    if (leaving())
        return;
    if (!readBack || !readBack->startsWith(GetRf)) {
        qWarning() << "LoRa modem did not report its radio settings";
        return;
    }
    const LoRaRadioConfig reported = LoRaRadioConfig::fromGetRfReply(*readBack);
    // A frequency of 0 marks a reply that could not be parsed; comparing its values would only add
    // misleading mismatches.
    if (reported.frequency == 0)
        qWarning() << "LoRa modem reported unreadable radio settings:" << *readBack;
    else if (const QStringList wrong = radioMismatches(m_radioConfig, *readBack); !wrong.isEmpty())
        qWarning() << "LoRa modem works with other radio settings than configured:" << wrong;
}

void LoRaSMSProvider::serve(LoRaSerialLink &link)
{
    // The exchange keeps references to the link, the cipher and the configuration, so all of them
    // must outlive this loop.
    LoRaMessageExchange exchange(link, *m_cipher, m_radioConfig, m_timings.answerMarginMs, *this);
    QElapsedTimer sinceLastCheck;
    sinceLastCheck.start();

    while (!leaving()) {
        // Idle until a message is handed over, one turn at most; frames that come meanwhile
        // wait in the port and are read before the modem is spoken to.
        const std::optional<Message> message = takeHandedOver(m_timings.idleListenMs);
        // Runs even when a message was just taken: a frame already waiting would otherwise be
        // mistaken for the modem's answer to the next command.
        if (link.waitForInput(1)) {
            if (const std::optional<QByteArray> heard = link.read(QByteArray(), m_timings.idleListenMs))
                emit encodedReplyReceived(parseRxLine(*heard));
        }
        // False means that the modem did not confirm or that the provider is stopping; either way
        // this conversation with the port ends.
        if (message && !exchange.exchange(*message))
            return;

        // Message traffic does not restart the timer; only an answered check does. A modem that
        // stays silent here ends the loop.
        if (sinceLastCheck.elapsed() >= m_livenessCheckIntervalMs) {
            if (!link.read(GetRf, ShortAnswerMs)) {
                if (!leaving())
                    qWarning() << "LoRa modem disconnected";
                return;
            }
            sinceLastCheck.restart();
        }
    }
}
