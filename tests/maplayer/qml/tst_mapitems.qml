import QtQuick
import QtTest
import QtPositioning
import MapLayer 1.0

TestCase {
    id: testCase
    name: "MapItems"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: quickItemMap
        Map {
            id: map
            property alias marker: marker
            property alias fixed: fixed
            width: 400
            height: 300
            zoomLevel: 18
            center: QtPositioning.coordinate(55.75, 37.62)
            copyrightsVisible: false

            MapQuickItem {
                id: marker
                coordinate: QtPositioning.coordinate(55.75, 37.62)
                zoomLevel: 18
                anchorPoint: Qt.point(10, 30)
                sourceItem: Rectangle { width: 40; height: 40; color: "red" }
            }
            MapQuickItem {
                id: fixed
                coordinate: QtPositioning.coordinate(55.7501, 37.6201)
                anchorPoint: Qt.point(5, 5)
                sourceItem: Rectangle { width: 20; height: 10; color: "blue" }
            }
        }
    }

    Component {
        id: pointsModel
        ListModel {}
    }

    Component {
        id: viewMap
        Map {
            id: map
            property alias view: view
            property var model
            width: 400
            height: 300
            zoomLevel: 16
            center: QtPositioning.coordinate(55.75, 37.62)
            copyrightsVisible: false

            MapItemView {
                id: view
                model: map.model
                delegate: MapQuickItem {
                    property string label: name
                    property int row: index
                    property var entry: model
                    coordinate: QtPositioning.coordinate(latitude, longitude)
                    anchorPoint: Qt.point(5, 5)
                    sourceItem: Rectangle { width: 10; height: 10 }
                }
            }
        }
    }

    Component {
        id: arrayMap
        Map {
            property alias view: view
            width: 400
            height: 300
            copyrightsVisible: false

            MapItemView {
                id: view
                model: [{"latitude": 1.5, "longitude": 2.5}, {"latitude": -3, "longitude": 4}]
                delegate: MapQuickItem {
                    property int row: index
                    coordinate: QtPositioning.coordinate(modelData.latitude, modelData.longitude)
                    sourceItem: Item { width: 4; height: 4 }
                }
            }
        }
    }

    Component {
        id: lineMap
        Map {
            id: map
            property alias area: area
            property alias pinArea: pinArea
            property alias pin: pin
            property alias lines: lines
            width: 400
            height: 300
            zoomLevel: 16
            center: QtPositioning.coordinate(55.75, 37.62)
            copyrightsVisible: false

            MouseArea {
                id: area
                property int presses: 0
                anchors.fill: parent
                onPressed: presses++
            }
            MapItemView {
                id: lines
                z: 1
                model: 1
                delegate: MapPolyline {
                    line.width: 8
                    line.color: "blue"
                    path: [map.toCoordinate(Qt.point(50, 150)), {"latitude": map.toCoordinate(Qt.point(350, 150)).latitude,
                                                                 "longitude": map.toCoordinate(Qt.point(350, 150)).longitude}]
                }
            }
            MapQuickItem {
                id: pin
                z: 2
                anchorPoint: Qt.point(10, 10)
                sourceItem: MouseArea {
                    id: pinArea
                    property int presses: 0
                    width: 20
                    height: 20
                    onPressed: presses++
                }
            }
        }
    }

    Component {
        id: noticeMap
        Map {
            property var links: []
            width: 400
            height: 300
            plugin: Plugin {
                name: "osm"
                PluginParameter { name: "osm.mapping.custom.host"; value: "http://127.0.0.1:9/" }
                PluginParameter {
                    name: "osm.mapping.copyright"
                    value: "Данные карты <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a>"
                }
            }
            activeMapType: supportedMapTypes[supportedMapTypes.length - 1]
            onCopyrightLinkActivated: link => {
                links.push(link)
                Qt.openUrlExternally(link)
            }
        }
    }

    Component {
        id: plainNoticeMap
        Map {
            width: 400
            height: 300
            plugin: Plugin {
                name: "osm"
                PluginParameter { name: "osm.mapping.custom.host"; value: "http://127.0.0.1:9/" }
            }
        }
    }

    // How far the item's anchor point lies from its coordinate's place in the view.
    function anchorError(map, item) {
        const anchor = item.sourceItem.mapToItem(map, item.anchorPoint.x, item.anchorPoint.y)
        const place = map.fromCoordinate(item.coordinate, false)
        return Math.hypot(anchor.x - place.x, anchor.y - place.y)
    }

    function drawnWidth(map, item) {
        const left = item.sourceItem.mapToItem(map, 0, 0)
        const right = item.sourceItem.mapToItem(map, item.sourceItem.width, 0)
        return right.x - left.x
    }

    function test_quickItemScaling() {
        const map = createTemporaryObject(quickItemMap, testCase)
        tryVerify(() => anchorError(map, map.marker) < 1e-3 && Math.abs(drawnWidth(map, map.marker) - 40) < 1e-6,
                  10000, "natural size at its zoom level")
        map.zoomLevel = 17
        tryVerify(() => Math.abs(drawnWidth(map, map.marker) - 20) < 1e-6, 10000, "half size one level out")
        verify(anchorError(map, map.marker) < 1e-3)
        compare(drawnWidth(map, map.fixed), 20)
        verify(anchorError(map, map.fixed) < 1e-3)

        map.zoomLevel = 12.3
        tryVerify(() => Math.abs(drawnWidth(map, map.marker) - 40 * Math.pow(2, 12.3 - 18)) < 1e-6, 10000)
        compare(drawnWidth(map, map.fixed), 20)
        verify(anchorError(map, map.fixed) < 1e-3)

        map.marker.coordinate = QtPositioning.coordinate(55.7502, 37.6195)
        map.center = QtPositioning.coordinate(55.7498, 37.6199)
        tryVerify(() => anchorError(map, map.marker) < 1e-3 && anchorError(map, map.fixed) < 1e-3, 10000)
        map.marker.anchorPoint = Qt.point(0, 0)
        tryVerify(() => anchorError(map, map.marker) < 1e-3, 10000)
    }

    function test_viewFollowsModel() {
        // The model starts empty: its roles come with its first rows.
        const model = createTemporaryObject(pointsModel, testCase)
        const map = createTemporaryObject(viewMap, testCase, {model: model})
        const view = map.view
        compare(view.count, 0)
        model.append({name: "a", latitude: 55.75, longitude: 37.62})
        model.append({name: "b", latitude: 55.751, longitude: 37.621})
        compare(view.count, 2)
        compare(view.itemAt(0).label, "a")
        compare(view.itemAt(1).label, "b")
        compare(view.itemAt(1).entry.name, "b")

        model.insert(1, {name: "c", latitude: 55.749, longitude: 37.619})
        compare(view.count, 3)
        compare([view.itemAt(0).label, view.itemAt(1).label, view.itemAt(2).label], ["a", "c", "b"])
        compare([view.itemAt(0).row, view.itemAt(1).row, view.itemAt(2).row], [0, 1, 2])

        model.remove(0)
        compare(view.count, 2)
        compare([view.itemAt(0).label, view.itemAt(1).label], ["c", "b"])
        compare([view.itemAt(0).row, view.itemAt(1).row], [0, 1])

        model.setProperty(1, "name", "B")
        compare(view.itemAt(1).label, "B")
        model.setProperty(0, "latitude", 55.7512)
        fuzzyCompare(view.itemAt(0).coordinate.latitude, 55.7512, 1e-12)
        tryVerify(() => anchorError(map, view.itemAt(0)) < 1e-3 && anchorError(map, view.itemAt(1)) < 1e-3, 10000)

        model.move(0, 1, 1)
        compare([view.itemAt(0).label, view.itemAt(1).label], ["B", "c"])
        compare([view.itemAt(0).row, view.itemAt(1).row], [0, 1])

        // An empty list and back makes every delegate anew.
        const before = [view.itemAt(0), view.itemAt(1)]
        map.model = []
        compare(view.count, 0)
        map.model = model
        compare(view.count, 2)
        verify(view.itemAt(0) !== before[0] && view.itemAt(1) !== before[1])
        compare(view.itemAt(0).label, "B")

        model.clear()
        compare(view.count, 0)
    }

    function test_viewOverSortingProxy() {
        const model = createTemporaryObject(pointsModel, testCase)
        model.append({name: "m", latitude: 1, longitude: 1})
        model.append({name: "x", latitude: 2, longitude: 2})
        model.append({name: "d", latitude: 3, longitude: 3})
        const map = createTemporaryObject(viewMap, testCase, {model: nativeHelpers.sortingProxy(model, "name")})
        const labels = () => [map.view.itemAt(0).label, map.view.itemAt(1).label, map.view.itemAt(2).label]
        compare(labels(), ["d", "m", "x"])
        model.setProperty(1, "name", "a")
        compare(labels(), ["a", "d", "m"])
        compare(map.view.itemAt(0).coordinate.latitude, 2)
        model.remove(2)
        compare(map.view.count, 2)
        compare([map.view.itemAt(0).label, map.view.itemAt(1).label], ["a", "m"])
    }

    function test_viewOverArray() {
        const map = createTemporaryObject(arrayMap, testCase)
        compare(map.view.count, 2)
        compare(map.view.itemAt(1).row, 1)
        compare(map.view.itemAt(1).coordinate.longitude, 4)
    }

    function test_pressOnLineReachesMapBeneath() {
        const map = createTemporaryObject(lineMap, testCase)
        const line = map.lines.itemAt(0)
        compare(line.pathLength(), 2)
        tryVerify(() => line.width > 300, 10000, "the line is laid out")
        const start = line.mapToItem(map, 0, 0)
        fuzzyCompare(start.x, 50 - 5, 1e-3)
        fuzzyCompare(start.y, 150 - 5, 1e-3)

        mousePress(map, 100, 150)
        mouseRelease(map, 100, 150)
        compare(map.area.presses, 1)

        map.pin.coordinate = map.toCoordinate(Qt.point(300, 150))
        tryVerify(() => anchorError(map, map.pin) < 1e-3, 10000)
        mouseClick(map, 300, 150)
        compare(map.pinArea.presses, 1)
        compare(map.area.presses, 1)
    }

    function test_attributionLink_data() {
        return [
            {tag: "handled by the map's user", component: noticeMap, handled: true},
            {tag: "opened by the map itself", component: plainNoticeMap, handled: false},
        ]
    }

    function test_attributionLink(data) {
        linkCatcher.clear()
        const map = createTemporaryObject(data.component, testCase)
        const text = findChild(map, "copyrightText")
        verify(text)
        tryVerify(() => text.visible && text.width > 0 && text.parent.visible, 10000)
        if (data.handled)
            verify(text.text.indexOf("Данные карты") === 0)
        let x = text.width - 1
        while (x > 0 && text.linkAt(x, text.height / 2) === "")
            --x
        verify(x > 0, "no link in " + text.text)
        mouseClick(text, x - 2, text.height / 2)
        tryCompare(linkCatcher, "opened", ["https://www.openstreetmap.org/copyright"], 10000)
        if (data.handled)
            compare(map.links, ["https://www.openstreetmap.org/copyright"])

        map.copyrightsVisible = false
        verify(!findChild(map, "copyrightNotice").visible)
    }
}
