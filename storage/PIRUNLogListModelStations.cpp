// The log calls of the station objects (the station object and the log model point at each
// other, so each header only forward-declares the other).
#include "storage/PIRUNLogListModel.h"

#include "stations/StationObject.h"

void PIRUNLogListModel::logInfo(StationObject *source, const QString &text)
{
    logFromStation(LogMessage::Info, source, text);
}

void PIRUNLogListModel::logError(StationObject *source, const QString &text)
{
    logFromStation(LogMessage::Error, source, text);
}

void PIRUNLogListModel::logAlert(StationObject *source, const QString &text)
{
    logFromStation(LogMessage::Alert, source, text);
}

void PIRUNLogListModel::logSuccess(StationObject *source, const QString &text)
{
    logFromStation(LogMessage::Success, source, text);
}

void PIRUNLogListModel::logSystem(StationObject *source, const QString &text)
{
    logFromStation(LogMessage::System, source, text);
}

void PIRUNLogListModel::logFromStation(int type, StationObject *source, const QString &text)
{
    if (source)
        log(type, source->phone(), source->name(), text);
    else
        log(type, QString(), QString(), text);
}
