import QtQuick
import QtTest
import QtPositioning
import MapLayer 1.0

TestCase {
    id: testCase
    name: "Map"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: mapComponent
        Map {
            width: 400
            height: 300
            copyrightsVisible: false
        }
    }

    Component {
        id: animatedMap
        Map {
            width: 400
            height: 300
            copyrightsVisible: false
            Behavior on center { CoordinateAnimation { duration: 100 } }
            Behavior on zoomLevel { NumberAnimation { duration: 100 } }
        }
    }

    Component {
        id: pluginComponent
        Plugin {
            PluginParameter { name: "osm.mapping.custom.host"; value: "http://127.0.0.1:9/custom/" }
        }
    }

    function makeMap(properties) {
        return createTemporaryObject(mapComponent, testCase, properties || {})
    }

    function coordinate(latitude, longitude) {
        return QtPositioning.coordinate(latitude, longitude)
    }

    function verifyInView(map, point, what) {
        verify(!isNaN(point.x) && !isNaN(point.y), what + " lies outside the view")
    }

    function test_roundTrip_data() {
        return [
            {tag: "world at zoom 2", latitude: 0, longitude: 0, zoom: 2},
            {tag: "city at zoom 12.5", latitude: 55.7558, longitude: 37.6173, zoom: 12.5},
            {tag: "street at zoom 19", latitude: -33.8688, longitude: 151.2093, zoom: 19},
            {tag: "far north at zoom 7.3", latitude: 78.22, longitude: 15.65, zoom: 7.3},
        ]
    }

    function test_roundTrip(data) {
        const map = makeMap({center: coordinate(data.latitude, data.longitude), zoomLevel: data.zoom})
        const points = [Qt.point(0.5, 0.5), Qt.point(399.5, 299.5), Qt.point(123.25, 77.5), Qt.point(200, 150)]
        for (const point of points) {
            const geo = map.toCoordinate(point)
            verify(geo.isValid, "no coordinate at " + point)
            const back = map.fromCoordinate(geo)
            fuzzyCompare(back.x, point.x, 1e-6)
            fuzzyCompare(back.y, point.y, 1e-6)
        }
        const middle = map.fromCoordinate(map.center)
        fuzzyCompare(middle.x, 200, 1e-6)
        fuzzyCompare(middle.y, 150, 1e-6)
    }

    function test_clipping() {
        const map = makeMap({center: coordinate(55.75, 37.62), zoomLevel: 10})
        verify(!map.toCoordinate(Qt.point(-1, 10)).isValid)
        verify(!map.toCoordinate(Qt.point(10, 300.5)).isValid)
        verify(map.toCoordinate(Qt.point(-1, 10), false).isValid)
        const outside = map.toCoordinate(Qt.point(-50, 400), false)
        verify(outside.isValid)
        verify(isNaN(map.fromCoordinate(outside).x))
        const unclipped = map.fromCoordinate(outside, false)
        fuzzyCompare(unclipped.x, -50, 1e-6)
        fuzzyCompare(unclipped.y, 400, 1e-6)
        verify(isNaN(map.fromCoordinate(QtPositioning.coordinate()).x))
    }

    function test_alignCoordinateToPoint() {
        const map = makeMap({center: coordinate(55.75, 37.62), zoomLevel: 13.4})
        const target = coordinate(55.7601, 37.5902)
        map.alignCoordinateToPoint(target, Qt.point(30, 250))
        const placed = map.fromCoordinate(target)
        fuzzyCompare(placed.x, 30, 1e-6)
        fuzzyCompare(placed.y, 250, 1e-6)
        compare(map.zoomLevel, 13.4)
    }

    function test_zoomLimits_data() {
        return [
            {tag: "above", written: 25, read: 19},
            {tag: "below", written: 0.5, read: 2},
            {tag: "between", written: 7.25, read: 7.25},
            {tag: "not a number", written: NaN, read: 10},
        ]
    }

    function test_zoomLimits(data) {
        const map = makeMap({zoomLevel: 10})
        compare(map.minimumZoomLevel, 2)
        compare(map.maximumZoomLevel, 19)
        map.zoomLevel = data.written
        compare(map.zoomLevel, data.read)
        compare(map.bearing, 0)
    }

    function verifyFitted(map, north, west, south, east) {
        const corners = [coordinate(north, west), coordinate(north, east), coordinate(south, west),
                         coordinate(south, east)]
        for (const corner of corners)
            verifyInView(map, map.fromCoordinate(corner), "corner " + corner)
        const topLeft = map.fromCoordinate(corners[0])
        const bottomRight = map.fromCoordinate(corners[3])
        // Fitted, not merely inside: the rectangle spans most of the view one way.
        const spanX = (bottomRight.x - topLeft.x) / map.width
        const spanY = (bottomRight.y - topLeft.y) / map.height
        verify(Math.max(spanX, spanY) > 0.6, "spans " + spanX + " x " + spanY)
    }

    function test_visibleRegionFits_data() {
        return [
            {tag: "wide", north: 55.80, west: 37.40, south: 55.70, east: 37.85},
            {tag: "tall", north: 56.20, west: 37.60, south: 55.20, east: 37.70},
            {tag: "southern", north: -33.80, west: 151.10, south: -33.95, east: 151.30},
        ]
    }

    function test_visibleRegionFits(data) {
        const map = makeMap({center: coordinate(0, 0), zoomLevel: 3})
        map.visibleRegion = QtPositioning.rectangle(coordinate(data.north, data.west), coordinate(data.south, data.east))
        verifyFitted(map, data.north, data.west, data.south, data.east)
        verify(map.visibleRegion.contains(map.center))

        // The region as native code hands it over.
        const other = makeMap({center: coordinate(0, 0), zoomLevel: 3})
        other.visibleRegion = nativeHelpers.region(data.north, data.west, data.south, data.east)
        verifyFitted(other, data.north, data.west, data.south, data.east)
    }

    function test_visibleRegionEdges() {
        const map = makeMap({center: coordinate(10, 10), zoomLevel: 7})
        const station = coordinate(55.75, 37.62)
        map.visibleRegion = QtPositioning.rectangle(station, station)
        fuzzyCompare(map.center.latitude, 55.75, 1e-9)
        fuzzyCompare(map.center.longitude, 37.62, 1e-9)
        compare(map.zoomLevel, 7)

        map.visibleRegion = QtPositioning.rectangle()
        fuzzyCompare(map.center.latitude, 55.75, 1e-9)
        compare(map.zoomLevel, 7)

        // A tiny region stops at the deepest zoom, the whole world at the shallowest.
        map.visibleRegion = QtPositioning.rectangle(station, coordinate(55.7499999, 37.6200001))
        compare(map.zoomLevel, 19)
        map.visibleRegion = QtPositioning.rectangle(coordinate(80, -170), coordinate(-80, 170))
        compare(map.zoomLevel, 2)
    }

    function test_visibleRegionBeforeSize() {
        const map = makeMap({width: 0, height: 0, center: coordinate(0, 0), zoomLevel: 3})
        map.visibleRegion = QtPositioning.rectangle(coordinate(55.80, 37.40), coordinate(55.70, 37.85))
        compare(map.zoomLevel, 3)
        map.width = 400
        map.height = 300
        verifyFitted(map, 55.80, 37.40, 55.70, 37.85)

        // Until something else moves the map, a new size keeps the region fitted.
        map.width = 200
        verifyFitted(map, 55.80, 37.40, 55.70, 37.85)
        map.zoomLevel = 5
        map.width = 400
        compare(map.zoomLevel, 5)
    }

    function test_animatedMoves() {
        const map = createTemporaryObject(animatedMap, testCase)
        map.center = coordinate(55.75, 37.62)
        map.zoomLevel = 14
        tryVerify(() => Math.abs(map.center.latitude - 55.75) < 1e-9 && Math.abs(map.center.longitude - 37.62) < 1e-9
                  && map.zoomLevel === 14, 10000)
    }

    function test_mapTypes() {
        const plugin = createTemporaryObject(pluginComponent, testCase, {preferred: ["here", "osm"]})
        compare(plugin.name, "osm")
        verify(plugin.isAttached)
        const map = makeMap({plugin: plugin})
        compare(map.supportedMapTypes.length, 2)
        compare(map.supportedMapTypes[map.supportedMapTypes.length - 1].name, "Custom URL Map")
        compare(map.activeMapType, map.supportedMapTypes[0])
        map.activeMapType = map.supportedMapTypes[1]
        compare(map.activeMapType.name, "Custom URL Map")
    }
}
