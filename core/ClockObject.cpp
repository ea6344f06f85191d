/*
 * Passes Clock's local time on, keeping none itself.
 */
#include "ClockObject.h"

#include "core/Clock.h"

ClockObject::ClockObject(QObject *parent)
    : QObject(parent)
{
}

QDateTime ClockObject::now() const
{
    return Clock::currentDateTime();
}
