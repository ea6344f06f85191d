/*
 * Talks to a GSM modem over a serial port to send queued messages and collect incoming ones. After
 * probe has found a modem that answers, converse sets it up and then alternates between sending a
 * handed-over message and reading the inbox, until the worker is told to leave or a step fails.
 * The dialogue passes through execCommand, which writes a command and searches the reply for an
 * expected text. Outcomes leave as signals, which the queue code receives through queued
 * connections, so the message states change in the queue's own thread.
 */
#include "transport/ATModemSMSProvider.h"

#include "profile/PIRUNSettings.h"
#include "core/Station.h"
#include "transport/SmsEncodings.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSerialPort>

#include <algorithm>
#include <atomic>

namespace {

// Switched on by DRAVIN_AT_DEBUG; every constructor reads it anew.
std::atomic<bool> traceEnabled{false};

// Longest single wait of the worker, so that a stop never waits long for it.
constexpr int WaitSliceMs = 50;

// Ends the message body after the prompt; the modem takes everything before it as the text or unit
// to send.
constexpr char CtrlZ = '\x1a';

const QByteArray Ok = QByteArrayLiteral("OK");
const QByteArray Prompt = QByteArrayLiteral(">");
// Also matches "+CMS ERROR" and "+CME ERROR".
const QByteArray Error = QByteArrayLiteral("ERROR");

} // namespace

ATModemSMSProvider::ATModemSMSProvider(int sendIntervalMs, int responseTimeoutMs, const QString &port,
                                       int sendMethod, const AbstractSMSProvider::Queue &initialQueue,
                                       QObject *parent)
    : ATModemSMSProvider(sendIntervalMs, responseTimeoutMs, port, sendMethod, initialQueue,
                         ATModemTimings(), parent)
{
}

ATModemSMSProvider::ATModemSMSProvider(int sendIntervalMs, int responseTimeoutMs, const QString &port,
                                       int sendMethod, const AbstractSMSProvider::Queue &initialQueue,
                                       const ATModemTimings &timings, QObject *parent)
    : SerialModemProvider(sendIntervalMs, int(StationEnums::Type::GSM), 3, responseTimeoutMs, initialQueue, port,
                          timings.portRetryMs, parent)
    , sendMethod(sendMethod)
    , timings(timings)
{
    traceEnabled = qEnvironmentVariableIsSet("DRAVIN_AT_DEBUG");
    // Started last, because the worker uses sendMethod, timings and the overrides of this class,
    // which do not exist yet while the base constructor runs.
    startWorker();
}

ATModemSMSProvider::~ATModemSMSProvider()
{
    // The worker has to end here and not in a base destructor: by then the timings and the probe
    // and converse overrides it uses would be gone.
    finishWorker();
}

QString ATModemSMSProvider::name() const
{
    return QStringLiteral("ATModem (%1)").arg(portName());
}

bool ATModemSMSProvider::probe(QSerialPort &port)
{
    // Leftover input has to go first, or an old "OK" would be taken for the answer to this "AT".
    port.clear(QSerialPort::Input);
    port.readAll();
    const std::optional<QByteArray> reply = execCommand(port, "AT\r", Ok, timings.probeMs);
    if (reply)
        qDebug().noquote() << port.portName() << QDebug::toString(reply->trimmed());
    else
        qDebug().noquote() << port.portName() << "No answer";
    return reply.has_value();
}

void ATModemSMSProvider::converse(QSerialPort &port)
{
    // The replies to these setup commands are not checked. readInbox repeats the text mode and
    // character set commands and ends the run if either fails.
    execCommand(port, "AT+CPMS=\"ME\",\"SM\",\"ME\"\r", Ok, timings.commandMs);
    execCommand(port, "AT+CMGF=1\r", Ok, timings.commandMs);
    // Turns off unsolicited new-message notices, which could otherwise arrive in the middle of a
    // command's reply. Incoming messages are found by polling the inbox instead.
    execCommand(port, "AT+CNMI=0,0,0,0,0\r", Ok, timings.commandMs);
    execCommand(port, "AT+CSCS=\"UCS2\"\r", Ok, timings.commandMs);
    setAvailable(true);

    // Lives as long as one run and is passed by reference, so a mode that sendMessage switches to
    // also serves the next messages. A new run starts again from the configured choice, with text
    // mode for automatic.
    int autoMethod = sendMethod == PIRUNSettings::AtMethodPDU ? PIRUNSettings::AtMethodPDU
                                                              : PIRUNSettings::AtMethodText;
    QElapsedTimer sinceInboxRead; // monotonic: a clock set back must not stop the reading
    while (!leaving()) {
        const std::optional<AbstractSMSProvider::Message> message = takeHandedOver(timings.handoverWaitMs);
        if (message && !sendMessage(port, autoMethod, *message))
            return;
        if (leaving())
            return;
        // A run reads the inbox in its first turn.
        if (!sinceInboxRead.isValid() || sinceInboxRead.hasExpired(timings.inboxIntervalMs - 1)) {
            // Restarted before the read, so the interval runs from start to start. hasExpired is a
            // strict comparison; with 5000 ms it is given 4999, so the read is due at exactly
            // 5000.
            sinceInboxRead.start();
            if (!readInbox(port))
                return;
        }
    }
}

