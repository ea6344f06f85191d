#pragma once

#include "protocol/SMSStationSync.h"

#include <utility>

// The synchronisation object of a station reached over the LoRa modem. It sends the
// same commands and parses replies with the same table as the SMS variant; it also
// decrypts the payloads the transport passes on still encrypted (unsolicited frames,
// keyed by the station's password and the frame's counter bytes), and records every
// reply of its station in the system log.
class LoRaStationSync : public SMSStationSync
{
    Q_OBJECT

public:
    LoRaStationSync(std::shared_ptr<AbstractSMSProvider> provider, PIRUNLogListModel *logModel,
                    const QString &name, const QString &phone, const QString &password);

    // The sender's address and the text of an unsolicited frame opened with a station's
    // password; both empty when it does not open to a reply.
    static std::pair<QByteArray, QByteArray> openFrame(const QByteArray &data, const QString &password);

public slots:
    void onReceived(QByteArray phone, QByteArray data) override;
    void onReceivedEncoded(QByteArray data) override;
};
