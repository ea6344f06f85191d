import QtQuick
import QtQuick.Controls as QC2
import QtTest
import QtPositioning
import StationsListModel 1.0

// The stations map page in a window over the real models: selection and centring, the lamp and
// line editing modes, the lamp menu and the layout by width.
MapViewTestCase {
    id: testCase
    name: "StationsMapPage"

    readonly property string phoneA: "+79001230001"
    readonly property string phoneB: "+79001230002"
    readonly property string phoneC: "+79001230003"
    readonly property var pointA: QtPositioning.coordinate(55.7500, 37.6000)

    Component {
        id: windowComponent
        MapPageWindow {}
    }

    // A with three lamps in a row and a pole, B with a lamp, C without coordinates.
    function contents() {
        return {
            stations: [{name: "Шкаф А", phone: phoneA, coordinates: [pointA.latitude, pointA.longitude]},
                       {name: "Шкаф Б", phone: phoneB, coordinates: [55.7510, 37.6020]},
                       {name: "Шкаф В", phone: phoneC}],
            lamps: [{uid: uid(1), station: phoneA, latitude: 55.7500, longitude: 37.6006, color: "#ff8000"},
                    {uid: uid(2), station: phoneA, latitude: 55.7500, longitude: 37.6012, color: "#ff8000"},
                    {uid: uid(3), station: phoneA, latitude: 55.7500, longitude: 37.6018, color: "#ff8000"},
                    {uid: uid(4), type: 1, station: phoneA, latitude: 55.7495, longitude: 37.6012, color: "#ff8000",
                     power: 90, annotation: "Опора у моста"},
                    {uid: uid(5), station: phoneB, latitude: 55.7510, longitude: 37.6026, color: "#2e7d32"}]
        }
    }

    // The window with the map page, `width` wide; the map settled at the point and zoom.
    function openPage(width, center, zoom) {
        verify(mapProfile.open(contents()), "the profile was written")
        const window = createTemporaryObject(windowComponent, testCase, {width: width || 1000})
        verify(window, "the window was made")
        tryVerify(() => window.page !== null && window.page.width > 0, 10000, "the page showed")
        waitForFrame(window.contentItem)
        const map = part(window.page, "map")
        tryVerify(() => map.width > 0, 10000)
        if (center)
            settle(map, center, zoom)
        // The map's glides are its input tests' subject; here short ones end the waits sooner.
        map.zoomGlideMs = 100
        map.centerGlideMs = 100
        return window
    }

    function sidebarOf(window) {
        return part(window.page, "mapControls")
    }

    function lampPoint(map, n) {
        const lamp = mapLampsListModel.get(mapLampsListModel.indexByUid(uid(n)))
        return map.fromCoordinate(QtPositioning.coordinate(lamp.latitude, lamp.longitude))
    }

    function linesStored() {
        return mapProfile.rows("SELECT a.uid, b.uid FROM MapLines l JOIN MapLamps a ON a.id = l.from_id"
                               + " JOIN MapLamps b ON b.id = l.to_id ORDER BY l.id")
    }

    function enterMode(window, phone, sidebarState) {
        window.page.selectStation(phone)
        sidebarOf(window).state = sidebarState
        compare(window.page.state, sidebarState === "lamps" ? "lamp_edit" : "line_edit")
    }

    // In lamp editing a click on the map opens the adding form for the selected station at the
    // clicked point with the last colour; accepting stores the lamp.
    function test_lampEditingAddsLamp() {
        const window = openPage(1000, pointA, 18)
        const page = window.page
        const map = part(page, "map")
        enterMode(window, phoneA, "lamps")
        compare(map.state, "lamps")
        const dialog = part(page, "lampEditDialog")
        dialog.selectedColor = "#8e24aa"
        const click = Qt.point(100, 300)
        const expected = map.toCoordinate(click, false)
        mouseClick(map, click.x, click.y)
        tryVerify(() => dialog.opened, 10000, "the dialog opened")
        compare(page.lastClickedCoordinate, expected)
        compare(dialog.title, "Добавление светильника")
        compare(dialog.positiveButton.text, "Добавить")
        const content = dialog.contentItem
        compare(findChild(content, "lampStationField").selectedText, "Шкаф А")
        compare(findChild(content, "lampTypeField").selectedText, "Светильник")
        compare(findChild(content, "lampPowerField").value, 0)
        compare(findChild(content, "lampLatitudeField").value, expected.latitude)
        compare(findChild(content, "lampLongitudeField").value, expected.longitude)
        mouseClick(dialog.positiveButton)
        tryVerify(() => mapProfile.rows("SELECT count(*) FROM MapLamps WHERE type = 0 AND color = '#8e24aa'")[0][0] === 1,
                  10000, "the lamp was stored")
        const stored = mapProfile.rows("SELECT latitude, longitude FROM MapLamps WHERE color = '#8e24aa'")[0]
        fuzzyCompare(stored[0], expected.latitude, 1e-9)
        fuzzyCompare(stored[1], expected.longitude, 1e-9)
    }

    // Outside lamp editing a map click only records the point.
    function test_plainClickOnlyRecords() {
        const window = openPage(1000, pointA, 18)
        const map = part(window.page, "map")
        const dialog = part(window.page, "lampEditDialog")
        mouseClick(map, 100, 300)
        compare(window.page.lastClickedCoordinate, map.toCoordinate(Qt.point(100, 300), false))
        wait(300)
        verify(!dialog.visible)
    }

    function test_lineChain_data() {
        return [
            {tag: "a chain", clicks: [1, 2, 3, 4], lines: [[1, 2], [2, 3], [3, 4]], pending: 4},
            {tag: "the same lamp twice", clicks: [1, 1], lines: [], pending: 0},
            {tag: "cancelled, then a line", clicks: [2, 2, 3, 1], lines: [[3, 1]], pending: 1},
            {tag: "the station's own marker", clicks: [0, 1], lines: [[0, 1]], pending: 1}
        ]
    }

    // Lamp clicks in line editing draw a chain: each line ends where the next starts; a second
    // click on the pending lamp cancels it. The station's marker serves as a lamp. Leaving line
    // editing forgets the pending lamp and brings back the lamp selected before.
    function test_lineChain(data) {
        const window = openPage(1000, QtPositioning.coordinate(55.7499, 37.6010), 18)
        const page = window.page
        const map = part(page, "map")
        page.selectLamp(uid(2))
        compare(page.selectedPhone, phoneA)
        sidebarOf(window).state = "station"
        sidebarOf(window).state = "lines"
        compare(page.state, "line_edit")
        compare(page.selectedLamp, "", "no lamp selected while drawing lines")
        compare(map.lineFrom, "")
        const marker = mapLampsListModel.lampUidForStation(phoneA)
        const uidOf = n => n === 0 ? marker : uid(n)
        for (const n of data.clicks) {
            if (n === 0) {
                const point = map.fromCoordinate(pointA)
                mouseClick(map, point.x, point.y)
            } else {
                const point = lampPoint(map, n)
                mouseClick(map, point.x, point.y)
            }
        }
        tryVerify(() => linesStored().length === data.lines.length, 10000, "the lines were stored")
        compare(linesStored(), data.lines.map(pair => [uidOf(pair[0]), uidOf(pair[1])]))
        compare(map.lineFrom, data.pending === 0 ? "" : uidOf(data.pending))

        sidebarOf(window).state = "station"
        compare(page.state, "")
        compare(map.lineFrom, "")
        compare(page.selectedLamp, uid(2))
    }

    // A station without coordinates chosen in the list is selected, the error names it and the
    // map stays.
    function test_stationWithoutCoordinates() {
        const window = openPage(1000, pointA, 15)
        const map = part(window.page, "map")
        sidebarOf(window).stationSelected(phoneC, 0, 0)
        compare(window.page.selectedPhone, phoneC)
        compare(window.errors.length, 1)
        compare(window.errors[0].title, "Не заданы координаты")
        compare(window.errors[0].text,
                "Шкаф управления 'Шкаф В' не имеет координат и не может быть отображен на карте")
        wait(300) // three glides
        compareView(map, {center: pointA, zoom: 15}, "the map stayed")
    }

    function test_centring_data() {
        const target = QtPositioning.coordinate(55.7510, 37.6020)
        return [
            {tag: "station from zoom 10", event: "station", zoom: 10, target: target, expectedZoom: 17},
            {tag: "station at zoom 17", event: "station", zoom: 17, target: target, expectedZoom: 17},
            {tag: "station from zoom 18", event: "station", zoom: 18, target: target, expectedZoom: 18},
            {tag: "lamp from zoom 12", event: "lamp", zoom: 12, target: target, expectedZoom: 17},
            {tag: "lamp from zoom 18.5", event: "lamp", zoom: 18.5, target: target, expectedZoom: 18.5},
            {tag: "line from zoom 10", event: "line", zoom: 10, target: target, expectedZoom: 14},
            {tag: "line at zoom 14", event: "line", zoom: 14, target: target, expectedZoom: 14},
            {tag: "line from zoom 16", event: "line", zoom: 16, target: target, expectedZoom: 16}
        ]
    }

    // The sidebar's choices centre the map on the item and raise the zoom to 17 (stations and
    // lamps) or 14 (lines), never lowering it.
    function test_centring(data) {
        const window = openPage(1000, pointA, data.zoom)
        const map = part(window.page, "map")
        const sidebar = sidebarOf(window)
        if (data.event === "station")
            sidebar.stationSelected(phoneB, data.target.latitude, data.target.longitude)
        else if (data.event === "lamp")
            sidebar.lampSelected(phoneB, uid(5), data.target.latitude, data.target.longitude)
        else
            sidebar.lineSelected(3, data.target.latitude, data.target.longitude)
        tryView(map, {center: data.target, zoom: data.expectedZoom}, "centred")
        compare(window.errors.length, 0)
        if (data.event === "line")
            compare(window.page.selectedLine, 3)
        else
            compare(window.page.selectedPhone, phoneB)
    }

    function test_stationMarkerClick_data() {
        return [
            {tag: "zoom 15 moves nothing", zoom: 15, moves: false},
            {tag: "zoom 10 centres at 17", zoom: 10, moves: true}
        ]
    }

    // A station marker clicked on the map selects the station and shows its card; below zoom 14
    // the map centres on it at zoom 17.
    function test_stationMarkerClick(data) {
        const start = QtPositioning.coordinate(55.7505, 37.6010)
        const window = openPage(1000, start, data.zoom)
        const map = part(window.page, "map")
        map.stationClicked(phoneB)
        compare(window.page.selectedPhone, phoneB)
        compare(sidebarOf(window).state, "station")
        if (data.moves) {
            tryView(map, {center: QtPositioning.coordinate(55.7510, 37.6020), zoom: 17}, "centred")
        } else {
            wait(300) // three glides
            compareView(map, {center: start, zoom: data.zoom}, "the map stayed")
        }
    }

    // In lamp editing another station's marker does nothing; the selected one's returns to the
    // station card.
    function test_markerClicksInLampEditing() {
        const window = openPage(1000, pointA, 17)
        const map = part(window.page, "map")
        enterMode(window, phoneA, "lamps")
        window.page.selectLamp(uid(1))
        map.stationClicked(phoneB)
        compare(window.page.selectedPhone, phoneA)
        compare(window.page.state, "lamp_edit")
        map.stationClicked(phoneA)
        compare(window.page.state, "")
        compare(window.page.selectedLamp, "")
        compare(sidebarOf(window).state, "station")
    }

    // A lamp clicked in the normal mode selects it and its station and goes to lamp editing.
    function test_lampClickStartsLampEditing() {
        const window = openPage(1000, QtPositioning.coordinate(55.7499, 37.6010), 18)
        const map = part(window.page, "map")
        const point = lampPoint(map, 3)
        mouseClick(map, point.x, point.y)
        compare(window.page.selectedLamp, uid(3))
        compare(window.page.selectedPhone, phoneA)
        compare(sidebarOf(window).state, "lamps")
        compare(window.page.state, "lamp_edit")
        compare(window.page.selectedLampObject.stationPhone, phoneA)
    }

    // A right click on a lamp opens its menu at the lamp; "Удалить" removes it at once,
    // "Редактировать" opens the editing form.
    function test_lampMenu() {
        const window = openPage(1000, QtPositioning.coordinate(55.7499, 37.6010), 18)
        const page = window.page
        const map = part(page, "map")
        const menu = part(page, "lampMenu")
        const point = lampPoint(map, 4)
        mouseClick(map, point.x, point.y, Qt.RightButton)
        tryVerify(() => menu.opened, 10000, "the menu opened")
        compare(menu.modelIndex, mapLampsListModel.indexByUid(uid(4)))
        const corner = map.mapToItem(menu.parent, point.x, point.y)
        compare(menu.x, corner.x)
        compare(menu.y, corner.y)
        compare(page.selectedLamp, uid(4))

        mouseClick(part(menu.contentItem, "lampMenuEdit"))
        const dialog = part(page, "lampEditDialog")
        tryVerify(() => dialog.opened, 10000)
        compare(dialog.positiveButton.text, "Сохранить")
        verify(!findChild(dialog.contentItem, "lampStationField").enabled)
        mouseClick(dialog.negativeButton)
        tryVerify(() => !dialog.visible, 10000)

        mouseClick(map, point.x, point.y, Qt.RightButton)
        tryVerify(() => menu.opened, 10000)
        mouseClick(part(menu.contentItem, "lampMenuRemove"))
        compare(mapLampsListModel.indexByUid(uid(4)), -1, "removed from the model at once")
        tryVerify(() => mapProfile.rows("SELECT count(*) FROM MapLamps WHERE uid = '" + uid(4) + "'")[0][0] === 0,
                  10000, "removed from the table")
    }

    // The sidebar's menu requests open their menus with the top right corner at the point.
    function test_sidebarMenus() {
        const window = openPage(1000, pointA, 17)
        const page = window.page
        const sidebar = sidebarOf(window)
        const global = sidebar.mapToGlobal(200, 100)
        sidebar.openLampMenu(2, global.x, global.y)
        const menu = part(page, "lampMenu")
        tryVerify(() => menu.opened, 10000)
        compare(menu.modelIndex, 2)
        const local = menu.parent.mapFromGlobal(global.x, global.y)
        compare(menu.x, local.x - menu.width)
        compare(menu.y, local.y)
        menu.close()

        page.selectStation(phoneA)
        sidebar.openStationMenu(phoneA, global.x, global.y)
        const stationMenu = page.delegateMenu
        tryVerify(() => stationMenu.opened, 10000)
        verify(stationMenu.object === StationsListModel.getStationObjects([phoneA])[0])
        compare(stationMenu.x, stationMenu.parent.mapFromGlobal(global.x, global.y).x - stationMenu.width)
        stationMenu.close()
    }

    // "Подробнее" on the card opens the station page for the selected station.
    function test_moreOpensStation() {
        const window = openPage(1000, pointA, 17)
        window.page.selectStation(phoneA)
        const sidebar = sidebarOf(window)
        sidebar.state = "station"
        tryVerify(() => sidebar.currentItem && sidebar.currentItem.objectName === "stationPane", 10000)
        mouseClick(findChild(sidebar.currentItem, "moreButton"))
        compare(window.shown.length, 1)
        compare(window.shown[0].link, "station")
        verify(window.shown[0].properties.object === StationsListModel.getStationObjects([phoneA])[0])
    }

    function test_layout_data() {
        return [{tag: "959", width: 959, mobile: true}, {tag: "960", width: 960, mobile: false}]
    }

    // Below 960 px the sidebar lives in a drawer that "Меню шкафов" opens; from 960 px it is the
    // panel at the right and the action opens the stations menu. Crossing the width closes the
    // drawer.
    function test_layout(data) {
        const window = openPage(data.width)
        const page = window.page
        tryCompare(page, "width", data.width, 10000)
        compare(page.mobileView, data.mobile)
        const panel = part(page, "desktopSidebar")
        const drawer = part(page, "mobileSidebar")
        const sidebar = sidebarOf(window)
        tryCompare(panel, "visible", !data.mobile, 10000)
        compare(panel.width, 400)
        const map = part(page, "map")
        compare(map.x, 8)
        if (!data.mobile)
            compare(map.x + map.width, panel.x - 2)
        else
            tryCompare(map, "width", page.width - 8 - 2, 10000)
        page.menuAction.trigger()
        if (data.mobile) {
            tryVerify(() => drawer.opened, 10000, "the drawer opened")
            compare(sidebar.parent, drawer.contentItem)
            verify(!page.stationsMenu.visible)
            window.width = 1200
            tryVerify(() => !drawer.visible, 10000, "crossing the width closed the drawer")
            tryVerify(() => panel.visible && sidebar.parent === panel, 10000, "the sidebar is back in the panel")
        } else {
            tryVerify(() => page.stationsMenu.opened, 10000, "the stations menu opened")
            verify(!drawer.visible)
            compare(sidebar.parent, panel)
            page.stationsMenu.close()
        }
    }

    // The page's title and what its base shows of it; a search narrows the sidebar's list and
    // the map's stations, and the add dialog still preselects the selected station.
    function test_titleAndSearch() {
        const window = openPage(1000)
        const page = window.page
        compare(page.title, "Карта")
        compare(page.viewMode, "map")
        verify(!page.viewModeAction.visible)
        const sidebar = sidebarOf(window)
        const map = part(page, "map")
        verify(sidebar.stationsModel === StationsListModel)
        verify(map.model === StationsListModel)
        verify(map.filterModel === page.stationsFilterModel)
        page.searchField.text = "Шкаф Б"
        verify(sidebar.stationsModel === page.stationsFilterModel)
        // The map view itself lays its markers over the filtered rows once they settle.
        verify(page.shownStations === page.stationsFilterModel)
        tryCompare(page.stationsFilterModel, "count", 1, 10000)

        page.selectStation(phoneA)
        sidebar.state = "lamps"
        const dialog = part(page, "lampEditDialog")
        mouseClick(map, 100, 300)
        tryVerify(() => dialog.opened, 10000)
        compare(findChild(dialog.contentItem, "lampStationField").selectedText, "Шкаф А")
        dialog.close()
        page.searchField.text = ""
        verify(sidebar.stationsModel === StationsListModel)
    }
}
