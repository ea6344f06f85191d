#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

// Collects items from any thread and hands them, one period after the first of a batch came, to
// a flush function on a worker thread of its own, so that slow writes (SQLite) never block the
// producers. With nothing to write the worker sleeps until something comes.
// Producers only take a short lock to append; the worker swaps the whole pending vector out.
// Nothing added is lost: the destructor flushes what is still pending after the worker ends,
// and drain() flushes at once on the caller's thread (used before the database switches).
template <typename T>
class Batcher
{
public:
    using FlushFunction = std::function<void(const std::vector<T> &)>;

    Batcher(qint64 periodMSecs, FlushFunction flush)
        : period(periodMSecs)
        , flushFunction(std::move(flush))
    {
        running.store(true);
        worker = std::thread([this] { workLoop(); });
    }

    ~Batcher()
    {
        {
            QMutexLocker lock(&mutex);
            running.exchange(false);
            itemAdded.wakeAll();
        }
        {
            QMutexLocker lock(&flushMutex);
            wake.wakeAll();
        }
        worker.join();
        drain();
    }

    Batcher(const Batcher &) = delete;
    Batcher &operator=(const Batcher &) = delete;

    void add(const T &item)
    {
        QMutexLocker lock(&mutex);
        pending.push_back(item);
        if (pending.size() == 1)
            itemAdded.wakeOne();
    }

    // For the flush function: items it could not write go back ahead of everything added
    // since, so that the next flush writes them first and in their order.
    void putBack(const std::vector<T> &items)
    {
        QMutexLocker lock(&mutex);
        pending.insert(pending.begin(), items.begin(), items.end());
        // A drain on another thread may have put them back while the worker sleeps idle.
        if (!pending.empty())
            itemAdded.wakeOne();
    }

    // Flushes everything pending now, on the calling thread. Waits for a flush the worker is
    // running, so the two never overlap and batches keep their order.
    void drain()
    {
        QMutexLocker lock(&flushMutex);
        flushPending();
    }

private:
    void workLoop()
    {
        while (running.load()) {
            {
                QMutexLocker lock(&mutex);
                while (running.load() && pending.empty())
                    itemAdded.wait(&mutex);
            }
            // A batch has begun: let it gather for one period. The wait releases flushMutex,
            // so drain() can run while the worker sleeps.
            QMutexLocker lock(&flushMutex);
            QDeadlineTimer deadline(period > 0 ? period : 0);
            while (running.load() && !deadline.hasExpired())
                wake.wait(&flushMutex, deadline);
            flushPending();
        }
    }

    // Caller holds flushMutex.
    void flushPending()
    {
        std::vector<T> batch;
        {
            QMutexLocker lock(&mutex);
            batch.swap(pending);
        }
        if (!batch.empty())
            flushFunction(batch);
    }

    const qint64 period;
    const FlushFunction flushFunction;
    std::vector<T> pending;
    QMutex mutex;             // guards pending only
    QWaitCondition itemAdded; // ends the worker's idle sleep when a batch begins
    QMutex flushMutex;        // one flush at a time: worker or drain()
    QWaitCondition wake;      // ends the worker's sleep early on destruction
    std::atomic_bool running{false};
    std::thread worker;
};
