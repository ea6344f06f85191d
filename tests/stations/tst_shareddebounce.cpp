/*
 * Checks that SharedDebounce turns repeated starts into one delayed call and that stopping or
 * destroying it cancels that call. The callbacks count into local variables, and the tests run the
 * event loop until the counts arrive. Waits for an expected call have a generous limit of 10
 * seconds, while short fixed waits afterwards catch surplus calls.
 */
#include "stations/SharedDebounce.h"

#include <QtTest>

#include <memory>
#include <vector>

class TestSharedDebounce : public QObject
{
    Q_OBJECT
private slots:
    void burstBecomesOneCall();
    void callRunsAfterTheTimeoutsPass();
    void stopAndDestructionForgetTheCall();
    void manyDebouncesEachRunOnce();
};

void TestSharedDebounce::burstBecomesOneCall()
{
    int calls = 0;
    SharedDebounce debounce(50, [&] { ++calls; });
    for (int i = 0; i < 10; ++i)
        debounce.start();
    QVERIFY(debounce.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    QVERIFY(!debounce.isActive());
    // A later start is a new call.
    debounce.start();
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 10000);
    // Four times the 50 ms timeout, long enough for a surplus second call to show up.
    QTest::qWait(200);
    QCOMPARE(calls, 2);
}

void TestSharedDebounce::callRunsAfterTheTimeoutsPass()
{
    // The call comes in a later pass of the event loop than the timeout, never inside start().
    int calls = 0;
    SharedDebounce debounce(0, [&] { ++calls; });
    debounce.start();
    QCOMPARE(calls, 0);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
}

void TestSharedDebounce::stopAndDestructionForgetTheCall()
{
    int calls = 0;
    SharedDebounce stopped(20, [&] { ++calls; });
    // Adding 100 instead of 1 tells the two apart on failure: 1 means the stopped one ran, 100 the
    // destroyed one.
    auto destroyed = std::make_unique<SharedDebounce>(20, [&] { calls += 100; });
    int witness = 0;
    SharedDebounce other(20, [&] { ++witness; });
    stopped.start();
    destroyed->start();
    // Started last with the same timeout, so once it has run, the cancelled ones would have been
    // due too.
    other.start();
    stopped.stop();
    destroyed.reset();
    QTRY_COMPARE_WITH_TIMEOUT(witness, 1, 10000);
    QCOMPARE(calls, 0);
}

void TestSharedDebounce::manyDebouncesEachRunOnce()
{
    // Restarted ones keep their place in deadline order behind the others.
    constexpr int count = 2000;
    std::vector<int> calls(count, 0);
    std::vector<std::unique_ptr<SharedDebounce>> debounces;
    for (int i = 0; i < count; ++i)
        debounces.push_back(std::make_unique<SharedDebounce>(30, [&calls, i] { ++calls[size_t(i)]; }));
    for (auto &debounce : debounces)
        debounce->start();
    // The even indices are started a second time while still pending, and must still run just
    // once.
    for (int i = 0; i < count; i += 2)
        debounces[size_t(i)]->start();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(calls.begin(), calls.end(), [](int c) { return c >= 1; }), 10000);
    QTest::qWait(100);
    QVERIFY(std::all_of(calls.begin(), calls.end(), [](int c) { return c == 1; }));
}

QTEST_MAIN(TestSharedDebounce)
#include "tst_shareddebounce.moc"
