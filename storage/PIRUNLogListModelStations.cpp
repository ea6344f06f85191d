// The log calls of the station objects. The station object and the log model point at each
// other; this file builds once the station object's header is part of the tree.
#include "storage/PIRUNLogListModel.h"

#if __has_include("stations/StationObject.h")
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
#endif
