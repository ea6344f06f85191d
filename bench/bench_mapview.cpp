// The stations map view over the real models: a profile (filled with sqlite3) of N located
// stations, each with a lamp, its marker item and a cable line between them, all in sight of a
// 1000 x 700 view at a fixed zoom and centre. Prints the mean frame time over small pan steps,
// the frame after a zoom step (every map item laid out anew, as after the filter's fit) and the
// time of one filter change (a search that keeps every other station: the station layers
// rebuilt, the map fitted and the next frame drawn), for N = 1,000 and 10,000; beside them the
// time to build the view.
#include "MapPageProfile.h"

#include "map/layer/MapView.h"
#include "qml/QmlModules.h"
#include "stations/StationsListModel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickView>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace {

constexpr int panSteps = 30;
const QGeoCoordinate centre(55.7558, 37.6173);
constexpr double zoom = 14.0;

const char sceneQml[] = R"(
import QtQuick
import MapPage 1.0
import SortFilterProxyModel 0.2
import StationsListModel 1.0
Item {
    width: 1000
    height: 700
    SortFilterProxyModel {
        id: filter
        objectName: "filter"
        property string searchText: ""
        sourceModel: StationsListModel
        filters: AnyOf {
            enabled: filter.searchText !== ""
            RegExpFilter { roleName: "phone"; pattern: filter.searchText; syntax: RegExpFilter.FixedString }
            RegExpFilter { roleName: "name"; pattern: filter.searchText; syntax: RegExpFilter.FixedString }
        }
    }
    StationsMapView {
        objectName: "view"
        anchors.fill: parent
        model: StationsListModel
        filterModel: filter
    }
}
)";

QString uid(int n)
{
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
}

MapPageProfile::Contents contents(int count)
{
    QRandomGenerator random(count);
    MapPageProfile::Contents contents;
    for (int i = 0; i < count; ++i) {
        const double latitude = centre.latitude() + (random.generateDouble() - 0.5) * 0.04;
        const double longitude = centre.longitude() + (random.generateDouble() - 0.5) * 0.12;
        const QString phone = QStringLiteral("+7900%1").arg(i, 7, 10, QLatin1Char('0'));
        // Every other station is in the north: a search for it keeps rows scattered over the list.
        contents.stations.append({QStringLiteral("Станция %1 %2").arg(i).arg(i % 2 ? QStringLiteral("север")
                                                                                   : QStringLiteral("юг")),
                                  phone, qMakePair(latitude, longitude), 0, 0, {}});
        contents.lamps.append({uid(2 * i + 1), 0, phone, latitude + 0.0004, longitude + 0.0006,
                               QStringLiteral("#ff8f00")});
        contents.lamps.append({uid(2 * i + 2), 2, phone, latitude, longitude, QStringLiteral("#000000")});
        contents.lines.append({phone, uid(2 * i + 1), uid(2 * i + 2)});
    }
    return contents;
}

// Wall-clock and processor time of a step, in ms: on a loaded machine the processor time shows
// the work itself.
struct Timing
{
    double wall = 0;
    double cpu = 0;

    Timing operator/(int n) const { return {wall / n, cpu / n}; }
};

class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = std::clock();
    }
    Timing elapsed() const
    {
        return {double(m_wall.nsecsElapsed()) / 1e6, double(std::clock() - m_cpu) * 1000.0 / CLOCKS_PER_SEC};
    }

private:
    QElapsedTimer m_wall;
    std::clock_t m_cpu = 0;
};

struct Figures
{
    Timing build;
    Timing frame;
    Timing zoomFrame;
    Timing filter;
};

// Runs `action` from an event loop, as the program runs an operator's action, and keeps the loop
// running until `done`: objects the action leaves for deferred deletion go as in the program.
void runInLoop(const std::function<void()> &action, const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(0, [&] {
        action();
        poll.start();
    });
    loop.exec();
}

