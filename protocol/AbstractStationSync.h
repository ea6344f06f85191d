/*
 * Declares the contract between a station's owner and the protocol that talks to its cabinet.
 * Calls go down through the request and setRemote operations to sendCommand, and answers come back
 * later as typed signals, so no operation returns a result. Transport events enter by the public
 * slots, which subclasses override to parse the data, and the message state follows them. The
 * provider is shared and may be replaced or absent, while the log model is only pointed to.
 */
#pragma once

#include "core/Station.h"
#include "core/StationEnums.h"
#include "transport/AbstractSMSProvider.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstddef>
#include <memory>
#include <tuple>
#include <vector>

class PIRUNLogListModel;

// The conversation between one station object and its cabinet: holds the station's name,
// address and password and the shared transport, follows the transport's signals to keep the
// state of the latest exchange with this station, and declares the typed signals of the reply
// side and the command operations the concrete protocol implements.
class AbstractStationSync : public QObject
{
    Q_OBJECT
public:
    // State of the latest exchange, not a history: a new event overwrites the former one.
    // MessageNone holds until the first transport event for this station.
    enum MessageState { MessageNone = 0, MessageSent = 1, MessageReceived = 2, MessageTimeout = 3 };

    AbstractStationSync(std::shared_ptr<AbstractSMSProvider> provider, PIRUNLogListModel *logModel,
                        const QString &name, const QString &phone, const QString &password,
                        QObject *parent = nullptr);
    ~AbstractStationSync() override;

    // Replaces the transport; signals of the previous one no longer reach this object.
    void setProvider(std::shared_ptr<AbstractSMSProvider> provider);
    // Refers to the member itself, so after setProvider the same reference shows the new
    // transport. Copy the pointer to keep the old one alive. It may be null.
    const std::shared_ptr<AbstractSMSProvider> &provider() const { return m_provider; }
    // May be null; callers check it before logging.
    PIRUNLogListModel *logModel() const { return m_logModel; }

    QString name() const { return m_name; }
    QString phone() const { return m_phone; }
    QString password() const { return m_password; }
    void setName(const QString &name);
    // Later address checks use the new number at once, so a reply still on its way from the old
    // number is no longer taken as this station's.
    void setPhone(const QString &phone);
    void setPassword(const QString &password);

    MessageState messageState() const { return m_messageState; }

    // Command operations; what they send is the concrete protocol's.
    virtual void requestConfig() = 0;
    virtual void requestStatus() = 0;
    // The meaning of scheduleKind belongs to the protocol. The SMS variant takes 0 for the relay
    // schedule and 1 or 2 for the line schedule, and ignores other values.
    virtual void requestSchedule(int scheduleKind) = 0;
    virtual void requestStatistics(QDateTime from, QDateTime to, int intervalSec) = 0;
    virtual void requestTariffs() = 0;
    // From here on the operations have empty defaults instead of being pure, so a protocol without
    // one of them still compiles.
    virtual void setRemotePassword(QString password);
    virtual void setRemoteTime(double timezoneHours);
    virtual void setRemoteCoordinates(std::tuple<double, double> coordinates);
    virtual void setRemoteMode(StationEnums::Mode mode);
    virtual void setRemoteState(std::vector<StationEnums::State> state, StationEnums::PowerControl powerControl);
    virtual void setRemoteSchedule(std::vector<SchedulePoint> schedule, int scheduleKind);
    virtual void setRemoteAddresses(qlonglong contactorAddress, QString meterAddress);
    virtual void setRemoteContactorAddress(qlonglong address);
    virtual void setRemoteMeterAddress(QString address);
    virtual void setRemoteAlertPhones(QStringList phones);
    // A list of (excess, shortfall) pairs in per cent; the SMS variant sends the first pair and
    // ignores an empty list.
    virtual void setRemoteAlertTargets(std::vector<std::tuple<double, double>> targets);
    virtual void setRemoteRadioConfig(bool alarm, qlonglong frequency, int power, int bandwidth,
                                      int spreadingFactor, int codingRate, QChar mode, QString address);
    // Takes the finished command bytes. The number of expected replies is passed on to the
    // transport along with them.
    virtual void sendCommand(QByteArray command, AbstractSMSProvider::ExpectedReplies expectedReplies) = 0;

signals:
    // The argument type is written with its class name to match the name under which it is
    // registered.
    void messageStateChanged(AbstractStationSync::MessageState state);
    void coordinatesReceived(std::tuple<double, double> coordinates);
    void scheduleReceived(std::vector<SchedulePoint> schedule);
    // Carries the schedule of a single line, whereas scheduleReceived carries a whole relay
    // schedule.
    void scheduleByLineReceived(size_t lineIndex, std::vector<SchedulePoint> schedule);
    void statisticsReceived(std::vector<StatisticsPoint> points);
    void contactorAddressReceived(qlonglong address);
    void meterAddressReceived(QString address);
    void alertPhonesReceived(QStringList phones);
    void alertTargetsReceived(std::vector<std::tuple<double, double>> targets);
    void modeReceived(StationEnums::Mode mode);
    void stateReceived(std::vector<StationEnums::State> state);
    void timeReceived(QDateTime datetime, double timezoneHours);
    void electricalDataReceived(QVariantMap data);
    void electricalSummaryReceived(QVariantMap data);
    void temperatureReceived(int temperature);
    void poweronTimeReceived(QDateTime time);
    void sentMessagesReceived(int count);
    void rssiReceived(int rssi);
    void tarifficatorReceived(Station::Tarifficator tariffs);
    void powerControlReceived(StationEnums::PowerControl powerControl);
    // The three error signals tell a waiting receiver that an answer came but held no usable data.
    void statisticsError();
    void timeError();
    void electricalSummaryError();

public slots:
    // Overrides that still want the message state updated must call the base version, as the SMS
    // variant does.
    virtual void onReceived(QByteArray phone, QByteArray data);
    virtual void onReceivedEncoded(QByteArray data);
    virtual void onSent(QByteArray phone, QByteArray data);
    virtual void onTimeout(QByteArray phone, QByteArray data);

protected:
    // Whether a transport signal concerns this station (compared under the transport's modem type).
    bool isOwnAddress(const QByteArray &phone) const;
    void setMessageState(MessageState state);

private:
    // Shared between stations, so the transport lives as long as any holder needs it.
    std::shared_ptr<AbstractSMSProvider> m_provider;
    // Not owned: the destructor leaves it alone, so the model must outlive this object.
    PIRUNLogListModel *m_logModel;
    QString m_name;
    QString m_phone;
    QString m_password;
    MessageState m_messageState = MessageNone;
};

// Makes the enum usable with QVariant and qRegisterMetaType; it has to stand after the complete
// class and outside any namespace.
Q_DECLARE_METATYPE(AbstractStationSync::MessageState)
