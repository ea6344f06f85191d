#pragma once

#include <QByteArray>
#include <QMultiHash>
#include <QObject>
#include <QString>

#include <functional>

class AbstractSMSProvider;
class AbstractStationSync;
class StationObject;

// Wakes the stations of one transport that have no synchronisation object yet. A station
// makes that object only when it first talks or is talked to; until then it is listed here
// under its address, and a message from (or a report about) that address makes the station's
// object and hands the message to it. Stations that have one hear the transport themselves.
class StationReplyRouter : public QObject
{
    Q_OBJECT
public:
    // The router of a transport, made on first use; it lives as long as the transport.
    static StationReplyRouter *of(AbstractSMSProvider *provider);

    void add(const QString &address, StationObject *station);
    void remove(const QString &address, StationObject *station);

private:
    explicit StationReplyRouter(AbstractSMSProvider *provider);

    using SyncSlot = void (AbstractStationSync::*)(QByteArray, QByteArray);

    void onReceived(const QByteArray &phone, const QByteArray &data);
    void onReceivedEncoded(const QByteArray &data);
    void onSent(const QByteArray &phone, const QByteArray &data);
    void onTimeout(const QByteArray &phone, const QByteArray &data);
    void deliver(const QByteArray &phone, const QByteArray &data, SyncSlot slot);
    void wake(const QList<StationObject *> &stations, const std::function<void(AbstractStationSync *)> &handOver);

    const int m_modemType;
    QMultiHash<QString, StationObject *> m_stations; // normalised address -> stations
};
