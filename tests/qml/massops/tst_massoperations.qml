import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import MassControlHelper 1.0
import "qrc:/" as Main
import MassOperationsPage 1.0 as MassOp

// The mass operations page over the fakes: what it hands MassControlHelper and the schedule
// model, what its two saves write to the stations, and its stations menu.
PageTestCase {
    name: "MassOperationsPage"

    Component {
        id: massPage

        MassOp.MassOperationsPage {
            width: 1000
            height: 600
        }
    }

    Component {
        id: shellWindow

        ShellWindow {
        }
    }

    Component {
        id: otherPage

        Main.PlaceholderPage {
            title: "Другая"
        }
    }

    function makePage(stations) {
        for (const station of stations)
            fakes.addStation(station)
        const page = createPage(massPage)
        tryCompare(page.selector.cells, "count", stations.length)
        waitForFrame(page)
        return page
    }

    function tick(page, phones) {
        for (const phone of phones)
            mouseClick(find(page.selector, "stationCell_" + phone))
    }

    function station(phone) {
        return fakes.stations.getStationObject(phone)
    }

    // Every tick goes first to the schedule model, then to MassControlHelper.
    function test_tickPassesSelectionOn() {
        const page = makePage([{ "name": "A", "phone": "+7001" }, { "name": "B", "phone": "+7002" }])
        tick(page, ["+7002"])
        compare(stationScheduleListModel.log.arg("stations"), ["+7002"])
        compare(MassControlHelper.log.arg("stations"), ["+7002"])
        verify(stationScheduleListModel.log.seq("stations") < MassControlHelper.log.seq("stations"))
        tick(page, ["+7001"])
        compare(stationScheduleListModel.log.arg("stations"), ["+7001", "+7002"])
        compare(MassControlHelper.log.arg("stations"), ["+7001", "+7002"])
        verify(stationScheduleListModel.log.seq("stations") < MassControlHelper.log.seq("stations"))
    }

    // Coming back to the page writes its ticks to both models again (the station page may have
    // set the schedule model to one station meanwhile); the ticks stay.
    function test_activationRewritesSelection() {
        fakes.addStation({ "name": "A", "phone": "+7001" })
        fakes.addStation({ "name": "B", "phone": "+7002" })
        const window = createWindow(shellWindow)
        const page = window.pageStack.push(massPage, {}, QC2.StackView.Immediate)
        tryCompare(page.selector.cells, "count", 2)
        waitForFrame(window.contentItem)
        compare(MassControlHelper.log.arg("stations"), [])
        tick(page, ["+7002"])
        window.pageStack.push(otherPage, {}, QC2.StackView.Immediate)
        tryCompare(page, "visible", false)
        stationScheduleListModel.stations = ["+7001"]
        MassControlHelper.log.clear()
        stationScheduleListModel.log.clear()
        window.pageStack.pop(QC2.StackView.Immediate)
        tryCompare(page, "visible", true)
        compare(stationScheduleListModel.log.count("stations"), 1)
        compare(MassControlHelper.log.count("stations"), 1)
        compare(stationScheduleListModel.log.arg("stations"), ["+7002"])
        compare(MassControlHelper.log.arg("stations"), ["+7002"])
        verify(stationScheduleListModel.log.seq("stations") < MassControlHelper.log.seq("stations"))
        verify(find(page.selector, "stationCell_+7002").checked)
        compare(page.selector.selectedStations, ["+7002"])
    }

    // A ticked station disabled while the page was away is left out when the page comes back.
    function test_activationReadsTicksAfresh() {
        fakes.addStation({ "name": "A", "phone": "+7001" })
        fakes.addStation({ "name": "B", "phone": "+7002" })
        const window = createWindow(shellWindow)
        const page = window.pageStack.push(massPage, {}, QC2.StackView.Immediate)
        tryCompare(page.selector.cells, "count", 2)
        waitForFrame(window.contentItem)
        tick(page, ["+7001", "+7002"])
        window.pageStack.push(otherPage, {}, QC2.StackView.Immediate)
        station("+7001").enabled = false
        window.pageStack.pop(QC2.StackView.Immediate)
        tryCompare(page, "visible", true)
        compare(MassControlHelper.log.arg("stations"), ["+7002"])
        compare(stationScheduleListModel.log.arg("stations"), ["+7002"])
    }

    function test_saveEnabled() {
        const page = makePage([{ "name": "A", "phone": "+7001" }])
        verify(!page.saveAction.enabled)
        tick(page, ["+7001"])
        verify(page.saveAction.enabled)
        stationScheduleListModel.rows = sevenPoints()
        verify(page.saveAction.enabled, "the control tab saves whatever the schedule holds")
        mouseClick(find(page, "scheduleTab"))
        compare(page.currentTab, 1)
        verify(!page.saveAction.enabled)
        stationScheduleListModel.removePoint(6)
        verify(page.saveAction.enabled)
        tick(page, ["+7001"])
        verify(!page.saveAction.enabled)
    }

    function sevenPoints() {
        const rows = []
        for (let i = 0; i < 7; ++i)
            rows.push({ "type": 0, "offset": i * 3600000, "status": [1, 0] })
        return rows
    }

    function test_saveControl_data() {
        return [
            { tag: "auto", mode: 0, written: 0 },
            { tag: "manual", mode: 1, written: 1 },
            { tag: "modes differ", mode: 2, written: 1 }
        ]
    }

    // Each station gets the mode and as many line states as it has; one that never reported
    // its lines gets the mode only, and the log says so.
    function test_saveControl(data) {
        const page = makePage([
            { "name": "Два", "phone": "+7002", "state": [0, 0], "mode": 2 },
            { "name": "Четыре", "phone": "+7004", "state": [0, 0, 0, 0], "mode": 2, "powerControl": 1 },
            { "name": "Без линий", "phone": "+7000", "mode": 2 }
        ])
        tick(page, ["+7002", "+7004", "+7000"])
        compare(MassControlHelper.stations, ["+7002", "+7004", "+7000"])
        MassControlHelper.mode = data.mode
        MassControlHelper.status = [1, 7, 0, 5]
        MassControlHelper.statusModified = true
        MassControlHelper.modeModified = true
        page.saveAction.trigger()

        compare(station("+7002").log.arg("mode"), data.written)
        compare(station("+7004").log.arg("mode"), data.written)
        compare(station("+7000").log.arg("mode"), data.written)
        compare(station("+7002").log.arg("state"), [1, 7])
        compare(station("+7004").log.arg("state"), [1, 7, 0, 5])
        compare(station("+7000").log.count("state"), 0)
        verify(station("+7002").log.seq("mode") < station("+7002").log.seq("state"))

        compare(logListModel.count, 1)
        const entry = logListModel.get(0)
        compare(entry.type, "error")
        compare(entry.phone, "+7000")
        compare(entry.stationName, "Без линий")

        verify(!MassControlHelper.modeModified)
        verify(!MassControlHelper.statusModified)
        compare(snackbar.log.arg("open"), "Запущена запись состояния линий 3 шкафов управления")
    }

    // With nothing changed, saving writes the common values again to every ticked station.
    function test_saveControlUnchanged() {
        const page = makePage([{ "name": "A", "phone": "+7001", "state": [1, 0], "mode": 0 }])
        tick(page, ["+7001"])
        MassControlHelper.mode = 1
        MassControlHelper.status = [0, 1]
        page.saveAction.trigger()
        compare(station("+7001").log.arg("mode"), 1)
        compare(station("+7001").log.arg("state"), [0, 1])
        compare(snackbar.log.arg("open"), "Запущена запись состояния линий 1 шкафов управления")
    }

    // Six points go to every ticked station, the same points to each.
    function test_saveSchedules() {
        const page = makePage([{ "name": "A", "phone": "+7001" }, { "name": "B", "phone": "+7002" },
                               { "name": "C", "phone": "+7003" }, { "name": "D", "phone": "+7004" }])
        tick(page, ["+7001", "+7003", "+7004"])
        mouseClick(find(page, "scheduleTab"))
        const rows = sevenPoints().slice(0, 6)
        stationScheduleListModel.rows = rows
        verify(page.saveAction.enabled)
        page.saveAction.trigger()
        const points = stationScheduleListModel.points
        for (const phone of ["+7001", "+7003", "+7004"])
            compare(station(phone).log.arg("schedule"), points)
        compare(station("+7002").log.count("schedule"), 0)
        compare(snackbar.log.arg("open"), "Запущена запись расписаний для 3 шкафов управления")
    }

    // The floating button repeats "Сохранить" on wide windows with the extended buttons on.
    function test_floatingSave_data() {
        return [
            { tag: "wide", narrow: false, extended: true, shown: true },
            { tag: "narrow", narrow: true, extended: true, shown: false },
            { tag: "extended buttons off", narrow: false, extended: false, shown: false }
        ]
    }

    function test_floatingSave(data) {
        leftSidebar.mobileAspect = data.narrow
        pirunSettings.showExtendedButtons = data.extended
        const page = makePage([{ "name": "A", "phone": "+7001" }])
        const fab = find(page, "saveFab")
        compare(fab.visible, data.shown)
        if (!data.shown)
            return
        verify(!fab.enabled)
        tick(page, ["+7001"])
        verify(fab.enabled)
        mouseClick(fab)
        compare(snackbar.log.arg("open"), "Запущена запись состояния линий 1 шкафов управления")
    }

    // The control rows show once the selection reports lines; until then the placeholder does.
    function test_controlTabPlaceholder() {
        const page = makePage([{ "name": "A", "phone": "+7001", "state": [1, 0] }])
        verify(find(page, "noStationsPlaceholder").visible)
        verify(!find(page, "massControl").visible)
        tick(page, ["+7001"])
        MassControlHelper.status = [1, 0]
        verify(!find(page, "noStationsPlaceholder").visible)
        verify(find(page, "massControl").visible)
    }

    // The control edits MassControlHelper only: a line change sends the whole list with that
    // line changed, a mode change the mode.
    function test_controlEditsHelper() {
        const page = makePage([{ "name": "A", "phone": "+7001", "state": [1, 0, 0] }])
        tick(page, ["+7001"])
        MassControlHelper.mode = 1
        MassControlHelper.status = [1, 0, 0]
        const control = find(page, "massControl")
        compare(control.noneModeString, "У выбранных шкафов разные режимы")
        waitForFrame(control)
        mouseClick(find(control, "modeSwitch"))
        compare(MassControlHelper.log.arg("setMode"), 0)
        verify(MassControlHelper.modeModified)
        verify(find(control, "modeSaveIcon").visible)
        MassControlHelper.mode = 1
        mouseClick(find(find(control, "relayRow1"), "lineSwitch"))
        // The fake records the list itself as its arguments.
        compare(MassControlHelper.log.args("setStatus"), [1, 1, 0])
        compare(MassControlHelper.status, [1, 1, 0])
        verify(MassControlHelper.statusModified)
        compare(station("+7001").log.count("mode"), 0)
        compare(station("+7001").log.count("state"), 0)
    }

    // Modes that differ show the page's own text; dimming stations get sliders.
    function test_controlShowsHelper_data() {
        return [
            { tag: "mixed modes", mode: 2, dimming: false, noneText: true, row: "relayRow0" },
            { tag: "dimming", mode: 1, dimming: true, noneText: false, row: "dimmingRow0" }
        ]
    }

    function test_controlShowsHelper(data) {
        const page = makePage([{ "name": "A", "phone": "+7001", "state": [1, 0] }])
        tick(page, ["+7001"])
        MassControlHelper.mode = data.mode
        MassControlHelper.dimmingEnabled = data.dimming
        MassControlHelper.status = [1, 0]
        const control = find(page, "massControl")
        compare(find(control, "noneModeLabel").visible, data.noneText)
        verify(find(control, data.row).visible)
    }

    // The schedules tab is the schedule list, scrolled by the page and showing its empty state
    // for no stations while nothing is ticked.
    function test_scheduleTab() {
        const page = makePage([{ "name": "A", "phone": "+7001" }])
        mouseClick(find(page, "scheduleTab"))
        const list = find(page, "scheduleList")
        verify(!list.interactive)
        compare(find(list, "emptyTitle").text, "Не выбраны шкафы управления")
        verify(list.height >= list.placeholder.implicitHeight)
        tick(page, ["+7001"])
        stationScheduleListModel.rows = sevenPoints()
        tryVerify(() => list.height >= list.contentHeight && list.contentHeight > 7 * 48)
        mouseClick(find(page, "controlTab"))
        tryVerify(() => fakes.findObject(page, "scheduleList") === null)
        verify(find(page, "massControl") !== null)
    }

    // The stations menu acts on the ticked stations only, in the stations list's order.
    function test_menuDisabledWithoutTicks() {
        const page = makePage([{ "name": "A", "phone": "+7001" }])
        page.openStationsMenu(null)
        tryCompare(page.stationsMenu, "opened", true)
        for (const name of ["refreshItem", "requestItem", "exportItem"])
            verify(!find(page.stationsMenu, name).enabled, name)
    }

    function test_menuRefresh() {
        const page = makePage([{ "name": "A", "phone": "+7001" }, { "name": "B", "phone": "+7002" },
                               { "name": "C", "phone": "+7003" }])
        tick(page, ["+7003", "+7001"])
        page.openStationsMenu(null)
        tryCompare(page.stationsMenu, "opened", true)
        const item = find(page.stationsMenu, "refreshItem")
        verify(item.enabled)
        mouseClick(item)
        compare(refreshMenu.phones, ["+7001", "+7003"])
        compare(refreshMenu.log.count("open"), 1)
        compare(refreshMenu.log.arg("open"), ["+7001", "+7003"])
    }

    function openMenuItem(page, name) {
        page.openStationsMenu(null)
        tryCompare(page.stationsMenu, "opened", true)
        const item = find(page.stationsMenu, name)
        verify(item.enabled)
        mouseClick(item)
    }

    function test_menuStatisticsRequest() {
        const page = makePage([{ "name": "A", "phone": "+7001" }, { "name": "B", "phone": "+7002" },
                               { "name": "C", "phone": "+7003" }])
        tick(page, ["+7003", "+7001"])
        openMenuItem(page, "requestItem")
        tryCompare(page.requestDialog, "opened", true, 10000)
        compare(page.requestDialog.objects.length, 2)
        compare(page.requestDialog.objects[0], station("+7001"))
        compare(page.requestDialog.objects[1], station("+7003"))
    }

    // The request's outcome, told by the page that asked.
    function test_requestOutcome_data() {
        return [
            { tag: "data already there", signal: "nothingToRequest", text: "Все данные за выбранный интервал уже собраны" },
            { tag: "no transport", signal: "transportUnavailable", text: "Нет возможности передачи сообщений" }
        ]
    }

    function test_requestOutcome(data) {
        const page = makePage([{ "name": "A", "phone": "+7001" }])
        page.requestDialog[data.signal]()
        compare(snackbar.log.count("open"), 1)
        compare(snackbar.log.arg("open"), data.text)
    }

    function test_menuStatisticsExport() {
        const page = makePage([{ "name": "A", "phone": "+7001" }, { "name": "B", "phone": "+7002" },
                               { "name": "C", "phone": "+7003" }])
        tick(page, ["+7003", "+7002"])
        const before = Date.now()
        openMenuItem(page, "exportItem")
        tryCompare(page.exportDialog, "opened", true, 10000)
        compare(page.exportDialog.phones, ["+7002", "+7003"])
        for (const date of [page.exportDialog.from, page.exportDialog.to])
            verify(date.getTime() >= before - 1000 && date.getTime() <= Date.now(), date)
    }
}
