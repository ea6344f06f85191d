// Map layer: a map at fixed zoom and centre carrying N markers and N two-point lines in two
// item views; the time to build the layers (delegates made and the first frame drawn) and the
// mean frame time over small pan steps, beside a bare map, for N = 10,000 and 1,000.
#include "map/layer/MapView.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickView>
#include <QRandomGenerator>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int panSteps = 60;

// lineModel and markerModel are context properties set in measure(), and the coordinate names in
// the delegates are the roles of PointsModel. The anchor (24, 24) is the middle of the 48 by 48
// marker.
const char sceneQml[] = R"(
import QtQuick
import QtPositioning
import MapLayer 1.0
Map {
    width: 1000
    height: 700
    center: QtPositioning.coordinate(55.7558, 37.6173)
    zoomLevel: 15
    copyrightsVisible: false
    MapItemView {
        z: 1
        model: lineModel
        delegate: MapPolyline {
            line.width: 2
            line.color: "#1e88e5"
            path: [QtPositioning.coordinate(latitude, longitude), QtPositioning.coordinate(latitude2, longitude2)]
        }
    }
    MapItemView {
        z: 2
        model: markerModel
        delegate: MapQuickItem {
            coordinate: QtPositioning.coordinate(latitude, longitude)
            zoomLevel: 18
            anchorPoint: Qt.point(24, 24)
            sourceItem: Rectangle { width: 48; height: 48; radius: 24; color: "#43a047"; border.width: 2 }
        }
    }
}
)";

// Random points (and second points nearby) over the area in view.
class PointsModel : public QAbstractListModel
{
public:
    // The order must match the four values of a row, since data() uses the distance from Latitude
    // as the index.
    enum Roles { Latitude = Qt::UserRole + 1, Longitude, Latitude2, Longitude2 };

    explicit PointsModel(int count)
    {
        // Seeded with the count, so a given size has the same points on each run. The marker and
        // line models of one size are equal too, so each line starts at a marker.
        QRandomGenerator random(count);
        for (int i = 0; i < count; ++i) {
            // Up to 0.015 degrees either way in latitude and 0.04 in longitude; the second point
            // lies within 0.001 of the first in both.
            const double lat = 55.7558 + (random.generateDouble() - 0.5) * 0.03;
            const double lon = 37.6173 + (random.generateDouble() - 0.5) * 0.08;
            m_rows.push_back({lat, lon, lat + (random.generateDouble() - 0.5) * 0.002,
                              lon + (random.generateDouble() - 0.5) * 0.002});
        }
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto &row = m_rows.at(index.row());
        // Longitude2 - Latitude is 3, the last value of the row. Other roles give an invalid
        // QVariant.
        return role >= Latitude && role <= Longitude2 ? row[role - Latitude] : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{Latitude, "latitude"}, {Longitude, "longitude"}, {Latitude2, "latitude2"}, {Longitude2, "longitude2"}};
    }

private:
    std::vector<std::array<double, 4>> m_rows;
};

struct Figures
{
    double buildMs = 0;
    double frameMs = 0;
};

double msecs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Builds the scene and pans it with count markers and count lines. A count of 0 leaves both models
// empty and so times the bare map with the same QML.
Figures measure(int count)
{
    // The models are declared before the view, so they outlive it and its engine. They are also
    // filled before the timer starts, so making the points is not counted.
    PointsModel markers(count);
    PointsModel lines(count);
    QElapsedTimer timer;
    timer.start();
    auto view = std::make_unique<QQuickView>();
    view->rootContext()->setContextProperty(QStringLiteral("markerModel"), &markers);
    view->rootContext()->setContextProperty(QStringLiteral("lineModel"), &lines);
    QQmlComponent component(view->engine());
    component.setData(sceneQml, QUrl());
    auto *map = qobject_cast<MapView *>(component.create(view->rootContext()));
    if (!map) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return {};
    }
    // Sets only the visual parent and not the owner, which is why the map is deleted by hand below
    // while the view and its engine still exist.
    map->setParentItem(view->contentItem());
    view->resize(1000, 700);
    view->show();
    // Renders the window and returns only once the image has been read back, so the time ends with
    // a finished frame.
    view->grabWindow();
    Figures figures;
    figures.buildMs = msecs(timer);

    timer.restart();
    for (int step = 0; step < panSteps; ++step) {
        // The first argument alternates between 4 and -3, so 60 steps add up to 30 and 120: each
        // frame differs, yet the map stays near the points.
        map->pan(step % 2 ? -3 : 4, 2);
        view->grabWindow();
    }
    figures.frameMs = msecs(timer) / panSteps;
    delete map;
    return figures;
}

void print(const char *figure, double value, const char *unit, double reference, const char *referenceName)
{
    // A reference of zero, as a failed measure() returns, prints a ratio of 0.00 instead of
    // dividing by it.
    std::printf("%s: %.2f %s (ratio %.2f to %s)\n", figure, value, unit, reference > 0 ? value / reference : 0.0,
                referenceName);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);

    const Figures bare = measure(0);
    const Figures small = measure(1000);
    const Figures large = measure(10000);

    // The small size is held to the bare map and the large one to the small. Ten times the items
    // at a steady cost per item would give about 10, a little under the 12 in the label.
    print("map layer build, 1000 markers + 1000 lines", small.buildMs, "ms", bare.buildMs, "bare map");
    print("map layer build, 10000 markers + 10000 lines", large.buildMs, "ms", small.buildMs,
          "1000 + 1000 (target 12)");
    print("map pan frame, bare map", bare.frameMs, "ms", bare.frameMs, "bare map");
    print("map pan frame, 1000 markers + 1000 lines", small.frameMs, "ms", bare.frameMs, "bare map");
    print("map pan frame, 10000 markers + 10000 lines", large.frameMs, "ms", small.frameMs,
          "1000 + 1000 (target 12)");
    return 0;
}
