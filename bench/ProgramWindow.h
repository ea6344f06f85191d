#pragma once

// The program's own window over a profile, as main() builds it (PIRUNManager, qrc:/main.qml), for
// benchmarks that measure what an operator's action costs with every page reacting to it; and the
// longest pause of the event loop while such an action runs.
#include "BenchProcess.h"
#include "ObjectFinder.h"

#include "app/PIRUNManager.h"
#include "app/Startup.h"
#include "stations/StationObject.h"
#include "stations/StationsListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

// Before the application object: profiles and settings in the given folder, map tiles asked of a
// dead port, and the environment the program sets for its scene.
inline void prepareForTheWindow(const QTemporaryDir &home)
{
    prepareLikeTheProgram(home);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    if (!qEnvironmentVariableIsSet("DRAVIN_TILE_SERVER"))
        qputenv("DRAVIN_TILE_SERVER", "http://127.0.0.1:9/");
    Startup::setEnvironment();
}

// After it: the program's locale, and its chatter kept out of the figures.
inline void quietLikeTheWindow()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    quietLikeTheProgram();
}

class ProgramWindow
{
public:
    explicit ProgramWindow(const QString &profile)
        : m_quiet()
        , m_manager(QCoreApplication::applicationDirPath(), profile, true, nullptr)
    {
        if (!m_manager.sceneLoaded() || !window()) {
            std::fprintf(stderr, "the window did not load\n");
            std::exit(1);
        }
        // The manager routes the log through its own handler as it starts.
        Quiet::silence();
    }

    PIRUNManager &manager() { return m_manager; }
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_manager.engine().rootObjects().value(0)); }

    QVariant js(const QString &code) const
    {
        QQmlExpression expression(qmlContext(window()), window(), code);
        const QVariant result = expression.evaluate();
        if (expression.hasError())
            std::fprintf(stderr, "script failed: %s\n", qPrintable(expression.error().toString()));
        return result;
    }

    // Shows a page through the window's navigator and lets it settle.
    void show(const QString &link) const
    {
        js(QStringLiteral("nav.show('%1')").arg(link));
        if (!QTest::qWaitFor([&] { return js(QStringLiteral("nav.currentLink")).toString() == link
                                          && !js(QStringLiteral("pageStack.busy")).toBool(); }, 60000)) {
            std::fprintf(stderr, "the page %s did not show\n", qPrintable(link));
            std::exit(1);
        }
        QTest::qWait(1000);
    }

    QObject *find(const QString &objectName) const { return TestSupport::findObject(window(), objectName); }

    // The operator has been to the map and the mass operations, and is back at the stations.
    void openThePages() const
    {
        show(QStringLiteral("map"));
        show(QStringLiteral("mass_operations"));
        show(QStringLiteral("stations"));
    }

    // Every station's once-a-minute work is no part of what is measured: the stations tick now,
    // once, and not again.
    void tickOnceAndStop()
    {
        StationsListModel &list = m_manager.stationsList();
        QSignalSpy ticked(list.stationObjects().front().get(), &StationObject::currentTimeChanged);
        list.tickTimer().setSingleShot(true);
        list.tickTimer().start(0);
        ticked.wait(70000);
        QTest::qWait(500);
    }

private:
    // The program's logging, its lines going nowhere from the window's start on
    // (DRAVIN_BENCH_VERBOSE prints them).
    struct Quiet
    {
        Quiet()
        {
            QLoggingCategory::setFilterRules(QString::fromLatin1(Startup::loggingRules));
            silence();
        }
        static void silence()
        {
            if (!qEnvironmentVariableIsSet("DRAVIN_BENCH_VERBOSE"))
                qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        }
    };

    Quiet m_quiet;
    mutable PIRUNManager m_manager;
};

// The longest pause of the event loop while `done` is false (it is first asked within the loop,
// so it may start the action), and for `afterMs` after, so that what reacts late counts too.
inline double longestPauseUntil(const std::function<bool()> &done, double *untilDoneMs, int afterMs = 1000)
{
    QElapsedTimer sinceTick;
    QElapsedTimer whole;
    double longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
    });
    tick.start(5);
    whole.start();
    sinceTick.start();
    while (!done() && whole.elapsed() < 900000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (untilDoneMs)
        *untilDoneMs = whole.nsecsElapsed() / 1e6;
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < afterMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return std::max(longest, sinceTick.nsecsElapsed() / 1e6);
}
