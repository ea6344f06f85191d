#pragma once

#include "protocol/AbstractStationSync.h"

#include <QStringList>

// A synchronisation object for tests: every command call is recorded as one line of text
// ("requestStatus", "setRemoteState 1,0,1 0", ...), nothing is sent, and the test drives the
// reply signals and the message state itself.
class RecordingStationSync : public AbstractStationSync
{
    Q_OBJECT
public:
    RecordingStationSync(std::shared_ptr<AbstractSMSProvider> provider, PIRUNLogListModel *logModel,
                         const QString &name, const QString &phone, const QString &password);
    ~RecordingStationSync() override;

    // Every object built since the last clear, newest last (null once deleted).
    static QList<RecordingStationSync *> &instances();
    static RecordingStationSync *last() { return instances().isEmpty() ? nullptr : instances().last(); }
    // All calls of every recording object since the last clear.
    static QStringList &calls();
    static void clear();

    void forceMessageState(MessageState state) { setMessageState(state); }

    void requestConfig() override;
    void requestStatus() override;
    void requestSchedule(int scheduleKind) override;
    void requestStatistics(QDateTime from, QDateTime to, int intervalSec) override;
    void requestTariffs() override;
    void setRemotePassword(QString password) override;
    void setRemoteTime(double timezoneHours) override;
    void setRemoteCoordinates(std::tuple<double, double> coordinates) override;
    void setRemoteMode(StationEnums::Mode mode) override;
    void setRemoteState(std::vector<StationEnums::State> state, StationEnums::PowerControl powerControl) override;
    void setRemoteSchedule(std::vector<SchedulePoint> schedule, int scheduleKind) override;
    void setRemoteAddresses(qlonglong contactorAddress, QString meterAddress) override;
    void setRemoteContactorAddress(qlonglong address) override;
    void setRemoteMeterAddress(QString address) override;
    void setRemoteAlertPhones(QStringList phones) override;
    void setRemoteAlertTargets(std::vector<std::tuple<double, double>> targets) override;
    void setRemoteRadioConfig(bool alarm, qlonglong frequency, int power, int bandwidth, int spreadingFactor,
                              int codingRate, QChar mode, QString address) override;
    void sendCommand(QByteArray command, AbstractSMSProvider::ExpectedReplies expectedReplies) override;

private:
    void record(const QString &call);
};
