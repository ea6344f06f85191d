#include "transport/LoRaSMSProvider.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>

#include "transport/PayloadCipher.h"
#include "transport/LoRaMessageExchange.h"
#include "transport/LoRaPayload.h"
#include "transport/LoRaSerialLink.h"

namespace {

constexpr int LoRaModemType = 1;
constexpr int LoRaSendNextThreshold = 6;
constexpr int LoRaResponseTimeoutMs = 300000;
constexpr int ShortAnswerMs = 500;
constexpr int IdleListenMs = 1000;
constexpr int DestructionWaitMs = 30000;
const QByteArray GetRf = QByteArrayLiteral("GETRF");

std::unique_ptr<PayloadCipher> makeCipher()
{
    const quint16 counter = quint16(QRandomGenerator::global()->generate() & 0xFFFF);
    return std::make_unique<PayloadCipher>(QByteArray(), quint8(counter & 0xFF), quint8(counter >> 8));
}

// Which of the six radio values an answer reports differently from the configuration.
QStringList radioMismatches(const LoRaRadioConfig &wanted, const QByteArray &answer)
{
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
    : AbstractSMSProvider(sendIntervalMs, LoRaModemType, LoRaSendNextThreshold, LoRaResponseTimeoutMs,
                          initialQueue, parent)
    , m_manualPort(port)
    , m_radioConfig(config)
    , m_cipher(makeCipher())
{
    // The whole run happens inside the new thread before its event loop would start.
    connect(&m_workerThread, &QThread::started, &m_workerThread, [this] { workLoop(); }, Qt::DirectConnection);
    connect(&m_workerThread, &QThread::finished, this, &LoRaSMSProvider::restartThread, Qt::QueuedConnection);
    m_workerThread.start(QThread::InheritPriority);
}

LoRaSMSProvider::~LoRaSMSProvider()
{
    stop();
    // Every wait of the worker gives up once interruption is requested, so this
    // returns quickly; should it not, keep waiting rather than free what it uses.
    if (!m_workerThread.wait(QDeadlineTimer(DestructionWaitMs))) {
        qWarning() << "LoRa worker still busy after" << DestructionWaitMs << "ms, waiting for it";
        m_workerThread.wait();
    }
}

void LoRaSMSProvider::stop()
{
    AbstractSMSProvider::stop();
    m_stopped = true;
    disconnect(&m_workerThread, &QThread::finished, this, &LoRaSMSProvider::restartThread);
    m_workerThread.requestInterruption();
    {
        QMutexLocker locker(&m_portWaitMutex);
        m_portWait.wakeAll();
    }
    emit stopped();
}

bool LoRaSMSProvider::isAvailable() const
{
    return m_available;
}

QString LoRaSMSProvider::name() const
{
    QMutexLocker locker(&m_stateMutex);
    return QStringLiteral("LoRa (%1; break: %2ms)").arg(m_portName).arg(m_breakTimeMs);
}

void LoRaSMSProvider::transmitMessage(Message &message)
{
    QMutexLocker locker(&m_handoverMutex);
    m_handover.push_back(message);
}

void LoRaSMSProvider::restartThread()
{
    // A finish queued before stop() must not bring the worker back.
    if (m_stopped)
        return;
    m_workerThread.start(QThread::InheritPriority);
}

void LoRaSMSProvider::setPortState(const QString &portName, int breakTimeMs)
{
    QMutexLocker locker(&m_stateMutex);
    m_portName = portName;
    m_breakTimeMs = breakTimeMs;
}

bool LoRaSMSProvider::openPort(QSerialPort &port, const QString &name)
{
    port.setPortName(name);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return port.open(QIODevice::ReadWrite);
}

bool LoRaSMSProvider::probePort(QSerialPort &port)
{
    LoRaSerialLink link(port);
    const std::optional<QByteArray> reply = link.readBurst(GetRf, ShortAnswerMs);
    if (reply)
        qDebug() << port.portName() << *reply;
    else
        qDebug() << port.portName() << "No answer";
    return reply && reply->startsWith(GetRf);
}

QString LoRaSMSProvider::findPort()
{
    QSerialPort port;
    if (!m_manualPort.isEmpty()) {
        if (!openPort(port, m_manualPort)) {
            qDebug() << "Couldn't open specified port" << m_manualPort << port.errorString();
            return QString();
        }
        const bool accepted = probePort(port);
        port.close();
        if (!accepted)
            return QString();
        qDebug() << "LoRa port specified manually" << m_manualPort;
        return m_manualPort;
    }
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (LoRaSerialLink::interrupted())
            break;
        if (!openPort(port, info.systemLocation()))
            continue;
        const bool accepted = probePort(port);
        port.close();
        if (accepted) {
            qDebug() << "Found LoRa port" << info.portName();
            return info.systemLocation();
        }
    }
    return QString();
}

void LoRaSMSProvider::waitBeforeNextSearch()
{
    QMutexLocker locker(&m_portWaitMutex);
    if (!LoRaSerialLink::interrupted())
        m_portWait.wait(&m_portWaitMutex, QDeadlineTimer(m_portSearchIntervalMs.load()));
}

void LoRaSMSProvider::configureRadio(LoRaSerialLink &link)
{
    const QByteArray setRf = m_radioConfig.toSetRfCommand();
    const std::optional<QByteArray> setAnswer = link.readBurst(setRf, ShortAnswerMs);
    if (LoRaSerialLink::interrupted())
        return;
    if (!setAnswer)
        qWarning() << "LoRa modem did not answer the radio settings";
    else if (const QStringList wrong = radioMismatches(m_radioConfig, *setAnswer); !wrong.isEmpty())
        qWarning() << "LoRa modem answered the radio settings with other values:" << wrong;

    const std::optional<QByteArray> readBack = link.read(GetRf, ShortAnswerMs);
    if (LoRaSerialLink::interrupted())
        return;
    if (!readBack || !readBack->startsWith(GetRf)) {
        qWarning() << "LoRa modem did not report its radio settings";
        return;
    }
    const LoRaRadioConfig reported = LoRaRadioConfig::fromGetRfReply(*readBack);
    if (reported.frequency == 0)
        qWarning() << "LoRa modem reported unreadable radio settings:" << *readBack;
    else if (const QStringList wrong = radioMismatches(m_radioConfig, *readBack); !wrong.isEmpty())
        qWarning() << "LoRa modem works with other radio settings than configured:" << wrong;
}

void LoRaSMSProvider::workLoop()
{
    QString found;
    while (found.isEmpty() && !LoRaSerialLink::interrupted()) {
        found = findPort();
        if (found.isEmpty())
            waitBeforeNextSearch();
    }

    {
        QSerialPort port;
        LoRaSerialLink link(port);
        if (!found.isEmpty() && !LoRaSerialLink::interrupted() && openPort(port, found)) {
            setPortState(found, 2);
            m_available = true;
            emit availableChanged();
            emit nameChanged();

            const int breakTime = link.measureBreakTime();
            link.setIdleGapReads(breakTime > 2);
            setPortState(found, breakTime);
            emit nameChanged();
            qDebug() << "Break time:" << breakTime << "/" << breakTime << "ms";

            configureRadio(link);
            serve(link);
        }
        port.close();
    }

    m_available = false;
    emit availableChanged();
    // Leave before the event loop starts, so the thread finishes as workLoop returns.
    m_workerThread.exit(0);
}

void LoRaSMSProvider::serve(LoRaSerialLink &link)
{
    LoRaMessageExchange exchange(link, *m_cipher, m_radioConfig, *this);
    QElapsedTimer sinceLastCheck;
    sinceLastCheck.start();

    while (!LoRaSerialLink::interrupted()) {
        Queue taken;
        {
            QMutexLocker locker(&m_handoverMutex);
            taken.swap(m_handover);
        }
        for (size_t i = 0; i < taken.size(); ++i) {
            if (!exchange.exchange(taken[i])) {
                // Messages taken with the refused one go back to the queue rather
                // than wait in "sending" for their time-out.
                for (size_t rest = i + 1; rest < taken.size(); ++rest)
                    emit messageError(taken[rest].id);
                return;
            }
        }

        const std::optional<QByteArray> heard = link.read(QByteArray(), IdleListenMs);
        if (heard)
            emit encodedReplyReceived(parseRxLine(*heard));

        if (sinceLastCheck.elapsed() >= m_livenessCheckIntervalMs) {
            if (!link.read(GetRf, ShortAnswerMs)) {
                if (!LoRaSerialLink::interrupted())
                    qWarning() << "LoRa modem disconnected";
                return;
            }
            sinceLastCheck.restart();
        }
    }
}
