#include "StatisticsExportRunner.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

StatisticsExportRunner::StatisticsExportRunner(QObject *parent)
    : QObject(parent)
{
}

StatisticsExportRunner::~StatisticsExportRunner()
{
    for (QFuture<void> &job : m_jobs)
        job.waitForFinished();
}

void StatisticsExportRunner::start(std::function<bool()> job)
{
    m_jobs.removeIf([](const QFuture<void> &running) { return running.isFinished(); });
    m_jobs.append(QtConcurrent::run(QThreadPool::globalInstance(), [this, job = std::move(job)] {
        bool ok = false;
        try {
            ok = job();
        } catch (...) {
            // An allocation failure or a library check: the file counts as not written.
        }
        // Delivered on the runner's thread; dropped with the runner if it goes first.
        QMetaObject::invokeMethod(this, [this, ok] { emit finished(ok); }, Qt::QueuedConnection);
    }));
}
