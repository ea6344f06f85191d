// The stations map view over the real models: a profile (filled with sqlite3) of N located
// stations spread over a city, each with a lamp, its marker item (2 N lamps) and a cable line
// between them, in a 1000 x 700 view fitted to the whole city. Beside each figure of the view, a
// reference in the same process does the same work: one item that draws the same station discs
// as one scene-graph node (a painted item). Figures, for N = 1,000 and 10,000: opening the view
// to its first frame, a pan step and a wheel zoom step with the whole city in view, a search that
// keeps a tenth of the stations and its clearing (each to the next frame), the resident memory
// that opening the view adds, and the first frame of another page shown in the map's place.
// Each is printed with its target: a ratio to the reference, a budget, or the growth from
// 1,000 to 10,000 stations.
#include "BenchFigures.h"
#include "MapPageProfile.h"
#include "ProcessMemory.h"

#include "map/layer/MapView.h"
#include "map/layer/WebMercator.h"
#include "qml/QmlModules.h"
#include "stations/StationsListModel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickPaintedItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRandomGenerator>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int panSteps = 30;
constexpr int repeats = 3;
const QGeoCoordinate centre(55.7558, 37.6173);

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
    // The page shown in the map's place when the operator leaves the map.
    Rectangle {
        objectName: "nextPage"
        anchors.fill: parent
        visible: false
        color: "white"
        ListView {
            anchors.fill: parent
            model: 40
            delegate: Text { text: "Запись журнала " + index; height: 18 }
        }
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
        // Every tenth station is in the north: a search for it keeps rows scattered over the list.
        contents.stations.append({QStringLiteral("Станция %1 %2").arg(i).arg(i % 10 ? QStringLiteral("юг")
                                                                                    : QStringLiteral("север")),
                                  phone, qMakePair(latitude, longitude), 0, 0, {}});
        contents.lamps.append({uid(2 * i + 1), 0, phone, latitude + 0.0004, longitude + 0.0006,
                               QStringLiteral("#ff8f00")});
        contents.lamps.append({uid(2 * i + 2), 2, phone, latitude, longitude, QStringLiteral("#000000")});
        contents.lines.append({phone, uid(2 * i + 1), uid(2 * i + 2)});
    }
    return contents;
}

// The reference: every station disc drawn by one item into one picture, at the map's view.
class ReferenceDiscs : public QQuickPaintedItem
{
public:
    struct Disc
    {
        QPointF fraction;
        QColor color;
    };

    explicit ReferenceDiscs(QQuickItem *parent)
        : QQuickPaintedItem(parent)
    {
    }

    void setDiscs(const QList<Disc> &discs)
    {
        m_discs = discs;
        update();
    }
    void setView(double zoom, const QGeoCoordinate &center)
    {
        m_view = MapViewport(zoom, center, size());
        update();
    }
    void pan(double dx, double dy)
    {
        setView(m_view.zoom(), m_view.fromView(QPointF(width() / 2 + dx, height() / 2 + dy)));
    }
    double zoom() const { return m_view.zoom(); }
    QGeoCoordinate center() const { return m_view.fromView(QPointF(width() / 2, height() / 2)); }

    void paint(QPainter *painter) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        const double scale = std::exp2(m_view.zoom() - 18);
        const double radius = 24 * scale;
        const double world = WebMercator::worldSize(m_view.zoom());
        const QRectF area = boundingRect().adjusted(-radius, -radius, radius, radius);
        painter->setPen(QPen(Qt::black, 2 * scale));
        for (const Disc &disc : std::as_const(m_discs)) {
            const QPointF center = disc.fraction * world - m_view.topLeftPixel();
            if (!area.contains(center))
                continue;
            painter->setBrush(disc.color);
            painter->drawEllipse(center, radius - scale, radius - scale);
        }
    }

private:
    QList<Disc> m_discs;
    MapViewport m_view;
};

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The median of `repeats` runs of a timed step.
double medianOf(const std::function<double()> &step)
{
    QList<double> values;
    for (int run = 0; run < repeats; ++run)
        values.append(step());
    return median(values);
}