// Runs the event loop until the stations list has announced no change for a second: the
// station objects settle their states after loading.
void settle(StationsListModel &stations)
{
    QElapsedTimer quiet;
    quiet.start();
    const QMetaObject::Connection watch =
        QObject::connect(&stations, &QAbstractItemModel::dataChanged, [&quiet] { quiet.restart(); });
    while (quiet.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QObject::disconnect(watch);
}

// Times `step` (in ms); a run during which the stations list announced changes (its one-minute
// tick re-evaluates every station) is taken again, so the figure shows the view's own work.
Timing timeQuietly(StationsListModel &stations, const std::function<Timing()> &step)
{
    int changes = 0;
    const QMetaObject::Connection watch =
        QObject::connect(&stations, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    Timing ms;
    for (int attempt = 0; attempt < 3; ++attempt) {
        changes = 0;
        ms = step();
        if (changes == 0)
            break;
    }
    QObject::disconnect(watch);
    return ms;
}

Figures measure(int count)
{
    MapPageProfile profile(contents(count));
    Figures figures;
    Stopwatch timer;
    auto view = std::make_unique<QQuickView>();
    QmlModules::install(*view->engine());
    profile.install(*view->engine(), QStringLiteral("http://127.0.0.1:9/"));
    QQmlComponent component(view->engine());
    component.setData(sceneQml, QUrl(QStringLiteral("qrc:/bench/Scene.qml")));
    auto *scene = qobject_cast<QQuickItem *>(component.create(view->rootContext()));
    if (!scene) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    scene->setParentItem(view->contentItem());
    view->resize(1000, 700);
    view->show();
    auto *map = scene->findChild<MapView *>(QStringLiteral("view"));
    QObject *filter = scene->findChild<QObject *>(QStringLiteral("filter"));
    // Direct calls: the view's glides apply to writes from QML only.
    map->setZoomLevel(zoom);
    map->setCenter(centre);
    view->grabWindow();
    figures.build = timer.elapsed();
    settle(profile.stations());

    figures.frame = timeQuietly(profile.stations(), [&] {
        timer.restart();
        for (int step = 0; step < panSteps; ++step) {
            map->pan(step % 2 ? -3 : 4, 2);
            view->grabWindow();
        }
        return timer.elapsed() / panSteps;
    });

    // The frame after a zoom step: every map item is laid out anew, as after the filter's fit.
    figures.zoomFrame = timeQuietly(profile.stations(), [&] {
        timer.restart();
        map->setZoomLevel(zoom + 0.3);
        view->grabWindow();
        const Timing step = timer.elapsed();
        map->setZoomLevel(zoom);
        view->grabWindow();
        return step;
    });

    QQuickItem *markers = scene->findChild<QQuickItem *>(QStringLiteral("itemView"));
    int kept = -1;
    figures.filter = timeQuietly(profile.stations(), [&] {
        // Back to the whole list first (not timed), then the search.
        runInLoop([&] { filter->setProperty("searchText", QString()); },
                  [&] { return markers->property("count").toInt() == count; });
        timer.restart();
        runInLoop(
            [&] {
                filter->setProperty("searchText", QStringLiteral("север"));
                kept = filter->property("count").toInt();
            },
            [&] { return markers->property("count").toInt() == kept; });
        view->grabWindow();
        return timer.elapsed();
    });
    if (kept != count / 2) {
        std::fprintf(stderr, "the search kept %d of %d stations\n", kept, count);
        std::exit(1);
    }
    delete scene;
    return figures;
}

void print(const char *figure, const Timing &small, const Timing &large, bool target)
{
    std::printf("%s, 1000 stations: %.1f ms, processor %.1f ms\n", figure, small.wall, small.cpu);
    std::printf("%s, 10000 stations: %.1f ms (ratio %.2f to 1000 stations%s), processor %.1f ms (ratio %.2f)\n",
                figure, large.wall, large.wall / small.wall, target ? "; target at most 12" : "", large.cpu,
                large.cpu / small.cpu);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const Figures small = measure(1000);
    const Figures large = measure(10000);

    print("map view build with its lamps and lines", small.build, large.build, false);
    print("map view pan frame", small.frame, large.frame, true);
    print("map view zoom step frame", small.zoomFrame, large.zoomFrame, true);
    print("map view filter change to every other station", small.filter, large.filter, true);
    return 0;
}