// Returns all input gathered, echo included, once the expected text is in it, and nullopt
// otherwise. Without a failureText, an "ERROR" does not end the wait early; the call then runs
// until its time-out.
std::optional<QByteArray> ATModemSMSProvider::execCommand(QSerialPort &port, const QByteArray &bytes,
                                                          const QByteArray &expected, int timeoutMs,
                                                          const QByteArray &failureText, const QByteArray &hidden,
                                                          const QByteArray &shownAs)
{
    // Secrets in what is written (and echoed back) never reach a trace line.
    const auto traced = [&hidden, &shownAs](QByteArray text) {
        if (!hidden.isEmpty())
            text.replace(hidden, shownAs);
        return text;
    };
    if (traceEnabled)
        qDebug().nospace().noquote() << port.portName() << ":>> " << QDebug::toString(traced(bytes));

    port.write(bytes);
    QElapsedTimer writing;
    writing.start();
    // Waits in short slices so that a stop is noticed. When writeMs runs out it goes on to read
    // all the same, and unsent bytes then show up as a missing reply.
    while (port.bytesToWrite() > 0 && writing.elapsed() < timings.writeMs && !leaving())
        port.waitForBytesWritten(WaitSliceMs);

    QByteArray buffer;
    bool failed = false;
    QElapsedTimer timer;
    timer.start();
    while (!leaving()) {
        // The wait is what is left of the time-out, between 1 and 50 ms: with 500 ms allowed and
        // 480 gone it is 20. The lower bound matters because Qt takes -1 as waiting without limit.
        port.waitForReadyRead(int(std::clamp<qint64>(timeoutMs - timer.elapsed(), 1, WaitSliceMs)));
        buffer += port.readAll();
        // The search covers the whole buffer and not just the newest bytes, so a text split over
        // two reads is still found.
        failed = !failureText.isEmpty() && buffer.contains(failureText);
        if (timer.elapsed() >= timeoutMs || failed || buffer.contains(expected))
            break;
    }

    if (traceEnabled)
        qDebug().nospace().noquote() << port.portName() << "<<: " << QDebug::toString(traced(buffer));

    // A failure text counts even beside the expected one: an "ERROR" to a message body
    // must never be taken for "sent".
    if (buffer.contains(expected) && !failed)
        return buffer;
    if (!buffer.isEmpty())
        qDebug().noquote() << "Failed! Reply does not contain: " + expected;
    return std::nullopt;
}

bool ATModemSMSProvider::sendMessage(QSerialPort &port, int &autoMethod, const AbstractSMSProvider::Message &message)
{
    SendResult result;
    if (sendMethod == PIRUNSettings::AtMethodText || sendMethod == PIRUNSettings::AtMethodPDU) {
        result = sendWithMethod(port, sendMethod, message);
    } else {
        bool retried = false;
        for (;;) {
            result = sendWithMethod(port, autoMethod, message);
            // Just a missing confirmation justifies the other mode. With no answer the modem did
            // not react at all, and a text that is too long is no fault of the modem.
            if (result != NoConfirmation)
                break;
            const bool toPdu = autoMethod == PIRUNSettings::AtMethodText;
            // Text fails, so PDU is tried; if that fails too, the mode flips back to text before
            // the loop ends. Two failures therefore leave the mode as it was, while a success on
            // the second try keeps the new one.
            autoMethod = toPdu ? PIRUNSettings::AtMethodPDU : PIRUNSettings::AtMethodText;
            emit logInfo(message.phone, tr("Автоматическая смена режима отправки SMS на %1")
                                            .arg(toPdu ? QStringLiteral("STRICT") : QStringLiteral("LAX")));
            if (retried || leaving())
                break;
            retried = true;
        }
    }

    if (leaving())
        return false; // stopping: nobody is left to hear about this message

    const QString &command = message.logText;
    switch (result) {
    case Sent:
        emit logInfo(message.phone, tr("Отправка SMS \"%1\"").arg(command));
        emit messageSent(message.id);
        return true;
    case NoAnswer:
        emit logError(message.phone, tr("Отправка SMS '%1' не удалась, нет ответа от модема").arg(command));
        // The queue puts a failed message back at its end until it is overdue. Returning false
        // ends this run, so the modem is searched for again before the next try.
        emit messageError(message.id);
        return false;
    case NoConfirmation:
        emit logError(message.phone, tr("Отправка SMS '%1' не удалась, нет подтверждения отправки").arg(command));
        emit messageError(message.id);
        return false;
    case TooLong:
        // The modem is fine; only this message can never go out in one unit, so it fails
        // once and for good instead of going round the queue again.
        emit logError(message.phone, tr("Отправка SMS '%1' не удалась, текст длиннее %2 символов")
                                         .arg(command, QString::number(SmsEncodings::MaxSeptetsPerUnit)));
        emit messageRejected(message.id);
        return true;
    }
    return false;
}

