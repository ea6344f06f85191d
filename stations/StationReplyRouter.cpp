#include "StationReplyRouter.h"

#include "core/Station.h"
#include "protocol/LoRaStationSync.h"
#include "stations/StationObject.h"
#include "transport/AbstractSMSProvider.h"

#include <QHash>
#include <QPointer>

StationReplyRouter *StationReplyRouter::of(AbstractSMSProvider *provider)
{
    auto *router = provider->findChild<StationReplyRouter *>(QString(), Qt::FindDirectChildrenOnly);
    return router ? router : new StationReplyRouter(provider);
}

StationReplyRouter::StationReplyRouter(AbstractSMSProvider *provider)
    : QObject(provider)
    , m_modemType(provider->modemType())
{
    connect(provider, &AbstractSMSProvider::received, this, &StationReplyRouter::onReceived);
    connect(provider, &AbstractSMSProvider::receivedEncoded, this, &StationReplyRouter::onReceivedEncoded);
    connect(provider, &AbstractSMSProvider::sent, this, &StationReplyRouter::onSent);
    connect(provider, &AbstractSMSProvider::timeout, this, &StationReplyRouter::onTimeout);
}

void StationReplyRouter::add(const QString &address, StationObject *station)
{
    m_stations.insert(address, station);
}

void StationReplyRouter::remove(const QString &address, StationObject *station)
{
    m_stations.remove(address, station);
}

void StationReplyRouter::onReceived(const QByteArray &phone, const QByteArray &data)
{
    deliver(phone, data, &AbstractStationSync::onReceived);
}

void StationReplyRouter::onSent(const QByteArray &phone, const QByteArray &data)
{
    deliver(phone, data, &AbstractStationSync::onSent);
}

void StationReplyRouter::onTimeout(const QByteArray &phone, const QByteArray &data)
{
    deliver(phone, data, &AbstractStationSync::onTimeout);
}

// A station's new synchronisation object connects itself to the transport, but not in time for
// the signal being delivered now: that one is handed over here.
void StationReplyRouter::deliver(const QByteArray &phone, const QByteArray &data, SyncSlot slot)
{
    const QString address = normalizePhone(QString::fromUtf8(phone), m_modemType);
    if (address.isEmpty())
        return;
    wake(m_stations.values(address), [&](AbstractStationSync *sync) { (sync->*slot)(phone, data); });
}

void StationReplyRouter::wake(const QList<StationObject *> &stations,
                              const std::function<void(AbstractStationSync *)> &handOver)
{
    // Making a station's object takes it off this router, and what it then does may end others.
    QList<QPointer<StationObject>> woken(stations.cbegin(), stations.cend());
    for (const QPointer<StationObject> &station : woken)
        if (AbstractStationSync *sync = station ? station->sync() : nullptr)
            handOver(sync);
}

void StationReplyRouter::onReceivedEncoded(const QByteArray &data)
{
    // Only LoRa stations read these frames. A frame is opened once per password in use, and wakes
    // the stations whose address it carries.
    QHash<QString, QString> senderByPassword;
    QList<StationObject *> addressed;
    for (auto it = m_stations.cbegin(); it != m_stations.cend(); ++it) {
        if (it.value()->modemType() != StationEnums::Type::LoRa)
            continue;
        const QString password = it.value()->password();
        auto sender = senderByPassword.find(password);
        if (sender == senderByPassword.end()) {
            const QByteArray address = LoRaStationSync::openFrame(data, password).first;
            sender = senderByPassword.insert(password, normalizePhone(QString::fromUtf8(address), m_modemType));
        }
        if (!sender->isEmpty() && *sender == it.key())
            addressed.append(it.value());
    }
    wake(addressed, [&](AbstractStationSync *sync) { sync->onReceivedEncoded(data); });
}
