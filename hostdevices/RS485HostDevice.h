#pragma once

#include "HostDeviceBase.h"
#include "RS485PortManager.h"
#include "RS485RadioConfig.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QSerialPort;

// The host device for field devices on an RS485 bus. It has no thread of its own:
// it holds one port of the shared port manager, hands each packet to the port's
// worker as a request and turns the manager's reports on its own requests (told
// apart by request id, since several devices may share a port) into packet signals.
class RS485HostDevice : public HostDeviceBase<RS485RadioConfig>
{
    Q_OBJECT
public:
    // The manager is not owned and must outlive the device.
    RS485HostDevice(RS485PortManager *manager, const QString &port, const RS485RadioConfig &config,
                    QObject *parent = nullptr);
    ~RS485HostDevice() override;

    QString name() const override;
    bool isAttached() const override;
    // Both false while detached. The blocking form is true once the request was written.
    bool enqueuePacket(const PacketData &packet, const RS485RadioConfig &config) override;
    bool tryEnqueuePacket(const PacketData &packet, const RS485RadioConfig &config) override;
    // A new configuration takes effect with the next packet.
    void applyConfig() override {}

    QString port() const;
    // Moves the device to another port name (empty: none).
    void setPort(const QString &port);

    static SerialSettings portSettings(const RS485RadioConfig &config);
    // How long the port listens after writing the packet, before the character time.
    static int replyWaitTime(const RS485RadioConfig &config, const PacketData &packet);
    // The bytes put on the bus: the packet's frame, with its CRC-16/MODBUS appended
    // high byte first while autoCrc is on and rawMode off.
    static QByteArray wireData(const RS485RadioConfig &config, const QByteArray &data);
    // Whether a reply passes the configuration's checks (raw mode: unchecked).
    static bool acceptsReply(const RS485RadioConfig &config, const QByteArray &reply);

    // For callers that drive a serial port themselves.
    static std::optional<QByteArray> readAvailable(QSerialPort &port, int timeoutMs);
    static bool writeData(QSerialPort &port, const QByteArray &bytes);
    bool writePacket(QSerialPort &port, const PacketData &packet) const;

private slots:
    void onPortOpen(const QString &port);
    void onPortClose(const QString &port);

private:
    struct Relay;

    bool handOver(const PacketData &packet, const RS485RadioConfig &config, bool waitUntilWritten);
    // Run in the port worker's thread, through the relay.
    void onDataSent(const QString &port, const QUuid &id, const QByteArray &data, bool replyExpected);
    void onDataReceived(const QString &port, const QUuid &id, const QByteArray &data);
    void onDataNotReceived(const QString &port, const QUuid &id, const QByteArray &original);
    // Under m_mutex: the report is on this device's port and about one of its requests.
    bool ownsLocked(const QString &port, const QUuid &id) const;
    bool isOwnPort(const QString &port) const;

    RS485PortManager *const m_manager;
    mutable QMutex m_mutex; // guards m_port and m_pendingConfigs
    QString m_port;
    std::atomic<bool> m_attached{false};
    const bool m_debug;
    QHash<QUuid, RS485RadioConfig> m_pendingConfigs;
    std::shared_ptr<Relay> m_relay;
    QList<QMetaObject::Connection> m_dataConnections;
};
