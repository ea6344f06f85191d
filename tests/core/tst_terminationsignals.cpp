/*
 * Raises SIGTERM and SIGINT inside the test process and checks where each lands. While a
 * TerminationSignals lives, a raised signal must come out as one emission of its Qt signal with
 * the signal number; once it is destroyed, the handler installed before must run again. That
 * earlier handler records the number in a global, so the second test can tell which side took a
 * signal.
 */
#include "core/TerminationSignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <csignal>

namespace {
// Atomic because it is written from inside a signal handler.
std::atomic<int> handledBefore{0};
void handlerBefore(int signal)
{
    handledBefore = signal;
}
} // namespace

// SIGTERM and SIGINT become a Qt signal on the event loop while the object lives; the handlers
// that were there before come back when it goes.
class TestTerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    void caughtSignalIsReceived_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void caughtSignalIsReceived()
    {
        QFETCH(int, signal);
        // Must exist before raise(): the default action of either signal would end the test
        // process.
        TerminationSignals watcher;
        QSignalSpy received(&watcher, &TerminationSignals::received);
        QCOMPARE(::raise(signal), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
        QCOMPARE(received.first().first().toInt(), signal);
        // Each arrival is its own.
        QCOMPARE(::raise(signal), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 10000);
    }

    void previousHandlersComeBack()
    {
        struct sigaction own = {};
        own.sa_handler = &handlerBefore;
        sigemptyset(&own.sa_mask);
        struct sigaction originalTerm = {};
        struct sigaction originalInt = {};
        QCOMPARE(::sigaction(SIGTERM, &own, &originalTerm), 0);
        QCOMPARE(::sigaction(SIGINT, &own, &originalInt), 0);
        // From here on, 0 means that handlerBefore has not run.
        handledBefore = 0;
        {
            TerminationSignals watcher;
            QSignalSpy received(&watcher, &TerminationSignals::received);
            QCOMPARE(::raise(SIGTERM), 0);
            QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
            QCOMPARE(handledBefore.load(), 0);
        }
        // raise() returns only after the handler has run, so the number can be compared at once,
        // with no wait.
        QCOMPARE(::raise(SIGINT), 0);
        QCOMPARE(handledBefore.load(), int(SIGINT));
        ::sigaction(SIGTERM, &originalTerm, nullptr);
        ::sigaction(SIGINT, &originalInt, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
