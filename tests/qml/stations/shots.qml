import QtQuick
import QtQuick.Window
import QtTest
import PageTest
import StationObject 1.0
import StationsListModel 1.0

// Pictures of the stations page in the main window over the fakes, rendered by
// scripts/screenshots; not a test.
PageTestCase {
    name: "StationsShots"

    function setUp() {
        verify(fakes.shotsDir !== "", "no folder for the pictures: run scripts/screenshots")
    }

    function addStations() {
        const now = new Date(2026, 11, 17, 11, 40)
        fakes.addStation({ "name": "Котельная №3", "phone": "+7 903 123-45-63", "mode": 0, "timezoneHours": 3,
                           "currentTime": now, "lastStatusReply": now, "poweronTime": new Date(2026, 10, 2, 8, 15),
                           "state": [1, 1, 0, 1], "electricalData": { "p1": 1520.5, "p2": 1498, "p3": 0 },
                           "electricalSummary": { "P": 123456.7 }, "sentMessagesByInterval": 12,
                           "syncStateColor": pirunSettings.colorOk })
        fakes.addStation({ "name": "Парк Победы, аллея 9", "phone": "+7 909 999-99-99", "mode": 1, "timezoneHours": 3,
                           "currentTime": now, "lastStatusReply": now, "powerControl": 1, "state": [4, 7, 1, 0],
                           "electricalData": { "p1": 820, "p2": 0, "p3": 310.25 }, "electricalSummary": { "P": 98765.4 },
                           "unseenAlertsCount": 3, "syncStateColor": pirunSettings.colorOk })
        fakes.addStation({ "name": "Школа №12", "phone": "+7 903 000-11-22", "mode": 0, "state": [1, 0],
                           "syncState": StationObject.StateErrorTimeSkew, "syncStateText": "Сбито время на устройстве",
                           "timezoneHours": 3, "currentTime": now, "syncStateColor": pirunSettings.colorError })
        fakes.addStation({ "name": "Новый шкаф", "phone": "+7 913 555-00-01",
                           "syncState": StationObject.StateEmptyLocalStation,
                           "syncStateText": "Нет данных устройства, обновите их", "syncStateColor": pirunSettings.colorNeedsUpdate })
        fakes.addStation({ "name": "Мост", "phone": "115", "mode": 0, "modemType": 1, "enabled": false,
                           "syncState": StationObject.StateModemUnavailable,
                           "syncStateText": "Нет возможности передачи сообщений", "syncStateColor": "#9e9e9e" })
        fakes.addStation({ "name": "Вокзальная площадь", "phone": "+7 903 777-12-34", "mode": 0, "timezoneHours": 3,
                           "currentTime": now, "lastStatusReply": now, "state": [1, 1, 1],
                           "electricalData": { "p1": 2200000, "p2": 10, "p3": 20 }, "electricalSummary": { "P": 5 },
                           "syncState": StationObject.StateWaiting, "syncStateText": "Ожидание ответа от устройства",
                           "syncStateColor": pirunSettings.colorWaiting })
    }

    function showPage(viewMode, size) {
        pirunSettings.stationsViewMode = viewMode
        const window = loadMainWindow(size || { "width": 1280, "height": 800 })
        const page = find(window, "stations")
        tryVerify(() => page.grid !== null)
        return { "window": window, "page": page }
    }

    function settle(page) {
        const grid = page.grid
        tryVerify(() => {
            for (let i = 0; i < grid.count; ++i) {
                const tile = grid.itemAtIndex(i)
                if (tile && (tile.statusRowReady === false || tile.lowerPartReady === false))
                    return false
            }
            return true
        }, 10000)
        wait(400)
    }

    function test_tiles_data() {
        return [
            { tag: "large-light", mode: "list", dark: false },
            { tag: "large-dark", mode: "list", dark: true },
            { tag: "compact-light", mode: "table", dark: false },
            { tag: "compact-dark", mode: "table", dark: true }
        ]
    }

    function test_tiles(data) {
        pirunSettings.darkTheme = data.dark
        pirunSettings.showSmsCounter = true
        addStations()
        const shown = showPage(data.mode)
        settle(shown.page)
        shot(shown.window, "stations-" + data.tag + ".png")
    }

    function test_narrow() {
        leftSidebar.mobileAspect = true
        addStations()
        const shown = showPage("list", { "width": 420, "height": 800 })
        settle(shown.page)
        shot(shown.window, "stations-narrow.png")
    }

    function test_empty() {
        const shown = showPage("list")
        wait(300)
        shot(shown.window, "stations-empty.png")
    }

    function test_searchAndStrip() {
        pirunSettings.showModemStatus = true
        addStations()
        fakes.setModemQueue([{ "text": "'Котельная №3': Отправка сообщения", "state": StationsListModel.ModemSending }])
        const shown = showPage("list")
        shown.page.searchAction.trigger()
        shown.page.searchField.text = "шк"
        settle(shown.page)
        shot(shown.window, "stations-search-strip.png")
    }

    function test_dialogs_data() {
        return [{ tag: "add" }, { tag: "import" }, { tag: "copy" }, { tag: "remove" }, { tag: "menu" },
                { tag: "stations-menu" }, { tag: "request" }]
    }

    function test_dialogs(data) {
        profilesManager.addProfile("Район")
        profilesManager.setDescription("Район", "Северный район города")
        addStations()
        const shown = showPage("list")
        settle(shown.page)
        const page = shown.page
        const tile = page.grid.itemAtIndex(1)
        if (data.tag === "add") {
            page.stationAddAction.trigger()
            tryCompare(find(shown.window, "addDialog"), "opened", true)
            find(shown.window, "passwordField").forceActiveFocus()
        } else if (data.tag === "import") {
            find(shown.window, "importDialog").open()
        } else if (data.tag === "stations-menu") {
            page.stationsMenu.open()
        } else if (data.tag === "request") {
            page.openStatisticsRequest()
        } else {
            mouseClick(find(tile, "menuButton"))
            tryCompare(page.delegateMenu, "opened", true)
            if (data.tag === "copy")
                mouseClick(find(shown.window, "copyItem"))
            else if (data.tag === "remove")
                mouseClick(find(shown.window, "removeItem"))
        }
        wait(500)
        shot(shown.window, "stations-dialog-" + data.tag + ".png")
    }

    function test_lifted_data() {
        return [{ tag: "large", mode: "list" }, { tag: "compact", mode: "table" }]
    }

    function test_lifted(data) {
        addStations()
        const shown = showPage(data.mode)
        settle(shown.page)
        const grid = shown.page.grid
        const tile = grid.itemAtIndex(4)
        const start = tile.mapToItem(grid, tile.width / 2, tile.height / 2)
        mousePress(grid, start.x, start.y)
        tryVerify(() => tile.held, 10000)
        mouseMove(grid, start.x + 5, start.y + 5, 10, Qt.LeftButton)
        mouseMove(grid, start.x + 60, start.y - 40, 10, Qt.LeftButton)
        wait(400)
        shot(shown.window, "stations-lifted-" + data.tag + ".png")
        mouseRelease(grid, start.x + 60, start.y - 40)
    }
}
