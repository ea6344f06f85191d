#pragma once

#include "protocol/AbstractStationSync.h"

#include <functional>
#include <vector>

// The cabinets' text protocol: every request of the station object becomes one short command
// (logged, then queued on the transport with the station's address and password), and every
// reply line from this station's address is dispatched by its prefix to a reader that turns it
// into typed signals and log entries. The LoRa variant inherits both sides unchanged.
class SMSStationSync : public AbstractStationSync
{
    Q_OBJECT
public:
    SMSStationSync(std::shared_ptr<AbstractSMSProvider> provider, PIRUNLogListModel *logModel,
                   const QString &name, const QString &phone, const QString &password);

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

public slots:
    // A reply text: from this station's address it is split into lines, each handled in order.
    void onReceived(QByteArray phone, QByteArray data) override;

protected:
    enum class LogKind { Info, Success, Error, Alert };
    // Every entry this object makes goes through here, into the system log.
    virtual void writeLog(LogKind kind, const QString &text);

private:
    struct ReplyHandler
    {
        QString prefix; // lower case, compared ignoring case with the line's beginning
        bool (SMSStationSync::*handle)(const QString &line); // false: the line is declined
    };

    // One table for every station: thousands of stations each holding a copy cost megabytes.
    static const std::vector<ReplyHandler> &replyHandlers();
    void dispatchLine(const QString &line);

    void sendText(const QString &text, int expectedReplies = 1);
    // Queues a command with the one form in which every log shows it.
    void queueCommand(const QByteArray &command, int expectedReplies, const QString &shown);
    // False (with an error entry) when an argument the operator typed would not reach the
    // cabinet intact.
    bool acceptArgument(const QString &value, const QString &refusal);

    // Status replies.
    bool onAutoModeReply(const QString &line);
    bool onManualModeReply(const QString &line);
    bool onStatusMode(const QString &line);
    bool onTemperature(const QString &line);
    bool onContactorStatus(const QString &line);
    bool onRelayStatus(const QString &line);
    bool onLineLevelStatus(const QString &line);
    bool onElectricalData(const QString &line);
    bool onDeviceTime(const QString &line);
    bool onElectricalSummary(const QString &line);
    bool onContactorSwitched(const QString &line);
    bool onLineLevelsSet(const QString &line);
    bool onPowerOnTime(const QString &line);
    bool onRssi(const QString &line);
    bool onSentMessages(const QString &line);
    // Configuration replies and acknowledgements.
    bool onCoordinates(const QString &line);
    bool onRs485Addresses(const QString &line);
    bool onAlertPhones(const QString &line);
    bool onAlertMargins(const QString &line);
    bool onTimeSet(const QString &line);
    bool onCoordinatesSet(const QString &line);
    bool onAlertPhonesSet(const QString &line);
    bool onAlertMarginsSet(const QString &line);
    bool onNormalRadioConfigSet(const QString &line);
    bool onAlarmRadioConfigSet(const QString &line);
    // Schedules and tariffs.
    bool onSchedule(const QString &line);
    bool onLineSchedule(const QString &line);
    bool onScheduleWritten(const QString &line);
    bool onTariffs(const QString &line);
    // Statistics.
    bool onMeterStatistics(const QString &line);
    bool onPhaseStatistics(const QString &line);
    bool onStatistics(const QString &line, int bodyStart, bool phaseRecords);
    bool onIgnoredLine(const QString &line);

};
