/*
 * Builds the worker's pause on a condition variable: wakeAll() ends the wait of every thread then
 * inside waitForWake().
 */
#include "AbstractHostDevice.h"

#include <QMutexLocker>

AbstractHostDevice::AbstractHostDevice(QObject *parent)
    : QObject(parent)
{
}

bool AbstractHostDevice::waitForWake(unsigned long msecs)
{
    QMutexLocker locker(&m_waitMutex);
    return m_waitCondition.wait(&m_waitMutex, msecs);
}

void AbstractHostDevice::wakeAll()
{
    m_waitCondition.wakeAll();
}
