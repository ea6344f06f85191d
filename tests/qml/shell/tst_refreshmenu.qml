import QtQuick
import QtTest
import PageTest
import StationsListModel 1.0
import "qrc:/" as Main

// The refresh menu over the fake stations list and snackbar.
PageTestCase {
    name: "RefreshMenu"

    Component {
        id: windowWithMenu

        ShellWindow {
            readonly property alias menu: menu

            Main.RefreshMenu {
                id: menu
            }
        }
    }

    function setUp() {
        fakes.addStation({ "name": "Первый", "phone": "+70000000001" })
        fakes.addStation({ "name": "Второй", "phone": "+70000000002" })
        fakes.addStation({ "name": "Третий", "phone": "+70000000003" })
    }

    function openMenu(phones) {
        const window = createWindow(windowWithMenu)
        verify(window !== null)
        const menu = window.menu
        menu.phones = phones
        menu.open()
        tryCompare(menu, "opened", true)
        return menu
    }

    function boxes(menu) {
        return [find(menu, "refreshStatusBox"), find(menu, "refreshConfigBox"), find(menu, "refreshScheduleBox")]
    }

    function refreshButton(menu) {
        return find(menu, "dialogPositiveButton")
    }

    function test_content() {
        const menu = openMenu(["+70000000001"])
        compare(find(menu, "dialogTitle").text, "Обновление")
        compare(refreshButton(menu).text, "Обновить")
        compare(find(menu, "dialogNegativeButton").text, "Отменить")
        const [status, config, schedule] = boxes(menu)
        compare(status.text, "Состояние")
        compare(status.subText, "Режим работы, состояние линий, потребляемая мощность, показания счетчика и текущее время")
        compare(config.text, "Конфигурация")
        compare(config.subText, "Координаты шкафа управления, настройки оповещений и адреса устройств по шине RS485")
        compare(schedule.text, "Расписание")
        compare(schedule.subText, "")
        compare([status.checked, config.checked, schedule.checked], [true, false, false])
        verify(refreshButton(menu).enabled)
    }

    function test_flags_data() {
        return [
            { tag: "state", ticks: [true, false, false], flags: 1, asks: ["refreshStatus"] },
            { tag: "state and configuration", ticks: [true, true, false], flags: 3,
              asks: ["refreshStatus", "refreshConfig"] },
            { tag: "all three", ticks: [true, true, true], flags: 7,
              asks: ["refreshStatus", "refreshConfig", "refreshSchedule"] },
            { tag: "schedule only", ticks: [false, false, true], flags: 4, asks: ["refreshSchedule"] }
        ]
    }

    // One call with all the phones and the ticked kinds; each station is asked for them in order.
    function test_flags(data) {
        const phones = ["+70000000003", "+70000000001"]
        const menu = openMenu(phones)
        const all = boxes(menu)
        for (let i = 0; i < 3; ++i) {
            if (all[i].checked !== data.ticks[i])
                mouseClick(all[i])
            compare(all[i].checked, data.ticks[i])
        }
        mouseClick(refreshButton(menu))
        tryCompare(menu, "visible", false)

        compare(StationsListModel.log.count("refreshStations"), 1)
        compare(StationsListModel.log.args("refreshStations"), [phones, data.flags])
        const stations = StationsListModel.getStationObjects(["+70000000001", "+70000000002", "+70000000003"])
        compare(stations[0].log.names(), data.asks)
        compare(stations[1].log.names(), [])
        compare(stations[2].log.names(), data.asks)
    }

    function test_refreshDisabled_data() {
        return [
            { tag: "no phones", phones: [], ticks: [true, false, false] },
            { tag: "nothing ticked", phones: ["+70000000001"], ticks: [false, false, false] }
        ]
    }

    function test_refreshDisabled(data) {
        const menu = openMenu(data.phones)
        const all = boxes(menu)
        for (let i = 0; i < 3; ++i) {
            if (all[i].checked !== data.ticks[i])
                mouseClick(all[i])
        }
        verify(!refreshButton(menu).enabled)
        mouseClick(refreshButton(menu))
        verify(menu.opened)
        compare(StationsListModel.log.count("refreshStations"), 0)
    }

    // Every opening starts with only "Состояние" ticked; cancelling sends nothing.
    function test_ticksStartAfresh() {
        const menu = openMenu(["+70000000001"])
        mouseClick(find(menu, "refreshConfigBox"))
        verify(find(menu, "refreshConfigBox").checked)
        mouseClick(find(menu, "dialogNegativeButton"))
        tryCompare(menu, "visible", false)
        compare(StationsListModel.log.count("refreshStations"), 0)

        menu.open()
        tryCompare(menu, "opened", true)
        const [status, config, schedule] = boxes(menu)
        compare([status.checked, config.checked, schedule.checked], [true, false, false])
        compare(menu.phones, ["+70000000001"])
    }

    function test_announcement_data() {
        return [
            { tag: "one station", phones: ["+70000000002"], texts: ["Запущено обновление шкафа управления 'Второй'"] },
            { tag: "three stations", phones: ["+70000000001", "+70000000002", "+70000000003"],
              texts: ["Запущено обновление 3 шкафов управления"] },
            { tag: "unknown phones not counted", phones: ["+70000000001", "+79999999999"],
              texts: ["Запущено обновление шкафа управления 'Первый'"] },
            { tag: "no station matches", phones: ["+79999999999"], texts: [] }
        ]
    }

    function test_announcement(data) {
        const menu = openMenu(data.phones)
        mouseClick(refreshButton(menu))
        tryCompare(menu, "visible", false)
        compare(snackbar.texts, data.texts)
    }

    // A refresh started elsewhere is announced once as well.
    function test_announcesEveryRefresh() {
        const menu = openMenu(["+70000000001"])
        StationsListModel.refreshStations(["+70000000001", "+70000000003"], StationsListModel.RefreshStatus)
        compare(snackbar.texts, ["Запущено обновление 2 шкафов управления"])
    }
}
