#pragma once

#include "core/Station.h"
#include "transport/AbstractSMSProvider.h"

#include <QByteArray>
#include <QHash>
#include <QRandomGenerator>
#include <QString>

// A transport without hardware: every phone it is asked to send to becomes a simulated
// cabinet, generated on first contact, that answers the cabinet commands with a real
// cabinet's reply texts after a random delay of some seconds.
class DebugSMSProvider : public AbstractSMSProvider
{
    Q_OBJECT
public:
    DebugSMSProvider(int sendIntervalMs, int responseTimeoutMs, const Queue &initialQueue = {},
                     QObject *parent = nullptr);

    void stop() override;
    bool isAvailable() const override { return true; }
    QString name() const override { return QStringLiteral("Debug Modem"); }

    // Tests only: reply delays are multiplied by scale, random values come from random
    // (nullptr: the global generator). Applies to every simulated cabinet from then on.
    static void setTestSeams(double delayScale, QRandomGenerator *random);

    // The cabinet's shape follows its phone: a "3" gives four lines, a "9" dimmed lines.
    static int lineCount(const QString &phone);
    static bool isDimming(const QString &phone);
    static QString stateToText(int state);
    static int textToState(const QString &text);

    // The simulated cabinet of a phone, when it was contacted; for tests and diagnostics.
    const Station *simulatedStation(const QString &phone) const;

protected:
    void transmitMessage(Message &message) override;

private:
    void scheduleReply(const QByteArray &phone, const QByteArray &reply, int minimumSeconds, int maximumSeconds);
    void logReceived(const QByteArray &phone, const QByteArray &data);
    Station generateStation(const QString &phone) const;
    // Returns true when the command was recognised (and a reply scheduled, if the row has one).
    bool answer(const QByteArray &phone, const QByteArray &command, Station &cabinet);
    // The one place where a statistics request ("GETSTAT") is answered.
    void answerStatistics(const QByteArray &phone, const QByteArray &command, Station &cabinet);

    QString statusReply(const Station &cabinet, const QString &phone) const;
    static QString scheduleReplyText(const Station &cabinet);
    static QString lineScheduleReplyText(const Station &cabinet, int line);
    QString setLevels(const QByteArray &command, Station &cabinet) const;
    QString switchRelays(const QByteArray &command, Station &cabinet) const;
    static QString setCoordinates(const QByteArray &command, Station &cabinet);

    static QRandomGenerator *random();
    static double uniform();

    double m_baseLatitude = 0;
    double m_baseLongitude = 0;
    QHash<QString, Station> m_simulatedStations;
};
