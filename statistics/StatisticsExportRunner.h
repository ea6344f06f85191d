#pragma once

#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>

// Runs export jobs on Qt's global thread pool and reports each one's end on its own thread.
// Destroying the runner waits for the jobs still running, so what they read outlives them.
class StatisticsExportRunner : public QObject
{
    Q_OBJECT
public:
    explicit StatisticsExportRunner(QObject *parent = nullptr);
    ~StatisticsExportRunner() override;

    // Queues the job; `finished` follows with its result, or with false when it threw.
    void start(std::function<bool()> job);

signals:
    void finished(bool ok);

private:
    QList<QFuture<void>> m_jobs;
};
