import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import MassControlHelper 1.0
import StationsListModel 1.0
import SchedulePage 1.0 as Schedule

// The mass schedule page: its checklist feeds the shared schedule model, and "Сохранить"
// writes the merged points to the model's stations while there are at most six of them.
PageTestCase {
    name: "MassSchedulePage"

    Component {
        id: schedulePage

        Schedule.MassSchedulePage {
            width: 1000
            height: 600
        }
    }

    function makePage(count) {
        for (let i = 1; i <= count; ++i)
            fakes.addStation({ "name": "Шкаф " + i, "phone": "+700" + i })
        const page = createPage(schedulePage)
        tryCompare(page.selector.cells, "count", count)
        waitForFrame(page)
        return page
    }

    function tick(page, phones) {
        for (const phone of phones)
            mouseClick(find(page.selector, "stationCell_" + phone))
    }

    function points(count) {
        const rows = []
        for (let i = 0; i < count; ++i)
            rows.push({ "type": i % 3, "offset": (i - 3) * 600000, "status": [i % 2, 1] })
        return rows
    }

    // The ticks go straight to the schedule model, and nowhere else.
    function test_ticksFeedScheduleModel() {
        const page = makePage(3)
        tick(page, ["+7003", "+7001"])
        compare(stationScheduleListModel.stations, ["+7001", "+7003"])
        compare(MassControlHelper.log.count("stations"), 0)
    }

    function test_saveEnabled_data() {
        return [
            { tag: "no tick", ticks: [], points: 2, enabled: false },
            { tag: "ticked, empty schedule", ticks: ["+7001"], points: 0, enabled: true },
            { tag: "six points", ticks: ["+7001"], points: 6, enabled: true },
            { tag: "seven points", ticks: ["+7001", "+7002"], points: 7, enabled: false }
        ]
    }

    function test_saveEnabled(data) {
        const page = makePage(2)
        tick(page, data.ticks)
        stationScheduleListModel.rows = points(data.points)
        compare(page.saveAction.enabled, data.enabled)
    }

    // The list below the checklist is the shared schedule, scrolled by the page.
    function test_scheduleList() {
        const page = makePage(2)
        const list = find(page, "scheduleList")
        verify(!list.interactive)
        compare(find(list, "emptyTitle").text, "Не выбраны шкафы управления")
        tick(page, ["+7002"])
        compare(find(list, "emptyTitle").text, "Расписание пустое")
        stationScheduleListModel.rows = points(6)
        tryCompare(list, "count", 6)
        verify(!find(list, "footerAddButton").enabled)
        tryVerify(() => list.height >= list.contentHeight)
    }

    function test_saveWritesMergedSchedule() {
        const page = makePage(4)
        tick(page, ["+7001", "+7002", "+7004"])
        stationScheduleListModel.rows = points(6)
        page.saveAction.trigger()
        const merged = stationScheduleListModel.points
        for (const phone of ["+7001", "+7002", "+7004"])
            compare(fakes.stations.getStationObject(phone).log.arg("schedule"), merged)
        compare(fakes.stations.getStationObject("+7003").log.count("schedule"), 0)
        compare(snackbar.log.arg("open"), "Запущена запись расписаний для 3 шкафов управления")
    }

    // The modem strip is the page's header while messages are under way; the app bar is raised
    // only without it.
    function test_modemHeader() {
        const page = makePage(1)
        verify(!find(page, "modemStatusBar").visible)
        compare(page.appBar.elevation, 2)
        fakes.setModemQueue([{ "text": "+7001: STATUS", "state": StationsListModel.ModemSending }])
        tryVerify(() => find(page, "modemStatusBar").visible)
        compare(page.appBar.elevation, 0)
        pirunSettings.showModemStatus = false
        verify(!find(page, "modemStatusBar").visible)
    }

    // "mass_schedule" has no entry in the drawer; shown by its link, it is the preloaded page.
    function test_shownByItsLink() {
        fakes.addStation({ "name": "Шкаф 1", "phone": "+7001" })
        const window = loadMainWindow()
        const nav = find(window, "nav")
        const page = nav.show("mass_schedule")
        compare(page.title, "Редактирование расписаний")
        tryCompare(page, "visible", true)
        tryCompare(window.pageStack, "busy", false)
        compare(stationScheduleListModel.log.arg("stations"), [])
        verify(!page.saveAction.enabled)
        mouseClick(find(page.selector, "stationCell_+7001"))
        compare(stationScheduleListModel.stations, ["+7001"])
        verify(page.saveAction.enabled)
    }
}
