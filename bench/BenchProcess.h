#pragma once

#include "app/Startup.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

// The benchmark process set up as the program sets itself up. Before the application object:
// profiles in the given folder, the time zone read once.
inline void prepareLikeTheProgram(const QTemporaryDir &dataHome)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    Startup::pinTimeZone();
}

// After it: SQL tracing off, and the program's own chatter kept out of the figures.
inline void quietLikeTheProgram()
{
    QLoggingCategory::setFilterRules(QStringLiteral("dravin.sql=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
