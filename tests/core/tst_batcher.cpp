/*
 * Checks that Batcher gathers added items and hands them to a flush function in batches, without
 * loss, repetition or disorder. Flushes run on a worker thread after a period, or on the calling
 * thread through drain(), and destruction delivers what is still pending. A period of 5 ms lets
 * the worker act soon, while a very long one leaves the flush to the call under test. Where timing
 * matters, two semaphores hold a flush open: "entered" reports that it has begun and "release"
 * lets it end. What the flush function writes is guarded by a mutex, as the worker may write while
 * the test reads.
 */
#include "core/Batcher.h"

#include <QSemaphore>
#include <QtTest>

#include <memory>
#include <mutex>
#include <thread>

namespace {

// Records every batch the flush function receives, with the thread it ran on.
struct Recorder
{
    // Guards both vectors below, which grow together: threads[i] is the thread that delivered
    // batches[i].
    std::mutex lock;
    std::vector<std::vector<int>> batches;
    std::vector<std::thread::id> threads;

    // The function keeps a pointer to this recorder, so the recorder must outlive the batcher
    // using it; the tests declare it first.
    Batcher<int>::FlushFunction function()
    {
        return [this](const std::vector<int> &batch) {
            std::lock_guard<std::mutex> guard(lock);
            batches.push_back(batch);
            threads.push_back(std::this_thread::get_id());
        };
    }
    int batchCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return int(batches.size());
    }
    // Joins the batches in the order they were flushed, which shows the item order whatever the
    // batch limits were.
    std::vector<int> all()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<int> items;
        for (const auto &batch : batches)
            items.insert(items.end(), batch.begin(), batch.end());
        return items;
    }
};

} // namespace

class TestBatcher : public QObject
{
    Q_OBJECT
private slots:
    void nothingAddedNeverFlushes();
    void itemsArriveOnceInOrderOnTheWorker();
    void itemAddedDuringFlushGoesToNextBatch();
    void destructionFlushesPendingPromptly();
    void destructionDuringFlushKeepsLateItems();
    void drainFlushesOnCallerAndWaitsForWorker();
};

void TestBatcher::nothingAddedNeverFlushes()
{
    Recorder recorder;
    {
        Batcher<int> batcher(5, recorder.function());
        // Twelve periods pass, enough for a worker that flushed empty batches to be noticed.
        QTest::qWait(60);
    }
    QCOMPARE(recorder.batchCount(), 0);

    // Destroyed right after construction: stops without a flush.
    { Batcher<int> batcher(5, recorder.function()); }
    QCOMPARE(recorder.batchCount(), 0);
}

