#pragma once

#include <QObject>
#include <QQmlApplicationEngine>
#include <QString>

#include "RuntimePermissionsManager.h"

// Owns every long-lived object of the program and wires them to the QML scene.
class PIRUNManager : public QObject
{
    Q_OBJECT
public:
    PIRUNManager(const QString &appDir, const QString &profile, bool debug, QObject *parent = nullptr);
    ~PIRUNManager() override;

private:
    RuntimePermissionsManager m_permissions{this};
    QString m_appDir;
    bool m_debug = false;
    QQmlApplicationEngine m_engine;
};
