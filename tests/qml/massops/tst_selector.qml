import QtQuick
import QtTest
import PageTest
import MassOperationsPage 1.0 as MassOp

// The station checklist of the mass pages: its header's three marks, disabled stations and
// its columns, seen through the mass operations page that holds it.
PageTestCase {
    name: "MassStationsSelector"

    Component {
        id: massPage

        MassOp.MassOperationsPage {
            width: 1000
            height: 600
        }
    }

    // Three stations, the middle one disabled.
    function makeSelector() {
        fakes.addStation({ "name": "Шкаф A", "phone": "+7001" })
        fakes.addStation({ "name": "Шкаф B", "phone": "+7002", "enabled": false })
        fakes.addStation({ "name": "Шкаф C", "phone": "+7003" })
        const page = createPage(massPage)
        const selector = find(page, "stationsSelector")
        tryCompare(selector.cells, "count", 3)
        waitForRendering(selector)
        return selector
    }

    function cell(selector, phone) {
        return find(selector, "stationCell_" + phone)
    }

    function clickHeaderBox(selector) {
        mouseClick(find(selector, "selectorHeaderBox"))
    }

    function clickHeaderRow(selector) {
        const header = find(selector, "selectorHeader")
        mouseClick(header, header.width - 40, header.height / 2)
    }

    function test_headerCycle_data() {
        return [
            { tag: "clear, box", start: [], click: "box", state: Qt.PartiallyChecked, selected: [] },
            { tag: "clear, row", start: [], click: "row", state: Qt.Checked, selected: ["+7001", "+7003"] },
            { tag: "clear, cell", start: [], click: "+7003", state: Qt.PartiallyChecked, selected: ["+7003"] },
            { tag: "partly, box", start: ["+7003"], click: "box", state: Qt.Checked, selected: ["+7001", "+7003"] },
            { tag: "partly, row", start: ["+7003"], click: "row", state: Qt.Unchecked, selected: [] },
            { tag: "partly, cell", start: ["+7003"], click: "+7001", state: Qt.Checked, selected: ["+7001", "+7003"] },
            { tag: "all, box", start: ["+7001", "+7003"], click: "box", state: Qt.Unchecked, selected: [] },
            { tag: "all, row", start: ["+7001", "+7003"], click: "row", state: Qt.Unchecked, selected: [] },
            { tag: "all, cell", start: ["+7001", "+7003"], click: "+7001", state: Qt.PartiallyChecked, selected: ["+7003"] }
        ]
    }

    function test_headerCycle(data) {
        const selector = makeSelector()
        for (const phone of data.start)
            mouseClick(cell(selector, phone))
        compare(selector.selectedStations, data.start)
        compare(selector.headerState, data.start.length === 0 ? Qt.Unchecked
                                      : data.start.length === 2 ? Qt.Checked : Qt.PartiallyChecked)
        if (data.click === "box")
            clickHeaderBox(selector)
        else if (data.click === "row")
            clickHeaderRow(selector)
        else
            mouseClick(cell(selector, data.click))
        compare(selector.headerState, data.state)
        compare(selector.selectedStations, data.selected)
        compare(find(selector, "selectorHeaderBox").checkState, data.state)
    }

    // From nothing the box shows the partial mark with nothing selected; the next click selects
    // every enabled station, the one after clears them all.
    function test_boxClicksThroughAllMarks() {
        const selector = makeSelector()
        clickHeaderBox(selector)
        compare(selector.headerState, Qt.PartiallyChecked)
        compare(selector.selectedStations, [])
        clickHeaderBox(selector)
        compare(selector.headerState, Qt.Checked)
        compare(selector.selectedStations, ["+7001", "+7003"])
        verify(!cell(selector, "+7002").checked)
        clickHeaderBox(selector)
        compare(selector.headerState, Qt.Unchecked)
        compare(selector.selectedStations, [])
    }

    // A disabled station cannot be ticked and does not count; ticking every enabled one by one
    // ticks the header, clearing the last one clears it.
    function test_disabledStation() {
        const selector = makeSelector()
        const disabled = cell(selector, "+7002")
        mouseClick(disabled)
        verify(!disabled.checked)
        compare(selector.selectedStations, [])
        compare(selector.headerState, Qt.Unchecked)
        mouseClick(cell(selector, "+7001"))
        compare(selector.headerState, Qt.PartiallyChecked)
        mouseClick(cell(selector, "+7003"))
        compare(selector.headerState, Qt.Checked)
        compare(selector.selectedStations, ["+7001", "+7003"])
        mouseClick(cell(selector, "+7001"))
        mouseClick(cell(selector, "+7003"))
        compare(selector.headerState, Qt.Unchecked)
        compare(selector.selectedStations, [])
    }

    // A ticked station that is disabled afterwards stays ticked but leaves the list at the
    // next change of a box.
    function test_stationDisabledWhileTicked() {
        const selector = makeSelector()
        mouseClick(cell(selector, "+7001"))
        mouseClick(cell(selector, "+7003"))
        fakes.stations.getStationObject("+7001").enabled = false
        mouseClick(cell(selector, "+7003"))
        verify(cell(selector, "+7001").checked)
        compare(selector.selectedStations, [])
        compare(selector.headerState, Qt.Unchecked)
    }

    function test_columns_data() {
        return [
            { tag: "299", width: 299, columns: 1, cellWidth: 299 },
            { tag: "300", width: 300, columns: 1, cellWidth: 300 },
            { tag: "900", width: 900, columns: 3, cellWidth: 300 },
            { tag: "1000", width: 1000, columns: 3, cellWidth: 333 }
        ]
    }

    function test_columns(data) {
        const selector = makeSelector()
        selector.width = data.width
        compare(selector.columns, data.columns)
        compare(selector.cellWidth, data.cellWidth)
        const third = cell(selector, "+7003")
        compare(third.width, data.cellWidth)
        // The third cell starts a row of its own unless three fit side by side.
        tryCompare(third, "x", data.columns >= 3 ? 2 * data.cellWidth : 0)
    }

    // Each cell shows the station's name over its state, or its phone while it has no state text.
    function test_cellTexts() {
        fakes.addStation({ "name": "Шкаф A", "phone": "+7001", "syncStateText": "Устройство не отвечает",
                           "syncStateColor": "#f44336" })
        fakes.addStation({ "name": "Шкаф B", "phone": "+7002" })
        const page = createPage(massPage)
        const first = find(cell(page.selector, "+7001"), "stationCheck")
        compare(first.text, "Шкаф A")
        compare(first.subText, "Устройство не отвечает")
        compare(find(cell(page.selector, "+7001"), "stationStatusBar").color, "#f44336")
        compare(find(cell(page.selector, "+7002"), "stationCheck").subText, "+7002")
    }
}