void TestBatcher::itemsArriveOnceInOrderOnTheWorker()
{
    Recorder recorder;
    std::vector<int> expected;
    {
        Batcher<int> batcher(5, recorder.function());
        batcher.add(1);
        batcher.add(2);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.batchCount(), 1, 10000);
        // Read without the lock: the worker has nothing to deliver until the producers start.
        QCOMPARE(recorder.batches.front(), (std::vector<int>{1, 2}));
        expected = {1, 2};

        // Two producers at once: each one's items stay in its own order.
        auto produce = [&batcher](int base) {
            for (int i = 0; i < 2000; ++i) {
                batcher.add(base + i);
                // Ten pauses of 2 ms in each producer spread the adding over several periods, so
                // flushes fall between the adds.
                if (i % 200 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
        // The ranges 10000 to 11999 and 20000 to 21999 do not overlap, so a value tells which
        // producer added it.
        std::thread first(produce, 10000);
        std::thread second(produce, 20000);
        first.join();
        second.join();
        for (int i = 0; i < 2000; ++i)
            expected.push_back(10000 + i);
        for (int i = 0; i < 2000; ++i)
            expected.push_back(20000 + i);
    }
    // The batcher is gone by now, so its last items have been delivered: 2 + 2000 + 2000 = 4002 in
    // all.
    const std::vector<int> all = recorder.all();
    QCOMPARE(all.size(), expected.size());
    // How the two producers interleave is left to chance, so each one's items are picked out and
    // compared separately.
    std::vector<int> firstProducer, secondProducer;
    for (int item : all) {
        if (item >= 20000)
            secondProducer.push_back(item);
        else if (item >= 10000)
            firstProducer.push_back(item);
    }
    // Positions 0 and 1 hold the first two items, 2 to 2001 the first producer's, and 2002 to 4001
    // the second's.
    QCOMPARE(firstProducer, std::vector<int>(expected.begin() + 2, expected.begin() + 2002));
    QCOMPARE(secondProducer, std::vector<int>(expected.begin() + 2002, expected.end()));
    for (const auto &batch : recorder.batches)
        QVERIFY(!batch.empty());
    // This covers a flush made during destruction too: it must also run on the worker, not on the
    // thread that destroys the batcher.
    for (std::thread::id id : recorder.threads)
        QVERIFY(id != std::this_thread::get_id());
}

void TestBatcher::itemAddedDuringFlushGoesToNextBatch()
{
    QSemaphore entered, release;
    std::mutex lock;
    std::vector<std::vector<int>> batches;
    {
        Batcher<int> batcher(5, [&](const std::vector<int> &batch) {
            {
                std::lock_guard<std::mutex> guard(lock);
                batches.push_back(batch);
            }
            // Just the first batch waits. A later one would find no second release and block for
            // good. The mutex is already free here, so the test can still read the batches.
            if (batch.front() == 1) {
                entered.release();
                release.acquire();
            }
        });
        batcher.add(1);
        QVERIFY(entered.tryAcquire(1, 5000));
        // The worker is still inside the flush of 1. add() must return without waiting for it, or
        // this thread would never reach the release below.
        batcher.add(2);
        release.release();
        QTRY_VERIFY_WITH_TIMEOUT([&] { std::lock_guard<std::mutex> guard(lock); return batches.size() == 2; }(), 10000);
    }
    QCOMPARE(batches.size(), size_t(2));
    QCOMPARE(batches[0], std::vector<int>{1});
    QCOMPARE(batches[1], std::vector<int>{2});
}

void TestBatcher::destructionFlushesPendingPromptly()
{
    Recorder recorder;
    {
        // Its period is far beyond the test's run: only the destruction can flush.
        Batcher<int> batcher(60 * 60 * 1000, recorder.function());
        batcher.add(7);
        batcher.add(8);
    }
    QCOMPARE(recorder.all(), (std::vector<int>{7, 8}));
    // Both items come in one batch, not in one flush each.
    QCOMPARE(recorder.batchCount(), 1);
}

void TestBatcher::destructionDuringFlushKeepsLateItems()
{
    QSemaphore entered, release;
    std::mutex lock;
    std::vector<int> flushed;
    // Held by pointer so that another thread can destroy it while this one controls the flush.
    auto batcher = std::make_unique<Batcher<int>>(5, [&](const std::vector<int> &batch) {
        {
            std::lock_guard<std::mutex> guard(lock);
            flushed.insert(flushed.end(), batch.begin(), batch.end());
        }
        if (batch.front() == 1) {
            entered.release();
            release.acquire();
        }
    });
    batcher->add(1);
    QVERIFY(entered.tryAcquire(1, 5000));
    batcher->add(2);
    // Destruction waits for the running flush, and that flush waits for "release": done on this
    // thread, the two would block each other.
    std::thread destroyer([&batcher] { batcher.reset(); });
    // Gives the other thread time to begin the destruction while the flush is still held.
    QTest::qWait(20);
    release.release();
    destroyer.join();
    // Needs no lock: after the join the batcher is destroyed and its worker writes no more.
    QCOMPARE(flushed, (std::vector<int>{1, 2}));
}

void TestBatcher::drainFlushesOnCallerAndWaitsForWorker()
{
    Recorder recorder;
    Batcher<int> batcher(60000, recorder.function());
    // With nothing pending, drain() returns without calling the flush function.
    batcher.drain();
    QCOMPARE(recorder.batchCount(), 0);
    batcher.add(3);
    batcher.add(4);
    batcher.drain();
    QCOMPARE(recorder.batchCount(), 1);
    QCOMPARE(recorder.batches.front(), (std::vector<int>{3, 4}));
    // The worker's period is a minute away, so this batch was delivered by drain() itself, on the
    // calling thread.
    QVERIFY(recorder.threads.front() == std::this_thread::get_id());

    // A drain while the worker flushes waits for that flush and keeps the order.
    QSemaphore entered, release;
    std::mutex lock;
    std::vector<int> flushed;
    // Declared after the semaphores, the mutex and the vector it uses by reference, so it is
    // destroyed before them.
    Batcher<int> slow(5, [&](const std::vector<int> &batch) {
        {
            std::lock_guard<std::mutex> guard(lock);
            flushed.insert(flushed.end(), batch.begin(), batch.end());
        }
        if (batch.front() == 1) {
            entered.release();
            release.acquire();
        }
    });
    slow.add(1);
    QVERIFY(entered.tryAcquire(1, 5000));
    slow.add(2);
    // drain() blocks this thread until the worker's flush ends, so the release has to come from
    // another one.
    std::thread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release.release();
    });
    slow.drain();
    releaser.join();
    // The second batcher is still alive here, hence the lock. The guard is declared later than the
    // batcher, so it lets go before the batcher's destruction.
    std::lock_guard<std::mutex> guard(lock);
    QCOMPARE(flushed, (std::vector<int>{1, 2}));
}

QTEST_GUILESS_MAIN(TestBatcher)
#include "tst_batcher.moc"
