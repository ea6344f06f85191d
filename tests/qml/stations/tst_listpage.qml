import QtQuick
import QtQuick.Controls.Material
import QtTest
import PageTest
import StationObject 1.0
import StationsListModel 1.0
import colors 1.0
import StationsPage 1.0 as Stations

// The stations list page over the fake list: its grids, tiles, placeholder, add button and the
// drag that reorders the stations. A press-and-hold test holds for 300 ms rather than the
// platform's 800.
PageTestCase {
    name: "StationsListPage"

    Component {
        id: stationsWindow

        StationsWindow {
        }
    }

    Component {
        id: listPage

        Stations.StationsListPage {
        }
    }

    Component {
        id: bareGrid

        Stations.StationsListView {
            height: 400
        }
    }

    function showPage(viewMode, size) {
        const properties = { "pageComponent": listPage, "pageProperties": { "viewMode": viewMode || "list" } }
        if (size) {
            properties.width = size.width
            properties.height = size.height
        }
        const window = createWindow(stationsWindow, properties)
        verify(window !== null)
        waitForFrame(window.contentItem)
        return window
    }

    function addStations(count, properties) {
        const stations = []
        for (let i = 0; i < count; ++i)
            stations.push(fakes.addStation(Object.assign({ "name": "Шкаф " + i, "phone": "+7000000000" + i },
                                                         properties || {})))
        return stations
    }

    function tileAt(grid, index) {
        tryVerify(() => grid.itemAtIndex(index) !== null, 10000, "no tile " + index)
        return grid.itemAtIndex(index)
    }

    function test_columns_data() {
        return [
            { tag: "below one tile", width: 399, columns: 1, cell: 399 },
            { tag: "exactly one", width: 400, columns: 1, cell: 400 },
            { tag: "just under two", width: 799, columns: 1, cell: 799 },
            { tag: "exactly two", width: 800, columns: 2, cell: 400 },
            { tag: "spare width shared", width: 1250, columns: 3, cell: 416 },
            { tag: "narrow window", width: 150, columns: 1, cell: 150 }
        ]
    }

    function test_columns(data) {
        addStations(4)
        const grid = createPage(bareGrid, { "width": data.width })
        compare(grid.minCellWidth, 400)
        compare(grid.columns, data.columns)
        compare(grid.cellWidth, data.cell)
        compare(grid.cellHeight, 248)
        compare(tileAt(grid, 0).width, data.cell - 4)
        compare(tileAt(grid, 0).height, 244)
    }

    function test_gridFollowsViewMode() {
        addStations(3)
        const window = showPage("list")
        const page = window.page
        compare(page.grid.objectName, "stationsListView")
        page.viewMode = "table"
        tryCompare(page.grid, "objectName", "stationsTableView")
        compare(page.grid.cellWidth, 164)
        compare(page.grid.cellHeight, 164)
        compare(tileAt(page.grid, 0).width, 160)
        page.viewMode = "something else"
        tryCompare(page.grid, "objectName", "stationsListView")
    }

    // The view menu switches the grid through the setting the window passes on.
    function test_viewMenuSwitchesGrid() {
        addStations(2)
        const window = showPage("list")
        const page = window.page
        page.viewMode = Qt.binding(() => pirunSettings.stationsViewMode)
        page.viewMenu.open()
        tryCompare(page.viewMenu, "opened", true)
        mouseClick(find(window, "compactTilesItem"))
        compare(pirunSettings.stationsViewMode, "table")
        tryCompare(page.grid, "objectName", "stationsTableView")
        page.viewMenu.open()
        tryCompare(page.viewMenu, "opened", true)
        mouseClick(find(window, "largeTilesItem"))
        compare(pirunSettings.stationsViewMode, "list")
        tryCompare(page.grid, "objectName", "stationsListView")
    }

    function test_placeholder_data() {
        return [{ tag: "large tiles", mode: "list" }, { tag: "compact tiles", mode: "table" }]
    }

    // An empty register shows the placeholder; a search without a match shows an empty grid.
    function test_placeholder(data) {
        const window = showPage(data.mode)
        const page = window.page
        const placeholder = find(window, "emptyPlaceholder")
        verify(placeholder.visible)
        compare(placeholder.text, "Список шкафов управления пуст")
        compare(placeholder.subText, "Добавьте новые шкафы управления с помощью кнопки '+' в правом нижнем углу")
        compare(placeholder.icon.name, "content/filter_list")
        addStations(2)
        verify(!placeholder.visible)
        compare(page.grid.count, 2)
        page.searchField.text = "нет такого"
        compare(page.grid.count, 0)
        verify(!placeholder.visible)
        page.searchField.text = "1"
        compare(page.grid.count, 1)
        compare(page.grid.model, page.stationsFilterModel)
        page.searchField.text = ""
        compare(page.grid.model, StationsListModel)
    }

    function test_addButtonOpensAddDialog() {
        const window = showPage()
        const button = find(window, "addButton")
        tryCompare(button, "width", 56)
        compare(button.height, 56)
        mouseClick(button)
        tryCompare(find(window, "addDialog"), "opened", true)
    }

    // The footer lets the last row scroll clear of the add button; a short grid does not flick.
    function test_scrolling() {
        addStations(2)
        const window = showPage("table")
        const grid = window.page.grid
        verify(!grid.interactive)
        addStations(40)
        tryVerify(() => grid.interactive)
        grid.positionViewAtEnd()
        const rows = Math.ceil(grid.count / Math.floor(grid.width / 164))
        compare(grid.contentHeight, rows * 164 + 48)
    }

    // Large tile: its header texts move aside for the alert badge; light text on a dark header.
    function test_largeTileHeader() {
        const [station] = addStations(1, { "unseenAlertsCount": 2, "syncStateColor": pirunSettings.colorError })
        const window = showPage("list")
        const tile = tileAt(window.page.grid, 0)
        const name = find(tile, "nameLabel")
        compare(name.text, "Шкаф 0")
        compare(find(tile, "phoneLabel").text, "+70000000000")
        verify(find(tile, "alertBadge").visible)
        compare(name.x, 72)
        tryVerify(() => find(tile, "tileHeader").Material.theme === Material.Dark, 10000, "light text on the error colour")
        station.unseenAlertsCount = 0
        compare(name.x, 16)
        verify(!find(tile, "alertBadge").visible)
        station.syncStateColor = pirunSettings.colorOk
        const header = find(tile, "tileHeader")
        tryVerify(() => header.Material.theme === Material.Light, 10000, "dark text on the OK colour")
    }

    // The status row arrives after the tile, in the area held for it.
    function test_largeTileStatusRow() {
        addStations(1, { "mode": 0, "electricalData": { "p1": 1, "p2": 2, "p3": 3 } })
        const window = showPage("list")
        const tile = tileAt(window.page.grid, 0)
        tryVerify(() => tile.statusRowReady, 10000)
        const row = find(tile, "statusRow")
        compare(row.stationObject, StationsListModel.getStationObject("+70000000000"))
        compare(find(row, "powerLabel").text, "6 Вт")
        compare(find(tile, "statusArea").height, 148)
        verify(!find(tile, "busyIndicator").visible)
    }

    function test_tileClick_data() {
        return [{ tag: "large", mode: "list" }, { tag: "compact", mode: "table" }]
    }

    // A click opens the station page for the tile's station.
    function test_tileClick(data) {
        const stations = addStations(3)
        const window = showPage(data.mode)
        mouseClick(tileAt(window.page.grid, 1), 40, 40)
        compare(nav.log.count("show"), 1)
        const args = nav.log.args("show")
        compare(args[0], "station")
        compare(args[1].object, stations[1])
    }

    function test_pressAndHold_data() {
        return [{ tag: "large", mode: "list", drag: true },
                { tag: "large, drag off", mode: "list", drag: false },
                { tag: "compact", mode: "table", drag: true }]
    }

    // A press-and-hold without moving neither opens the station nor moves it.
    function test_pressAndHold(data) {
        fakes.setPressAndHoldInterval(300)
        addStations(3)
        const window = showPage(data.mode)
        const tile = tileAt(window.page.grid, 1)
        tile.dragEnabled = data.drag
        mousePress(tile, 40, 40)
        wait(Qt.styleHints.mousePressAndHoldInterval + 300)
        compare(tile.held, data.drag)
        mouseRelease(tile, 40, 40)
        compare(tile.held, false)
        compare(nav.log.count("show"), 0)
        compare(StationsListModel.log.count("moveStation"), 0)
    }

    function test_menuRetargets_data() {
        return [{ tag: "large", mode: "list" }, { tag: "compact", mode: "table" }]
    }

    // Each tile's menu button opens the page's one station menu for its own station, 16 px in
    // from the button's right edge and 16 px below its top.
    function test_menuRetargets(data) {
        const stations = addStations(4)
        const window = showPage(data.mode)
        const grid = window.page.grid
        const menu = window.page.delegateMenu
        for (let i = 2; i < 4; ++i) {
            const tile = tileAt(grid, i)
            if (data.mode === "table")
                tryVerify(() => tile.lowerPartReady, 10000)
            const button = find(tile, "menuButton")
            mouseClick(button)
            tryCompare(menu, "opened", true)
            compare(menu.object, stations[i])
            const corner = button.mapToItem(menu.parent, button.width - 16, 16)
            compare(menu.x + menu.width, corner.x)
            compare(menu.y, corner.y)
            menu.close()
            tryCompare(menu, "visible", false)
        }
    }

    function test_compactTile_data() {
        const zone = { "timezoneHours": 3, "currentTime": new Date(2026, 0, 2, 3, 4) }
        return [
            { tag: "no time zone", station: { "mode": 0 }, clock: "Нет времени", patch: false },
            { tag: "clock", station: Object.assign({ "mode": 0 }, zone), clock: "2026-01-02 03:04", patch: false },
            { tag: "time skew", station: Object.assign({ "mode": 0, "syncState": StationObject.StateErrorTimeSkew }, zone),
              clock: "2026-01-02 03:04", patch: true },
            { tag: "time not set", station: { "mode": 1, "syncState": StationObject.StateErrorTime }, clock: "Нет времени",
              patch: true }
        ]
    }

    function test_compactTile(data) {
        addStations(1, data.station)
        const window = showPage("table")
        const tile = tileAt(window.page.grid, 0)
        tryVerify(() => tile.lowerPartReady, 10000)
        compare(find(tile, "clockLabel").text, data.clock)
        compare(find(tile, "timePatch").visible, data.patch)
    }

    function test_compactTileLines_data() {
        const red = Material.color(Material.Red, Material.Shade600)
        const green = Material.color(Material.Green, Material.Shade600)
        return [
            { tag: "relay", control: StationEnums.PowerControl.ControlNone, state: [1, 2, 7], colors: [green, green, green] },
            { tag: "dimmed", control: StationEnums.PowerControl.ControlRavelux, state: [1, 2, 7],
              colors: [green, Colors.brightnessToColor(50), red] },
            { tag: "no lines", control: StationEnums.PowerControl.ControlNone, state: [], colors: [] }
        ]
    }

    function test_compactTileLines(data) {
        addStations(1, { "mode": 1, "powerControl": data.control, "state": data.state })
        const window = showPage("table")
        const tile = tileAt(window.page.grid, 0)
        tryVerify(() => tile.lowerPartReady, 10000)
        compare(find(tile, "modeLabel").text, "Ручной")
        for (let i = 0; i < data.colors.length; ++i) {
            const dot = find(tile, "dot" + i)
            verify(Qt.colorEqual(dot.color, data.colors[i]), "dot " + i + ": " + dot.color)
            compare(dot.height, 10)
        }
        compare(fakes.findObject(tile, "dot" + data.colors.length), null)
    }

    function test_compactTileFigures_data() {
        return [
            { tag: "auto", mode: 0, data: { "p1": 1, "p2": 2, "p3": 0.5 }, summary: { "P": 1234567 },
              modeText: "Авто", power: "P: 3.5 Вт", energy: "W: 1.23457e+06 кВт-ч", shown: true },
            { tag: "two phases", mode: 1, data: { "p1": 1, "p2": 2 }, summary: { "P": 5 },
              modeText: "Ручной", power: "P: Н/Д", energy: "W: 5 кВт-ч", shown: true },
            { tag: "mode unknown", mode: 2, data: { "p1": 1, "p2": 2, "p3": 3 }, summary: { "P": 5 },
              modeText: "Ручной", power: "P: 6 Вт", energy: "W: 5 кВт-ч", shown: false }
        ]
    }

    // Mode, power and energy; a station whose mode is unknown keeps only its line dots.
    function test_compactTileFigures(data) {
        addStations(1, { "mode": data.mode, "electricalData": data.data, "electricalSummary": data.summary,
                         "state": [1, 0] })
        const window = showPage("table")
        const tile = tileAt(window.page.grid, 0)
        tryVerify(() => tile.lowerPartReady, 10000)
        const mode = find(tile, "modeLabel")
        const power = find(tile, "powerLabel")
        const energy = find(tile, "energyLabel")
        compare([mode.visible, power.visible, energy.visible], [data.shown, data.shown, data.shown])
        verify(find(tile, "dot1").visible)
        if (!data.shown)
            return
        compare(mode.text, data.modeText)
        compare(power.text, data.power)
        compare(energy.text, data.energy)
    }

    function test_compactTileAlert() {
        const [station] = addStations(1, { "unseenAlertsCount": 0 })
        const window = showPage("table")
        const tile = tileAt(window.page.grid, 0)
        const name = find(tile, "nameLabel")
        compare(name.mapToItem(tile, 0, 0).x, 8)
        station.unseenAlertsCount = 1
        verify(find(tile, "alertIcon").visible)
        tryCompare(name, "x", 18 + 4)
    }

    function tilesInTheirCells(grid, columns) {
        for (let i = 0; i < grid.count; ++i) {
            const tile = grid.itemAtIndex(i)
            if (tile && !tile.held && (tile.x !== (i % columns) * grid.cellWidth
                                       || tile.y !== Math.floor(i / columns) * grid.cellHeight))
                return false
        }
        return true
    }

    // Press-and-hold, then the dragged centre entering other tiles: one move per tile entered,
    // the dragged station following its row.
    function dragAcross(window, fromIndex, targets) {
        const grid = window.page.grid
        const tile = tileAt(grid, fromIndex)
        const start = tile.mapToItem(grid, tile.width / 2, tile.height / 2)
        mousePress(grid, start.x, start.y)
        tryVerify(() => tile.held, 10000, "the tile was not lifted")
        const columns = Math.floor(grid.width / grid.cellWidth)
        // A first step lifts the tile off its place; then the pointer jumps from centre to centre,
        // entering no tile on the way.
        mouseMove(grid, start.x + 4, start.y + 4, 10, Qt.LeftButton)
        mouseMove(grid, start.x + 8, start.y + 8, 10, Qt.LeftButton)
        tryVerify(() => tile.drag.active, 10000, "the drag did not start")
        let position = start
        for (const target of targets) {
            position = { x: (target % columns) * grid.cellWidth + grid.cellWidth / 2,
                         y: Math.floor(target / columns) * grid.cellHeight + grid.cellHeight / 2 }
            mouseMove(grid, position.x, position.y, 10, Qt.LeftButton)
            // The tiles slide into their new cells; a small move then tells the drop areas
            // where the pointer is among them, as the operator's hand would.
            waitForFrame(grid, 5000)
            tryVerify(() => tilesInTheirCells(grid, columns), 10000, "the tiles did not settle")
            mouseMove(grid, position.x + 2, position.y, 10, Qt.LeftButton)
        }
        return { "grid": grid, "tile": tile, "end": position }
    }

    function test_drag_data() {
        return [{ tag: "large", mode: "list", size: { width: 1000, height: 800 } },
                { tag: "compact", mode: "table", size: { width: 1000, height: 600 } }]
    }

    function test_drag(data) {
        fakes.setPressAndHoldInterval(300)
        const stations = addStations(8)
        const window = showPage(data.mode, data.size)
        const grid = window.page.grid
        const drag = dragAcross(window, 5, [2, 3])
        const moves = StationsListModel.log.calls.filter(call => call.name === "moveStation")
                                                 .map(call => call.args)
                                                 .filter(args => args[0] !== args[1])
        compare(moves, [[5, 2], [2, 3]])
        verify(drag.tile.held)
        mouseRelease(grid, drag.end.x, drag.end.y)
        tryCompare(drag.tile, "held", false)
        compare(StationsListModel.getStationObjects([stations[5].phone])[0], stations[5])
        compare(StationsListModel.indexByPhone(stations[5].phone), 3)
        compare(nav.log.count("show"), 0)
    }

    // While a search shows part of the list, the moves name the stations' own rows.
    function test_dragDuringSearch() {
        fakes.setPressAndHoldInterval(300)
        for (let i = 0; i < 8; ++i)
            fakes.addStation({ "name": (i % 2 ? "нечет " : "чет ") + i, "phone": "+7100000000" + i })
        const window = showPage("table", { width: 1000, height: 600 })
        const page = window.page
        page.searchField.text = "нечет"
        tryCompare(page.grid, "count", 4)
        const grid = page.grid
        const drag = dragAcross(window, 3, [1])
        mouseRelease(grid, drag.end.x, drag.end.y)
        const moves = StationsListModel.log.calls.filter(call => call.name === "moveStation")
                                                 .map(call => call.args)
                                                 .filter(args => args[0] !== args[1])
        compare(moves[0], [7, 3])
    }
}
