#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One entry of the system log: which station it concerns, what kind it is, its text lines
// (several when entries of one station, type and second were merged) and whether the
// operator has seen it.
struct LogMessage
{
    enum Type { Info = 0, Error = 1, Alert = 2, Success = 3, System = 4 };

    LogMessage() = default;
    LogMessage(const QString &phone, const QString &stationName, int type, const QStringList &message,
               const QDateTime &time)
        : phone(phone)
        , stationName(stationName)
        , type(type)
        , message(message)
        , time(time)
    {
    }

    static QString typeToString(int type)
    {
        switch (type) {
        case Info: return QStringLiteral("info");
        case Error: return QStringLiteral("error");
        case Alert: return QStringLiteral("alert");
        case Success: return QStringLiteral("success");
        case System: return QStringLiteral("system");
        default: return QStringLiteral("Unknown");
        }
    }

    // Exact match; an unknown text makes an "info" entry.
    static int typeFromString(const QString &text)
    {
        for (int type = Info; type <= System; ++type) {
            if (text == typeToString(type))
                return type;
        }
        return Info;
    }

    // Errors and alerts wait for the operator until seen.
    bool countsAsUnseen() const { return !seen && (type == Error || type == Alert); }

    QString phone;
    QString stationName;
    qint32 type = Info;
    QStringList message;
    QDateTime time;
    bool seen = false;
    // SystemLog row id once stored (0 while not stored): the only key that finds exactly this row.
    qint64 id = 0;
};

Q_DECLARE_METATYPE(LogMessage)
