import QtQuick
import QtQuick.Controls.Material
import QtTest
import PageTest
import StationObject 1.0
import SchedulePage 1.0 as Schedule

PageTestCase {
    name: "ScheduleListView"

    Component {
        id: listComponent

        Item {
            property alias list: list
            width: 800
            height: 600
            Material.theme: pirunSettings.darkTheme ? Material.Dark : Material.Light

            Schedule.ScheduleListView {
                id: list
                objectName: "list"
                anchors.fill: parent
            }
        }
    }

    function offsetTime(offset) {
        const size = Math.abs(offset)
        return size < 86400000 ? new Date(2000, 0, 1, 0, 0, 0, size) : undefined
    }

    function point(type, offset, status) {
        return { "type": type, "offset": offset, "status": status, "offsetTime": offsetTime(offset) }
    }

    function showList(points, relayCount, dimming) {
        stationScheduleListModel.stations = ["+71"]
        stationScheduleListModel.relayCount = relayCount === undefined ? 2 : relayCount
        stationScheduleListModel.dimmingEnabled = dimming ? 1 : 0
        stationScheduleListModel.rows = points
        return createPage(listComponent).list
    }

    function rowItem(list, index) {
        list.positionViewAtIndex(index, ListView.Contain)
        return list.itemAtIndex(index)
    }

    function openDialog(list, row) {
        if (row === undefined)
            mouseClick(find(list.footerItem, "footerAddButton"))
        else
            mouseClick(rowItem(list, row), 100, 20)
        const dialog = list.pointDialog
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function test_rowTitle_data() {
        return [
            { tag: "midnight", type: 0, offset: 3600000 * 18 + 60000 * 5, text: "Полночь +18:05:00" },
            { tag: "sunset early", type: 1, offset: -30 * 60000, text: "Закат -00:30:00" },
            { tag: "sunset late", type: 1, offset: 2 * 3600000 + 3 * 60000 + 4000, text: "Закат +02:03:04" },
            { tag: "sunrise early", type: 2, offset: -5400000, text: "Рассвет -01:30:00" },
            { tag: "sunrise seconds", type: 2, offset: 59000, text: "Рассвет +00:00:59" },
            { tag: "sunset zero", type: 1, offset: 0, text: "Закат +00:00:00" },
            { tag: "a day or more", type: 1, offset: 86400000, text: "Закат +" }
        ]
    }

    function test_rowTitle(data) {
        const list = showList([point(data.type, data.offset, [0])])
        compare(rowItem(list, 0).text, data.text)
    }

    function test_activationText() {
        const list = showList([])
        const today = new Date(2026, 2, 3, 18, 30)
        const tomorrow = new Date(2026, 2, 4, 18, 32)
        compare(list.activationText(today, tomorrow, tomorrow),
                "<html>Сегодня: 18:30<br><b>Завтра: 18:32</b>")
        compare(list.activationText(today, tomorrow, today),
                "<html><b>Сегодня: 18:30</b><br>Завтра: 18:32")
        compare(list.activationText(undefined, undefined, undefined), "")
    }

    function test_colourCodes_data() {
        return [
            { tag: "light", dark: false, on: "#ff43a047", off: "#ffe53935" },
            { tag: "dark", dark: true, on: "#ffa5d6a7", off: "#ffef9a9a" }
        ]
    }

    function test_colourCodes(data) {
        pirunSettings.darkTheme = data.dark
        const list = showList([point(0, 0, [1, 0])])
        compare(list.onColorCode, data.on)
        compare(list.offColorCode, data.off)
        compare(list.toPaddedHex(5), "05")
        compare(list.toPaddedHex(255), "ff")
        compare(rowItem(list, 0).valueText,
                "1: <font color=\"" + data.on + "\">Вкл</font>; 2: <font color=\"" + data.off + "\">Выкл</font>")
    }

    function test_dimmingStates() {
        const list = showList([point(0, 0, [StationEnums.State.Power0, StationEnums.State.Off, StationEnums.State.Power70,
                                            StationEnums.State.On])], 4, true)
        const on = list.onColorCode
        const off = list.offColorCode
        compare(rowItem(list, 0).valueText,
                "1: <font color=\"" + on + "\">0%</font>; 2: <font color=\"" + off + "\">Выкл</font>; "
                + "3: <font color=\"" + on + "\">70%</font>; 4: <font color=\"" + on + "\">100%</font>")
    }

    function test_pointLimit() {
        const points = []
        for (let i = 0; i < 6; ++i)
            points.push(point(0, i * 3600000, [0, 1]))
        const list = showList(points)
        const add = find(list.footerItem, "footerAddButton")
        verify(add.visible)
        verify(!add.enabled)
        const menuButton = find(rowItem(list, 2), "pointMenuButton")
        mouseClick(menuButton)
        const remove = find(menuButton, "pointMenuRemove")
        tryCompare(find(menuButton, "pointMenu"), "opened", true)
        mouseClick(remove)
        compare(stationScheduleListModel.log.args("removePoint"), [2])
        compare(list.count, 5)
        verify(list.modified)
        tryVerify(() => find(list.footerItem, "footerAddButton").enabled, 10000)
    }

    function test_emptyStates_data() {
        return [
            { tag: "no stations", stations: [], title: "Не выбраны шкафы управления", enabled: false },
            { tag: "empty schedule", stations: ["+71"], title: "Расписание пустое", enabled: true }
        ]
    }

    function test_emptyStates(data) {
        stationScheduleListModel.stations = data.stations
        const list = createPage(listComponent).list
        const empty = list.placeholder
        verify(empty.visible)
        compare(find(empty, "emptyTitle").text, data.title)
        compare(find(empty, "emptyAddButton").enabled, data.enabled)
        verify(!find(list.footerItem, "footerAddButton").visible)
        stationScheduleListModel.rows = [point(0, 0, [0])]
        verify(!empty.visible)
    }

    function test_newPoint_data() {
        return [
            { tag: "midnight", kind: 0, sign: 1, time: "07:08:09", offset: 7 * 3600000 + 8 * 60000 + 9000 },
            { tag: "sunset minus", kind: 1, sign: 1, time: "01:30:00", offset: -5400000 },
            { tag: "sunrise plus", kind: 2, sign: 0, time: "00:00:45", offset: 45000 }
        ]
    }

    function test_newPoint(data) {
        const list = showList([point(0, 0, [0, 0])], 3)
        const dialog = openDialog(list)
        const content = dialog.item
        compare(find(content, "lineFields").count, 3)
        find(content, "kindField").selectedIndex = data.kind
        find(content, "signField").selectedIndex = data.sign
        find(content, "timeField").text = data.time
        find(content, "lineField2").itemSelected(1)
        find(content, "lineField0").itemSelected(1)
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
        const args = stationScheduleListModel.log.args("addPoint")
        compare(args[0], data.kind)
        compare(args[1], data.offset)
        compare(args[2], [1, 0, 1])
        verify(list.modified)
    }

    function test_zeroOffsetOpensWithMinus() {
        const list = showList([point(1, 0, [1, 0])])
        const dialog = openDialog(list, 0)
        compare(find(dialog.item, "signField").selectedIndex, 1)
        compare(find(dialog.item, "kindField").selectedIndex, 1)
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
        compare(stationScheduleListModel.log.args("changePoint"), [0, 1, 0, [1, 0]])
        verify(list.modified)
    }

    function test_editKeepsSignAcrossMidnightKind() {
        const list = showList([point(2, -(3600000 + 2 * 60000 + 3000), [1, 1])])
        const dialog = openDialog(list, 0)
        const content = dialog.item
        compare(find(content, "timeField").text, "01:02:03")
        compare(find(content, "timeField").label, "Смещение")
        find(content, "kindField").selectedIndex = 0
        verify(!find(content, "signField").visible)
        compare(find(content, "timeField").label, "Время")
        find(content, "kindField").selectedIndex = 1
        verify(find(content, "signField").visible)
        compare(find(content, "signField").selectedIndex, 1)
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog, "visible", false)
        compare(stationScheduleListModel.log.count("changePoint"), 0)
        verify(!list.modified)
    }

    function test_dialogLineFields_data() {
        return [
            { tag: "relay", dimming: false, status: [0, 7], entries: [0, 1, 1],
              texts: ["Выключена", "Включена", "Включена"] },
            { tag: "dimming", dimming: true, status: [7, 3], entries: [1, 3, 0],
              texts: ["0%", "60%", "Выключена"] }
        ]
    }

    function test_dialogLineFields(data) {
        const list = showList([point(0, 0, data.status)], 3, data.dimming)
        const dialog = openDialog(list, 0)
        for (let i = 0; i < 3; ++i) {
            const field = find(dialog.item, "lineField" + i)
            compare(field.label, "Линия " + (i + 1))
            compare(field.selectedIndex, data.entries[i])
            compare(field.selectedText, data.texts[i])
        }
        compare(find(dialog.item, "lineField0").count, data.dimming ? 8 : 2)
        // An untouched missing line stays out of the list.
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
        compare(stationScheduleListModel.log.args("changePoint")[3], data.status)
    }
}