struct Figures
{
    double open = 0;
    double pan = 0;
    double zoom = 0;
    double narrow = 0;
    double clear = 0;
    double memoryMB = 0;
    double leave = 0;
    // The reference's figures for the same work.
    double referenceOpen = 0;
    double referencePan = 0;
    double referenceZoom = 0;
    double referenceNarrow = 0;
    double referenceClear = 0;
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
double timeQuietly(StationsListModel &stations, const std::function<double()> &step)
{
    int changes = 0;
    const QMetaObject::Connection watch =
        QObject::connect(&stations, &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
    double ms = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        changes = 0;
        ms = step();
        if (changes == 0)
            break;
    }
    QObject::disconnect(watch);
    return ms;
}

QList<ReferenceDiscs::Disc> discsOf(const StationsListModel &stations, const QString &kept)
{
    QList<ReferenceDiscs::Disc> discs;
    const QHash<int, QByteArray> roles = stations.roleNames();
    const int objectRole = roles.key("object");
    const int nameRole = roles.key("name");
    const int colorRole = roles.key("statusColor");
    for (int row = 0; row < stations.rowCount(); ++row) {
        const QModelIndex index = stations.index(row);
        if (!kept.isEmpty() && !index.data(nameRole).toString().contains(kept))
            continue;
        const QVariantList place = index.data(objectRole).value<QObject *>()->property("coordinates").toList();
        discs.append({WebMercator::toFraction(QGeoCoordinate(place.value(0).toDouble(), place.value(1).toDouble())),
                      index.data(colorRole).value<QColor>()});
    }
    return discs;
}

Figures measure(int count)
{
    MapPageProfile profile(contents(count));
    Figures figures;
    QElapsedTimer timer;
    auto view = std::make_unique<QQuickView>();
    QmlModules::install(*view->engine());
    profile.install(*view->engine(), QStringLiteral("http://127.0.0.1:9/"));
    view->resize(1000, 700);
    view->show();
    view->grabWindow();
    malloc_trim(0);
    const double residentBefore = processMemoryKiB();

    timer.start();
    QQmlComponent component(view->engine());
    component.setData(sceneQml, QUrl(QStringLiteral("qrc:/bench/Scene.qml")));
    auto *scene = qobject_cast<QQuickItem *>(component.create(view->rootContext()));
    if (!scene) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    scene->setParentItem(view->contentItem());
    view->grabWindow();
    figures.open = milliseconds(timer);
    settle(profile.stations());
    view->grabWindow();
    malloc_trim(0);
    figures.memoryMB = (processMemoryKiB() - residentBefore) * 1024.0 / 1e6;

    auto *map = scene->findChild<MapView *>(QStringLiteral("view"));
    QObject *filter = scene->findChild<QObject *>(QStringLiteral("filter"));
    QQuickItem *markers = scene->findChild<QQuickItem *>(QStringLiteral("markerLayer"));
    const QGeoCoordinate fittedCentre = map->center();
    const double fittedZoom = map->zoomLevel();

    figures.pan = timeQuietly(profile.stations(), [&] {
        return medianOf([&] {
            timer.start();
            for (int step = 0; step < panSteps; ++step) {
                map->pan(step % 2 ? -3 : 4, 2);
                view->grabWindow();
            }
            return milliseconds(timer) / panSteps;
        });
    });

    // A wheel notch: 0.2 zoom levels, every drawn item placed anew.
    figures.zoom = timeQuietly(profile.stations(), [&] {
        return medianOf([&] {
            timer.start();
            map->setZoomLevel(fittedZoom + 0.2);
            view->grabWindow();
            const double step = milliseconds(timer);
            map->setZoomLevel(fittedZoom);
            view->grabWindow();
            return step;
        });
    });

    // The search, then its clearing, each until the layers follow, the map is fitted and the
    // next frame is drawn.
    int kept = -1;
    const auto search = [&](const QString &text) {
        timer.start();
        runInLoop(
            [&] {
                filter->setProperty("searchText", text);
                kept = filter->property("count").toInt();
            },
            [&] { return markers->property("count").toInt() == kept; });
        QCoreApplication::processEvents();
        view->grabWindow();
        return milliseconds(timer);
    };
    QList<double> narrowings;
    QList<double> clearings;
    for (int run = 0; run < repeats; ++run) {
        narrowings.append(timeQuietly(profile.stations(), [&] { return search(QStringLiteral("север")); }));
        if (kept != count / 10) {
            std::fprintf(stderr, "the search kept %d of %d stations\n", kept, count);
            std::exit(1);
        }
        clearings.append(timeQuietly(profile.stations(), [&] { return search(QString()); }));
    }
    figures.narrow = median(narrowings);
    figures.clear = median(clearings);

    map->setZoomLevel(fittedZoom);
    map->setCenter(fittedCentre);
    view->grabWindow();
    QQuickItem *nextPage = scene->findChild<QQuickItem *>(QStringLiteral("nextPage"));
    figures.leave = medianOf([&] {
        map->setVisible(true);
        nextPage->setVisible(false);
        view->grabWindow();
        timer.start();
        map->setVisible(false);
        nextPage->setVisible(true);
        view->grabWindow();
        return milliseconds(timer);
    });
    map->setVisible(false);

    // The reference over the same stations and view, in the same window.
    const QList<ReferenceDiscs::Disc> all = discsOf(profile.stations(), QString());
    const QList<ReferenceDiscs::Disc> north = discsOf(profile.stations(), QStringLiteral("север"));
    nextPage->setVisible(false);
    figures.referenceOpen = medianOf([&] {
        timer.start();
        auto reference = std::make_unique<ReferenceDiscs>(scene);
        reference->setSize(QSizeF(1000, 700));
        reference->setView(fittedZoom, fittedCentre);
        reference->setDiscs(all);
        view->grabWindow();
        return milliseconds(timer);
    });
    auto reference = std::make_unique<ReferenceDiscs>(scene);
    reference->setSize(QSizeF(1000, 700));
    reference->setView(fittedZoom, fittedCentre);
    reference->setDiscs(all);
    view->grabWindow();
    figures.referencePan = medianOf([&] {
        timer.start();
        for (int step = 0; step < panSteps; ++step) {
            reference->pan(step % 2 ? -3 : 4, 2);
            view->grabWindow();
        }
        return milliseconds(timer) / panSteps;
    });
    figures.referenceZoom = medianOf([&] {
        const QGeoCoordinate at = reference->center();
        timer.start();
        reference->setView(fittedZoom + 0.2, at);
        view->grabWindow();
        const double step = milliseconds(timer);
        reference->setView(fittedZoom, at);
        view->grabWindow();
        return step;
    });
    figures.referenceNarrow = medianOf([&] {
        reference->setDiscs(all);
        view->grabWindow();
        timer.start();
        reference->setDiscs(north);
        view->grabWindow();
        return milliseconds(timer);
    });
    figures.referenceClear = medianOf([&] {
        reference->setDiscs(north);
        view->grabWindow();
        timer.start();
        reference->setDiscs(all);
        view->grabWindow();
        return milliseconds(timer);
    });
    reference.reset();
    delete scene;
    return figures;
}

bool printPair(const char *figure, double small, double large, double reference, const char *referenceName,
               double target)
{
    std::printf("%s, 1000 stations: %.2f ms\n", figure, small);
    const QByteArray name = QByteArray(figure) + ", 10000 stations";
    const QByteArray growth = QByteArray(figure) + " growth, 1000 -> 10000 stations";
    bool met = true;
    if (reference > 0)
        met = printTargetFigure(name.constData(), large, "ms", large / reference, referenceName, target) && met;
    else
        met = printTargetFigure(name.constData(), large, "ms", large / target, referenceName, 1.0) && met;
    return printTargetFigure(growth.constData(), large, "ms", large / small, "1000 stations", 12.0) && met;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const Figures small = measure(1000);
    const Figures large = measure(10000);

    std::printf("reference (one node of every station disc), 10000 stations: open %.2f ms, pan %.2f ms, zoom step "
                "%.2f ms, to a tenth %.2f ms, back to all %.2f ms\n",
                large.referenceOpen, large.referencePan, large.referenceZoom, large.referenceNarrow,
                large.referenceClear);
    const char *reference = "one node drawing the same station discs";
    printPair("map view open with 2 lamps and a line per station, to the first frame", small.open, large.open,
              large.referenceOpen, reference, 4.0);
    printPair("map view pan step with the whole city in view", small.pan, large.pan, large.referencePan, reference,
              3.0);
    printPair("map view wheel zoom step with the whole city in view", small.zoom, large.zoom, large.referenceZoom,
              reference, 3.0);
    printPair("map view search keeping a tenth of the stations", small.narrow, large.narrow, large.referenceNarrow,
              reference, 3.0);
    printPair("map view search cleared", small.clear, large.clear, large.referenceClear, reference, 3.0);
    printPair("next page's first frame after leaving the map", small.leave, large.leave, 0, "100 ms budget", 100.0);
    std::printf("map view resident memory added by opening, 1000 stations: %.1f MB\n", small.memoryMB);
    printTargetFigure("map view resident memory added by opening, 10000 stations", large.memoryMB, "MB",
                      large.memoryMB / 300.0, "300 MB budget", 1.0);
    printTargetFigure("map view resident memory added by opening growth, 1000 -> 10000 stations", large.memoryMB,
                      "MB", large.memoryMB / std::max(small.memoryMB, 1.0), "1000 stations", 12.0);
    return 0;
}
