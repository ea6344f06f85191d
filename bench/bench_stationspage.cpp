// The stations list page over 1,000 and 10,000 stations (the page tests' fake list) in a
// 1600 x 900 window, with large and with compact tiles. Prints the time to the first frame after
// the page is shown, the tile delegates alive once the tiles in sight are complete, the page's
// memory per station (resident memory with the page less that with the list alone) and the mean
// frame time scrolling from the top to the bottom in 100 px steps (ten stretches of twenty steps
// spread over the whole list, the same work at both sizes). A small page shown first takes the
// process's one-time loading out of the figures.
#include "BenchFigures.h"
#include "Fakes.h"
#include "PageTestSetup.h"
#include "ProcessMemory.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int stretches = 10;
constexpr int stepsPerStretch = 20;
constexpr qreal scrollStep = 100;

const char sceneQml[] = R"(
import QtQuick
import QtQuick.Controls as QC2
import PageTest
import StationsPage 1.0 as Stations
ShellWindow {
    property string viewMode
    readonly property var page: pageStack.currentItem
    width: 1600
    height: 900
    function showPage() {
        pageStack.push(pageComponent, { "viewMode": viewMode }, QC2.StackView.Immediate)
    }
    Component {
        id: pageComponent
        Stations.StationsListPage {
        }
    }
}
)";

// Resident memory after the heap has given back what it holds free, so that memory an earlier
// run freed does not hide in the figure.
double residentMegabytes()
{
    malloc_trim(0);
    return processMemoryKiB() / 1024.0;
}

void addStations(FakeStationsListModel &stations, int count)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        stations.addFakeStation({{QStringLiteral("name"), QStringLiteral("Шкаф %1").arg(i)},
                                 {QStringLiteral("phone"), QStringLiteral("+7 900 %1").arg(i, 7, 10, QLatin1Char('0'))},
                                 {QStringLiteral("mode"), i % 3},
                                 {QStringLiteral("powerControl"), i % 2},
                                 {QStringLiteral("state"), QVariantList{1, 0, 2, 7}},
                                 {QStringLiteral("timezoneHours"), 3},
                                 {QStringLiteral("currentTime"), now},
                                 {QStringLiteral("lastStatusReply"), now},
                                 {QStringLiteral("electricalData"),
                                  QVariantMap{{QStringLiteral("p1"), 120.5},
                                              {QStringLiteral("p2"), 80.0},
                                              {QStringLiteral("p3"), 35.25}}},
                                 {QStringLiteral("electricalSummary"), QVariantMap{{QStringLiteral("P"), 1234.5 + i}}}});
    }
}

// The tiles that exist now: the grid's delegates.
int delegatesAlive(QQuickItem *grid)
{
    auto *content = grid->property("contentItem").value<QQuickItem *>();
    int tiles = 0;
    for (QQuickItem *child : content->childItems()) {
        if (child->property("held").isValid())
            ++tiles;
    }
    return tiles;
}

// Runs the event loop until every tile in sight has built its asynchronous part.
void completeTiles(QQuickWindow *window, QQuickItem *grid)
{
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        window->grabWindow();
        bool busy = false;
        auto *content = grid->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            const QVariant ready = child->property("statusRowReady").isValid() ? child->property("statusRowReady")
                                                                             : child->property("lowerPartReady");
            if (ready.isValid() && !ready.toBool())
                busy = true;
        }
        if (!busy)
            return;
    }
}

struct Figures
{
    double firstFrameMs = 0;
    int delegates = 0;
    double kilobytesPerStation = 0;
    double scrollFrameMs = 0;
};

Figures measure(PageTestSetup &setup, int count, const char *viewMode)
{
    Figures figures;
    auto engine = std::make_unique<QQmlEngine>();
    setup.qmlEngineAvailable(engine.get());
    Fakes *fakes = Fakes::of(engine.get());
    addStations(*fakes->stations(), count);

    QQmlComponent component(engine.get());
    component.setData(sceneQml, QUrl(QStringLiteral("qrc:/bench/StationsScene.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("viewMode"), viewMode}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    window->grabWindow();
    QCoreApplication::processEvents();
    const double before = residentMegabytes();

    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(window, "showPage");
    window->grabWindow();
    figures.firstFrameMs = double(timer.nsecsElapsed()) / 1e6;

    auto *page = window->property("page").value<QQuickItem *>();
    auto *grid = page ? page->property("grid").value<QQuickItem *>() : nullptr;
    if (!grid) {
        std::fprintf(stderr, "the page shows no grid\n");
        std::exit(1);
    }
    completeTiles(window, grid);
    figures.delegates = delegatesAlive(grid);
    figures.kilobytesPerStation = (residentMegabytes() - before) * 1024.0 / count;

    const qreal range = grid->property("contentHeight").toReal() - grid->height();
    qint64 frames = 0;
    qint64 nanoseconds = 0;
    for (int stretch = 0; stretch < stretches; ++stretch) {
        const qreal start = range * stretch / stretches;
        grid->setProperty("contentY", start);
        completeTiles(window, grid);
        for (int step = 1; step <= stepsPerStretch; ++step) {
            timer.restart();
            grid->setProperty("contentY", qMin(range, start + step * scrollStep));
            window->grabWindow();
            nanoseconds += timer.nsecsElapsed();
            ++frames;
            QCoreApplication::processEvents();
        }
    }
    figures.scrollFrameMs = double(nanoseconds) / 1e6 / double(frames);
    root.reset();
    return figures;
}

void report(const char *grid, const Figures &small, const Figures &large)
{
    std::printf("stations page, %s, 1000 stations: first frame %.1f ms, %d tiles alive, %.2f KB per station, "
                "scroll frame %.2f ms\n",
                grid, small.firstFrameMs, small.delegates, small.kilobytesPerStation, small.scrollFrameMs);
    const QByteArray prefix = QByteArray("stations page, ") + grid + ", 10000 stations";
    printFigure((prefix + ": first frame (target ratio at most 1.5)").constData(), large.firstFrameMs, "ms",
                small.firstFrameMs, "1000 stations");
    printFigure((prefix + ": tiles alive (target ratio 1)").constData(), large.delegates, "tiles", small.delegates,
                "1000 stations");
    printFigure((prefix + ": page memory per station (target ratio at most 1: linear growth)").constData(),
                large.kilobytesPerStation, "KB", small.kilobytesPerStation, "1000 stations");
    printFigure((prefix + ": scroll frame (target ratio at most 1.5)").constData(), large.scrollFrameMs, "ms",
                small.scrollFrameMs, "1000 stations");
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    PageTestSetup setup;
    setup.prepareApplication();
    // A first page loads fonts, icons and QML types once for the process; the figures leave it out.
    measure(setup, 100, "list");
    measure(setup, 100, "table");
    for (const char *mode : {"list", "table"}) {
        const Figures small = measure(setup, 1000, mode);
        const Figures large = measure(setup, 10000, mode);
        report(qstrcmp(mode, "list") == 0 ? "large tiles" : "compact tiles", small, large);
    }
    return 0;
}
