import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import MassControlHelper 1.0
import StationsListModel 1.0

// Pictures of the mass pages in the program's window, rendered by scripts/screenshots; not a test.
PageTestCase {
    name: "MassShots"

    function setUp() {
        verify(fakes.shotsDir !== "", "no folder for the pictures: run scripts/screenshots")
    }

    function addStations() {
        fakes.addStation({ "name": "Котельная", "phone": "+70000000001", "state": [1, 0], "mode": 0 })
        fakes.addStation({ "name": "Парк Победы", "phone": "+70000000002", "state": [2, 7, 1, 0], "mode": 1,
                           "powerControl": 1 })
        fakes.addStation({ "name": "Школа №3", "phone": "+70000000003", "enabled": false,
                           "syncStateText": "Управление отключено", "syncStateColor": "#9e9e9e" })
        fakes.addStation({ "name": "Набережная", "phone": "+70000000004", "syncStateText": "Устройство не отвечает",
                           "syncStateColor": "#f44336" })
        fakes.addStation({ "name": "Стадион", "phone": "+70000000005", "syncStateText": "Ожидание ответа от устройства",
                           "syncStateColor": "#bbdefb" })
    }

    function showPage(link, width) {
        const window = loadMainWindow({ "width": width === undefined ? 1280 : width, "height": 800 })
        const page = find(window, "nav").show(link)
        tryCompare(page, "visible", true)
        tryCompare(window.pageStack, "busy", false)
        return { "window": window, "page": page }
    }

    function test_nothingTicked() {
        addStations()
        const shown = showPage("mass_operations")
        shot(shown.window, "mass-operations-empty.png")
    }

    function schedulePoints() {
        stationScheduleListModel.dimmingEnabled = 1
        stationScheduleListModel.relayCount = 4
        stationScheduleListModel.rows = [
            { "type": 1, "offset": -1800000, "status": [1, 1, 2, 0], "offsetTime": new Date(2000, 0, 1, 0, 30) },
            { "type": 0, "offset": 82800000, "status": [7, 7, 0, 0], "offsetTime": new Date(2000, 0, 1, 23, 0) },
            { "type": 2, "offset": 900000, "status": [0, 0, 0, 0], "offsetTime": new Date(2000, 0, 1, 0, 15) }
        ]
    }

    function tick(page, phones) {
        for (const phone of phones)
            mouseClick(find(page.selector, "stationCell_" + phone))
    }

    // A relay station and a dimming station ticked: the control rows are sliders.
    function test_controlRows() {
        addStations()
        const shown = showPage("mass_operations")
        tick(shown.page, ["+70000000001", "+70000000002"])
        MassControlHelper.mode = 1
        MassControlHelper.dimmingEnabled = true
        MassControlHelper.status = [1, 7, 2, 0]
        MassControlHelper.statusModified = true
        wait(400)
        shot(shown.window, "mass-operations-control.png")
    }

    function test_mixedModes() {
        addStations()
        const shown = showPage("mass_operations")
        tick(shown.page, ["+70000000001", "+70000000004"])
        MassControlHelper.mode = 2
        MassControlHelper.status = [1, 0]
        wait(400)
        shot(shown.window, "mass-operations-mixed.png")
    }

    function test_scheduleTab() {
        addStations()
        const shown = showPage("mass_operations")
        tick(shown.page, ["+70000000001", "+70000000002"])
        schedulePoints()
        mouseClick(find(shown.page, "scheduleTab"))
        wait(400)
        shot(shown.window, "mass-operations-schedules.png")
    }

    function test_massSchedule() {
        addStations()
        const shown = showPage("mass_schedule")
        mouseClick(find(shown.page.selector, "stationCell_+70000000001"))
        schedulePoints()
        fakes.setModemQueue([{ "text": "'Котельная': Отправка сообщения", "state": StationsListModel.ModemSending }])
        wait(400)
        shot(shown.window, "mass-schedule.png")
    }

    // A narrow window: the drawer is modal, the menu action shows and the floating button goes.
    function test_narrowDark() {
        pirunSettings.darkTheme = true
        addStations()
        const shown = showPage("mass_operations", 700)
        mouseClick(find(shown.page.selector, "stationCell_+70000000002"))
        mouseClick(find(shown.page.selector, "stationCell_+70000000004"))
        wait(400)
        shot(shown.window, "mass-operations-narrow-dark.png")
    }

    function test_manyStations_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }

    // Two thousand stations, all ticked from the header but one, scrolled into the middle of
    // the checklist: the cells made there show the ticks.
    function test_manyStations(data) {
        pirunSettings.darkTheme = data.dark
        for (let i = 0; i < 2000; ++i) {
            fakes.addStation({ "name": "Шкаф " + i, "phone": "+7" + (10000 + i), "enabled": i % 97 !== 5,
                               "syncStateText": i % 7 === 0 ? "Устройство не отвечает" : "",
                               "syncStateColor": i % 7 === 0 ? "#f44336" : "#4caf50" })
        }
        const shown = showPage("mass_operations")
        const header = find(shown.page.selector, "selectorHeader")
        mouseClick(header, header.width - 40, header.height / 2)
        shown.page.flickable.contentY = 1000 / shown.page.selector.columns * shown.page.selector.cellHeight
        mouseClick(find(shown.page.selector, "stationCell_+711004"))
        wait(400)
        shot(shown.window, "mass-operations-many-" + data.tag + ".png")
    }
}
