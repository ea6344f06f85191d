#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class PIRUNLogListModel;
class StationsListModel;

// What the operator changed that is not stored yet: a running import and the stations' changes.
// Tells the operator when the storage refuses station changes, and before the window closes or
// the profile switches stores what it can and counts what it could not.
class UnsavedChanges : public QObject
{
    Q_OBJECT
public:
    UnsavedChanges(StationsListModel &stations, PIRUNLogListModel &log, QObject *parent = nullptr);

    struct Left
    {
        int refusedStations = 0;  // whose changes the storage still refuses (kept for a later try)
        bool importCutShort = false;  // the storage refused the rest of an import (the page tells it)
    };

    // Stores now the rest of an import, the stations' waiting changes and the log's entries;
    // gives what the storage refused.
    Left storeNow();
    // Gives up the changes the storage refuses, with a warning naming them: the operator chose
    // to leave without them.
    void dropRefused();

    // The operator's text about stations (by phone) whose changes could not be saved.
    QString refusalText(const QStringList &phones) const;

signals:
    void refused(const QString &message);

private:
    StationsListModel &m_stations;
    PIRUNLogListModel &m_log;
};