ATModemSMSProvider::SendResult ATModemSMSProvider::sendWithMethod(QSerialPort &port, int method,
                                                                  const AbstractSMSProvider::Message &message)
{
    return method == PIRUNSettings::AtMethodPDU ? sendPduMode(port, message) : sendTextMode(port, message);
}

ATModemSMSProvider::SendResult ATModemSMSProvider::sendTextMode(QSerialPort &port,
                                                                const AbstractSMSProvider::Message &message)
{
    using namespace SmsEncodings;
    // The number is sent as UCS2 hex too, because the selected character set applies to the
    // address as well as to the text.
    const QByteArray destination =
        encodeUcs2Hex(normalizePhone(QString::fromUtf8(message.phone), int(StationEnums::Type::GSM)));
    const QByteArray body = encodeUcs2Hex(QString::fromUtf8(message.password + ' ' + message.data));
    const QByteArray bodyShown = "[*** " + message.logText.toUtf8() + ']';

    // Set again for each message, since a PDU attempt before this one leaves the modem in mode 0.
    if (!execCommand(port, "AT+CMGF=1\r", Ok, timings.commandMs))
        return NoAnswer;
    qDebug().noquote() << "Sending sms:" << message.phone << ">" << message.logText;
    if (!execCommand(port, "AT+CMGS=\"" + destination + "\"\r", Prompt, timings.promptMs))
        return NoAnswer;
    // The body is hex digits, so its echo can contain neither "OK" nor "ERROR" and cannot be
    // mistaken for the modem's verdict.
    if (!execCommand(port, body + CtrlZ, Ok, timings.bodyMs, Error, body, bodyShown))
        return NoConfirmation;
    return Sent;
}

ATModemSMSProvider::SendResult ATModemSMSProvider::sendPduMode(QSerialPort &port,
                                                               const AbstractSMSProvider::Message &message)
{
    const QByteArray tpdu = SmsEncodings::buildSubmitTpdu(message.phone, message.password + ' ' + message.data);
    // Checked before any command is written, so the modem is left untouched by a message that
    // cannot be sent.
    if (tpdu.isEmpty())
        return TooLong;
    const QByteArray unit = "00" + tpdu;
    const QByteArray unitShown = "[PDU *** " + message.logText.toUtf8() + ']';

    if (!execCommand(port, "AT+CMGF=0\r", Ok, timings.commandMs))
        return NoAnswer;
    // The length is given in octets without the leading 00. The 18 hex digits of an empty message
    // to 9876 are announced as 9; a count that includes the 00 would not match the unit.
    const bool prompted =
        execCommand(port, "AT+CMGS=" + QByteArray::number(tpdu.size() / 2) + '\r', Prompt, timings.promptMs)
            .has_value();
    qDebug().noquote() << "Sending sms:" << message.phone << ">" << message.logText;
    if (!prompted)
        return NoAnswer;
    if (!execCommand(port, unit + CtrlZ, Ok, timings.bodyMs, Error, unit, unitShown))
        return NoConfirmation;
    return Sent;
}

bool ATModemSMSProvider::readInbox(QSerialPort &port)
{
    const bool textMode = execCommand(port, "AT+CMGF=1\r", Ok, timings.commandMs).has_value();
    // In UCS2 a text reading "OK" arrives as 004F004B, so it cannot end the wait for the listing
    // too early.
    const bool ucs2 = textMode && execCommand(port, "AT+CSCS=\"UCS2\"\r", Ok, timings.commandMs).has_value();
    const std::optional<QByteArray> listing = execCommand(port, "AT+CMGL=\"ALL\"\r", Ok, timings.commandMs);

    if (!textMode || !ucs2 || !listing) {
        emit logError(QByteArray(), tr("Не удается получить доступ к модему"));
        return false;
    }
    // An empty listing with its echo is exactly 20 bytes long, so polling an empty inbox prints
    // nothing here.
    if (listing->size() > 20)
        qDebug() << "Received data" << *listing;

    const SmsEncodings::InboxListing inbox = SmsEncodings::decodeInboxListing(*listing);
    // Nothing is cleared from the modem that has not been reported somewhere.
    for (const QString &raw : inbox.undecodable)
        emit logError(QByteArray(), tr("Не удалось прочитать SMS из памяти модема: %1").arg(raw));
    for (const SmsEncodings::InboxSms &sms : inbox.messages) {
        // The sender's number is all there is to link a reply to a sent message; the queue code
        // does that matching.
        emit unknownReplyReceived(sms.sender.toUtf8(), sms.text.toUtf8());
        emit logInfo(sms.sender.toUtf8(), tr("Получено SMS \"%1\"").arg(sms.text));
        qDebug() << "Decoded as: " + sms.sender + ":" + sms.text;
    }
    // Deletes messages already read. Listing them has marked them as read, so a message that
    // arrives between the listing and this command is still unread and stays for the next round.
    if (!inbox.isEmpty())
        execCommand(port, "AT+CMGD=0,1\r", Ok, timings.commandMs);
    return true;
}
