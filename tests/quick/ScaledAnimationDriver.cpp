/*
 * Scales the animation clock by a fixed factor and drives it from its own timer between start and
 * stop.
 */
#include "ScaledAnimationDriver.h"

#include <QTimerEvent>

ScaledAnimationDriver::ScaledAnimationDriver(qreal factor, QObject *parent)
    : QAnimationDriver(parent), m_factor(factor)
{
}

qint64 ScaledAnimationDriver::elapsed() const
{
    // With factor 4, 100 ms of base time are reported as 400 ms.
    return qint64(QAnimationDriver::elapsed() * m_factor);
}

void ScaledAnimationDriver::start()
{
    QAnimationDriver::start();
    m_tick.start(16, Qt::PreciseTimer, this);
}

void ScaledAnimationDriver::stop()
{
    m_tick.stop();
    QAnimationDriver::stop();
}

void ScaledAnimationDriver::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_tick.timerId())
        advance();
    else
        QAnimationDriver::timerEvent(event);
}
