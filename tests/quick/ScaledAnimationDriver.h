#pragma once

#include <QAnimationDriver>
#include <QBasicTimer>

// Runs every animation (Qt Quick's included) on a clock that goes `factor` times as fast as the
// wall clock, so that the tests' waits for transitions and glides end sooner. Timers keep the
// wall clock. Ticks every 16 ms of wall time while animations run, as Qt's own driver does.
class ScaledAnimationDriver : public QAnimationDriver
{
public:
    explicit ScaledAnimationDriver(qreal factor, QObject *parent = nullptr);

    qint64 elapsed() const override;

protected:
    void start() override;
    void stop() override;
    void timerEvent(QTimerEvent *event) override;

private:
    qreal m_factor;
    QBasicTimer m_tick;
};
