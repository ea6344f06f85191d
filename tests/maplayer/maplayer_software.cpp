// A polyline drawn by Qt's software renderer: the drawing follows changes of its path, its pen
// and the view, the renderer's pieces of the line being kept and changed in place. A layer of
// circles, whose picture a small zoom step only scales, is drawn anew once the view rests. A label
// is drawn in the family its font names, also when the family is inherited rather than set.
#include "map/layer/MapCircleLayer.h"
#include "map/layer/MapLabelLayer.h"
#include "map/layer/MapPolyline.h"
#include "map/layer/MapView.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QStandardItemModel>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// A 400 x 300 white map over the centre at the zoom, holding the items.
QByteArray scene(double zoom, const char *items)
{
    return QByteArrayLiteral("import QtQuick\nimport QtPositioning\nimport MapLayer 1.0\nMap {\n"
                             "    width: 400\n    height: 300\n    center: QtPositioning.coordinate(55.7558, 37.6173)\n"
                             "    color: \"white\"\n    zoomLevel: ")
        + QByteArray::number(zoom) + '\n' + items + "}\n";
}

// At zoom 16 over the centre the path runs from (100, 150) right to (300, 150) and up to
// (300, 50) in the 400 x 300 view.
const char lineQml[] = R"(
    MapPolyline {
        objectName: "line"
        line.width: 6
        line.color: "red"
        path: [QtPositioning.coordinate(55.7558, 37.615154233), QtPositioning.coordinate(55.7558, 37.619445767),
               QtPositioning.coordinate(55.75700745, 37.619445767)]
    }
)";

// One circle on the centre, 10 pixels across at zoom 16 and left out below 9, so that at zoom
// 15.8 (8.7 pixels) nothing is drawn.
const char circleQml[] = R"(
    MapCircleLayer {
        objectName: "circles"
        model: ListModel {
            ListElement { key: "a"; latitude: 55.7558; longitude: 37.6173; fill: "red" }
        }
        keyRole: "key"
        latitudeRole: "latitude"
        longitudeRole: "longitude"
        colorRole: "fill"
        naturalZoom: 16
        diameter: 10
        borderWidth: 0
        minimumDiameter: 9
    }
)";

// A layer of labels on the centre, without a second line.
const char labelQml[] = R"(
    MapLabelLayer {
        objectName: "labels"
        keyRole: "key"
        textRole: "name"
        placeRole: "place"
        lift: 0
    }
)";

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

} // namespace

class MapLayerSoftwareTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lineFollowsItsPathPenAndView();
    void smallZoomStepIsDrawnAnewAtRest();
    void labelIsDrawnInInheritedFamily();

private:
    // Shows the map of the scene in the view, drawn by the software renderer.
    static void show(QQuickView &view, std::unique_ptr<QObject> &root, const QByteArray &qml, MapView *&map);
};

