#pragma once

#include "core/StationEnums.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// Texts of the cabinet commands that take arguments. The fixed ones ("GETSTATUS", …) are
// written where they are sent.

// "GETSTAT T1=dd.MM.yyyy;HH:mm; T2=…; INT=hh:mm;", the dates in the zone each one carries.
QString statisticsPeriodText(const QDateTime &time);
QString statisticsIntervalText(int intervalSec);
QString statisticsCommand(const QDateTime &from, const QDateTime &to, int intervalSec);

// "SETTIME dd.MM.yyyy; HH:mm:ss; [-]hh;": the cabinet's local time for a zone of `hours`,
// whose fraction shifts the clock but not the (rounded) zone number.
QString timeCommand(double hours, const QDateTime &nowUtc);

QString coordinatesCommand(double latitude, double longitude);

// "SETRELE 1 3": the numbers of the lines that are lit (neither Off nor Power0).
QString relayStateCommand(const std::vector<StationEnums::State> &states);
// "PLCSET OFF 0 100 70": every line's level code.
QString lineLevelCommand(const std::vector<StationEnums::State> &states);

QString addressesCommand(qlonglong contactor, const QString &meter);
QString contactorAddressCommand(qlonglong contactor);
QString meterAddressCommand(const QString &meter);

// "SETPN P1=…; … P5=…;": entries longer than 5 characters in GSM form, the rest "empty".
QString alertPhonesCommand(const QStringList &phones);

QString alertTargetsCommand(double excessPercent, double shortfallPercent);

QString radioConfigCommand(bool alarm, qlonglong frequency, int power, int bandwidth,
                           int spreadingFactor, int codingRate, QChar mode, const QString &address);

QString passwordCommand(const QString &newPassword);

// Whether an argument the operator typed reaches the cabinet intact inside a command: only
// Latin-1 characters travel, and ";" or "=" would end the argument early.
bool isSendableArgument(const QString &text);

// A command as it may appear in any log: the new password of "SETSMSPWD" shows as "***".
QString commandTextForLog(const QByteArray &command);
