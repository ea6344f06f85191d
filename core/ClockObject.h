#pragma once

#include <QDateTime>
#include <QObject>

// The program's clock (Clock) as QML reads it, through the singleton Clock: pages take "now"
// from here, so a fixed clock fixes their time as it fixes the native code's.
class ClockObject : public QObject
{
    Q_OBJECT
public:
    explicit ClockObject(QObject *parent = nullptr);

    // The current local time.
    Q_INVOKABLE QDateTime now() const;
};
