import QtQuick
import QtTest
import PageTest

// The map pages behind the window's links: "map" from the drawer, and "station_map" above the
// station page, a new page at every opening.
PageTestCase {
    name: "MapLinks"

    function test_mapFromDrawer() {
        const window = loadMainWindow({width: 1280, height: 800})
        const nav = find(window, "nav")
        const page = nav.show("map")
        verify(page !== null)
        compare(page.title, "Карта")
        compare(page.viewMode, "map")
        verify(nav.show("map") === page, "the page is kept")
    }

    function test_stationMapAboveStationPage() {
        const window = loadMainWindow()
        const nav = find(window, "nav")
        const station = fakes.addStation({name: "Шкаф А", phone: "+79001230001", coordinates: [55.75, 37.60]})
        nav.show("station", {object: station})
        const picks = []
        const first = nav.show("station_map", {object: station, coordinates: [55.76, 37.61],
                                               coordinatesCallback: value => picks.push(value)})
        compare(window.pageStack.depth, 3)
        verify(window.pageStack.currentItem === first)
        tryVerify(() => !window.pageStack.busy, 10000, "the page came in")
        compare(first.title, "Шкаф А")
        compare(first.coordinates, [55.76, 37.61])
        compare(permissionsManager.log.count("getLocationPermission"), 1)
        compare(first.leftAction.text, "Назад")

        mouseClick(find(first, "coordinatesButton"))
        verify(find(first, "overlayBackground").visible)
        compare(find(first, "coordinatesHintLabel").text, "Нажмите на карту для установки новых координат")
        const map = find(first, "map")
        const expected = map.toCoordinate(Qt.point(200, 150), false)
        mouseClick(map, 200, 150)
        compare(picks, [[expected.latitude, expected.longitude]])

        first.leftAction.trigger()
        tryCompare(window.pageStack, "depth", 2, 10000)
        const second = nav.show("station_map", {object: station, coordinates: station.coordinates})
        verify(second !== first, "a new page")
        compare(window.pageStack.depth, 3)
        compare(permissionsManager.log.count("getLocationPermission"), 2)
    }
}