void MapLayerSoftwareTest::show(QQuickView &view, std::unique_ptr<QObject> &root, const QByteArray &qml, MapView *&map)
{
    QQmlComponent component(view.engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    root.reset(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    map = qobject_cast<MapView *>(root.get());
    QVERIFY(map);
    map->setParentItem(view.contentItem());
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
}

void MapLayerSoftwareTest::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void MapLayerSoftwareTest::lineFollowsItsPathPenAndView()
{
    QQuickView view;
    std::unique_ptr<QObject> root;
    MapView *map = nullptr;
    show(view, root, scene(16, lineQml), map);
    if (QTest::currentTestFailed())
        return;
    auto *line = map->findChild<MapPolyline *>(QStringLiteral("line"));
    QVERIFY(line);
    // One picture per check: what stands at the red points and the white ones.
    auto shows = [&view](const QList<QPoint> &red, const QList<QPoint> &white) {
        const QImage picture = view.grabWindow();
        return std::all_of(red.cbegin(), red.cend(), [&](const QPoint &at) { return isRed(picture.pixel(at)); })
            && std::all_of(white.cbegin(), white.cend(), [&](const QPoint &at) { return isWhite(picture.pixel(at)); });
    };

    QTRY_VERIFY_WITH_TIMEOUT(shows({{200, 150}, {300, 100}}, {}), 10000);

    // The last piece goes and comes back; the line's box moves each time.
    const QVariantList path = line->path();
    line->setPath(path.mid(0, 2));
    QTRY_VERIFY_WITH_TIMEOUT(shows({{200, 150}}, {{300, 100}}), 10000);
    line->setPath(path);
    QTRY_VERIFY_WITH_TIMEOUT(shows({{200, 150}, {300, 100}}, {}), 10000);
    line->setPath(path.mid(0, 2));
    QTRY_VERIFY_WITH_TIMEOUT(shows({{200, 150}}, {{300, 100}}), 10000);

    // A zoom step out about the start halves the piece.
    map->setCenter(line->coordinateAt(0));
    QTRY_VERIFY_WITH_TIMEOUT(shows({{350, 150}}, {}), 10000);
    map->setZoomLevel(15);
    const QPoint onPiece(250, 150);
    QTRY_VERIFY_WITH_TIMEOUT(shows({onPiece}, {{350, 150}}), 10000);

    // A new pen colour, and no pen at all.
    line->line()->setColor(Qt::white);
    QTRY_VERIFY_WITH_TIMEOUT(shows({}, {onPiece}), 10000);
    line->line()->setColor(Qt::red);
    QTRY_VERIFY_WITH_TIMEOUT(shows({onPiece}, {}), 10000);
    line->line()->setWidth(0);
    QTRY_VERIFY_WITH_TIMEOUT(shows({}, {onPiece}), 10000);
}

void MapLayerSoftwareTest::smallZoomStepIsDrawnAnewAtRest()
{
    QQuickView view;
    std::unique_ptr<QObject> root;
    MapView *map = nullptr;
    show(view, root, scene(15.8, circleQml), map);
    if (QTest::currentTestFailed())
        return;
    auto *circles = map->findChild<MapCircleLayer *>(QStringLiteral("circles"));
    QVERIFY(circles);
    QTRY_COMPARE(circles->count(), 1);
    const QPoint middle(200, 150);
    QTRY_VERIFY_WITH_TIMEOUT(isWhite(view.grabWindow().pixel(middle)), 10000);

    // A step that the scaled (empty) picture covers; at rest the circle, now large enough, shows.
    map->setZoomLevel(16);
    view.grabWindow();
    QTRY_VERIFY_WITH_TIMEOUT(isRed(view.grabWindow().pixel(middle)), 10000);
}

// A font inherited in QML names its family without marking it set; a painter left to fill the
// unset attributes from its picture's default font drew such labels in the application's font.
void MapLayerSoftwareTest::labelIsDrawnInInheritedFamily()
{
    const QString family = QStringLiteral("Roboto");
    if (QFontInfo(QFont(family)).family() != family)
        QSKIP("the Roboto font is not installed");
    const QFont applicationFont = QGuiApplication::font();
    QGuiApplication::setFont(QFont(QStringLiteral("monospace")));
    auto restoreFont = qScopeGuard([&applicationFont] { QGuiApplication::setFont(applicationFont); });

    QQuickView view;
    std::unique_ptr<QObject> root;
    MapView *map = nullptr;
    show(view, root, scene(16, labelQml), map);
    if (QTest::currentTestFailed())
        return;
    auto *labels = map->findChild<MapLabelLayer *>(QStringLiteral("labels"));
    QVERIFY(labels);
    QFont inherited(family);
    inherited.setPixelSize(32);
    inherited.setResolveMask(QFont::SizeResolved);
    labels->setFont(inherited);
    const QString name = QStringLiteral("Станция на Таганке");
    QStandardItemModel model(1, 1);
    model.setItemRoleNames({{Qt::UserRole, "key"}, {Qt::UserRole + 1, "name"}, {Qt::UserRole + 2, "place"}});
    model.setData(model.index(0, 0), QStringLiteral("a"), Qt::UserRole);
    model.setData(model.index(0, 0), name, Qt::UserRole + 1);
    model.setData(model.index(0, 0), QVariantList{55.7558, 37.6173}, Qt::UserRole + 2);
    labels->setModel(&model);

    // The dark columns of the picture: the name's ink.
    auto inkWidth = [&view] {
        const QImage picture = view.grabWindow();
        int left = picture.width();
        int right = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qGray(picture.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right - left + 1;
    };
    QFont named(family);
    named.setPixelSize(32);
    const double expected = QFontMetricsF(named).boundingRect(name).width();
    QTRY_VERIFY_WITH_TIMEOUT(inkWidth() > 0, 10000);
    QVERIFY2(std::abs(inkWidth() - expected) <= 4,
             qPrintable(QStringLiteral("ink %1 pixels wide, %2 in %3").arg(inkWidth()).arg(expected).arg(family)));
}

QTEST_MAIN(MapLayerSoftwareTest)
#include "maplayer_software.moc"
