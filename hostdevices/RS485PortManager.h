#pragma once

#include "RS485RadioConfig.h"
#include "SerialSettings.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <memory>
#include <vector>

class QSerialPort;

// Owns the RS485 serial ports of the radio layer. Each port in use gets one worker
// thread that finds and opens it, applies each request's serial settings, writes
// the request and listens for the reply for the time the request states. Devices
// share a port by holder counts: the first holder creates the worker, the last one
// destroys it. Requests are opaque bytes tagged with an id that travels back in
// every signal; the manager knows nothing of frames or checksums.
class RS485PortManager : public QObject
{
    Q_OBJECT
public:
    // "name[#serial]": the serial number, when given, decides which adapter is meant.
    struct PortId
    {
        QString name;
        QString serialNumber;

        // The name alone when there is no serial number, else name#serial.
        QString canonical() const;
        // Whether this port id addresses the port of a worker created from `worker`:
        // a serial number decides; a name-only port id matches only a worker without one.
        bool addresses(const PortId &worker) const;
    };

    struct Request
    {
        QUuid sourceId;
        QByteArray data;           // may be empty
        int replyWaitTime = 0;     // ms to listen after writing, before the character time
        bool replyExpected = false; // silence afterwards counts as a missed reply
        SerialSettings settings;
    };

    class PortWorker;

    explicit RS485PortManager(QObject *parent = nullptr);
    ~RS485PortManager() override;

    // Holder count after the call. A new holder of an existing port keeps the port's
    // own settings and hears portOpened at once when the port is open.
    int acquirePort(const QString &portId, const SerialSettings &settings);
    // Remaining holders; 0 when the port was dropped, -1 for an unknown port id.
    int releasePort(const QString &portId);
    int portUsers(const QString &portId) const;

    // True once the worker has written the request. False for an unknown port id, and
    // when the request was not written within the send wait or before the port run
    // ended: it is then withdrawn and never sent.
    bool enqueueRequest(const QString &portId, const QUuid &sourceId, const QByteArray &data, int replyWaitTime,
                        bool replyExpected, const SerialSettings &settings);
    // Queues without waiting; false only for an unknown port id.
    bool tryEnqueueRequest(const QString &portId, const QUuid &sourceId, const QByteArray &data, int replyWaitTime,
                           bool replyExpected, const SerialSettings &settings);

    // Each system port's name, and name#serial where it has a serial number.
    static QStringList availablePortIds();

    static PortId parsePortId(const QString &portId);
    static SerialSettings makeSerialSettings(int baudRate, RS485PortSettings::DataBits dataBits,
                                             RS485PortSettings::StopBits stopBits, RS485PortSettings::Parity parity,
                                             RS485PortSettings::FlowControl flowControl, int delayAfterReceive);
    static SerialSettings serialSettingsOf(const QSerialPort &port, int delayAfterReceive);
    // Milliseconds per character: data bits + start bit, one more for a second (or
    // half) stop bit and one for parity; 8N1 counts 9 bits.
    static double byteTime(const SerialSettings &settings);
    // Settings that differ from the given ones in every field.
    static SerialSettings differentSerialSettings(const SerialSettings &settings);

    // Seams for tests; the defaults are the line's own times.
    void setSendWaitMs(int msecs) { m_sendWaitMs = msecs; }
    int sendWaitMs() const { return m_sendWaitMs; }
    void setReopenGuardMs(qint64 msecs) { m_reopenGuardMs = msecs; }
    qint64 reopenGuardMs() const { return m_reopenGuardMs; }

signals:
    void portOpened(const QString &name);
    void portClosed(const QString &name);
    void dataSent(const QString &name, const QUuid &sourceId, const QByteArray &data, bool replyExpected);
    // sourceId is that of the request of the cycle, null when the port was idle.
    void dataReceived(const QString &name, const QUuid &sourceId, const QByteArray &data);
    void dataNotReceived(const QString &name, const QUuid &sourceId, const QByteArray &requestData);

private:
    // Under m_mutex.
    PortWorker *findWorker(const QString &portId) const;
    bool enqueue(const QString &portId, const Request &request, bool waitUntilWritten);

    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<PortWorker>> m_workers; // in order of creation
    const bool m_debug;
    std::atomic<int> m_sendWaitMs{5000};
    std::atomic<qint64> m_reopenGuardMs{60000};
};
