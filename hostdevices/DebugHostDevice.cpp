/*
 * Refuses each packet and keeps one flag, m_attached, which the two simulate calls switch while
 * announcing the change. A configuration arrives through the base's setConfig(), which ends in
 * applyConfig().
 */
#include "DebugHostDevice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(debugHostDeviceLog, "debug_host_device")

DebugHostDevice::DebugHostDevice()
    : HostDeviceBase<MRFRadioConfig>(nullptr)
{
}

QString DebugHostDevice::name() const
{
    return QStringLiteral("Debug device");
}

bool DebugHostDevice::isAttached() const
{
    return m_attached;
}

bool DebugHostDevice::enqueuePacket(const PacketData &, const MRFRadioConfig &)
{
    return false;
}

bool DebugHostDevice::tryEnqueuePacket(const PacketData &, const MRFRadioConfig &)
{
    return false;
}

void DebugHostDevice::applyConfig()
{
    // config() locks the configuration mutex, which setConfig() has already released; were it
    // still held, this would deadlock.
    const QJsonDocument json(QJsonObject::fromVariantMap(config().toVariant().toMap()));
    qCDebug(debugHostDeviceLog).noquote() << "Changing current DEBUG config:"
                                          << QString::fromUtf8(json.toJson(QJsonDocument::Indented));
}

bool DebugHostDevice::simulateAttach()
{
    // A directly connected receiver that asks isAttached() here still gets false.
    emit deviceAttached(this);
    m_attached = true;
    return true;
}

void DebugHostDevice::simulateDetach()
{
    m_attached = false;
    emit deviceDetached(this);
}
