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
        waitForFrame(selector)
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

    // Rows that come and go keep the ticks of the stations that stay: a new station comes
    // unticked and only the header follows it; a ticked station that goes leaves the ticks and
    // the list, and a station added later with its phone comes unticked.
    function test_ticksAcrossRowChanges() {
        const selector = makeSelector()
        mouseClick(cell(selector, "+7001"))
        mouseClick(cell(selector, "+7003"))
        compare(selector.headerState, Qt.Checked)

        fakes.addStation({ "name": "Шкаф D", "phone": "+7004" })
        tryCompare(selector.cells, "count", 4)
        waitForFrame(selector)
        compare(selector.selectedStations, ["+7001", "+7003"])
        compare(selector.headerState, Qt.PartiallyChecked)
        verify(!cell(selector, "+7004").checked)
        fakes.addStation({ "name": "Шкаф E", "phone": "+7005", "enabled": false })
        compare(selector.headerState, Qt.PartiallyChecked)

        // The unticked enabled station goes: every enabled station left is ticked.
        fakes.stations.removeStationByPhone("+7004")
        compare(selector.selectedStations, ["+7001", "+7003"])
        compare(selector.headerState, Qt.Checked)

        fakes.stations.removeStationByPhone("+7003")
        compare(selector.selectedStations, ["+7001"])
        compare(selector.headerState, Qt.Checked)
        verify(!selector.isTicked("+7003"))
        verify(selector.isTicked("+7001"))

        fakes.addStation({ "name": "Шкаф C", "phone": "+7003" })
        tryCompare(selector.cells, "count", 4)
        waitForFrame(selector)
        verify(!cell(selector, "+7003").checked)
        compare(selector.selectedStations, ["+7001"])
        compare(selector.headerState, Qt.PartiallyChecked)

        fakes.stations.removeStationByPhone("+7001")
        compare(selector.selectedStations, [])
        compare(selector.headerState, Qt.Unchecked)
        mouseClick(cell(selector, "+7003"))
        compare(selector.selectedStations, ["+7003"])
    }

    // A new row whose phone is ticked already (another station of the same address) comes
    // ticked, and the list is worked out again.
    function test_rowWithTickedPhone() {
        const selector = makeSelector()
        mouseClick(cell(selector, "+7003"))
        fakes.addStation({ "name": "Шкаф C2", "phone": "+7003" })
        compare(selector.selectedStations, ["+7003", "+7003"])
        compare(selector.headerState, Qt.PartiallyChecked)
        // One of the two goes: the other keeps the tick.
        fakes.stations.removeStation(3)
        verify(selector.isTicked("+7003"))
        compare(selector.selectedStations, ["+7003"])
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
        // Cells are made once the page is laid out.
        waitForFrame(page)
        const first = find(cell(page.selector, "+7001"), "stationCheck")
        compare(first.text, "Шкаф A")
        compare(first.subText, "Устройство не отвечает")
        compare(find(cell(page.selector, "+7001"), "stationStatusBar").color, "#f44336")
        compare(find(cell(page.selector, "+7002"), "stationCheck").subText, "+7002")
    }

    function phoneOf(i) {
        return "+7" + (10000 + i)
    }

    // The cells that exist, wherever they are.
    function madeCells(selector) {
        const children = selector.cells.contentItem.children
        let made = 0
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName.startsWith("stationCell_"))
                ++made
        }
        return made
    }

    // Shows the row of station i at the top of the page's viewport.
    function scrollTo(page, i) {
        const rows = find(page.selector, "selectorRows")
        const top = rows.mapToItem(page.flickable.contentItem, 0, 0).y
        const row = Math.floor(i / page.selector.columns)
        page.flickable.contentY = Math.min(top + row * page.selector.cellHeight,
                                           page.flickable.contentHeight - page.flickable.height)
    }

    // The cell of station i once it has been made, where its row and column put it.
    function shownCell(page, i) {
        const name = "stationCell_" + phoneOf(i)
        tryVerify(() => fakes.findObject(page.selector, name) !== null, 10000, name + " was not made")
        const made = fakes.findObject(page.selector, name)
        const columns = page.selector.columns
        const at = made.mapToItem(find(page.selector, "selectorRows"), 0, 0)
        tryCompare(made, "x", (i % columns) * page.selector.cellWidth)
        compare(at.y, Math.floor(i / columns) * page.selector.cellHeight)
        return made
    }

    // Two thousand stations, one disabled: the checklist is as high as all its rows but only
    // the rows in and near the viewport have cells; a tick outlives its cell, and ticking all
    // from the header takes every enabled station, also those whose cells were never made.
    function test_manyStations() {
        const count = 2000
        const disabled = 1500
        for (let i = 0; i < count; ++i)
            fakes.addStation({ "name": "Шкаф " + i, "phone": phoneOf(i), "enabled": i !== disabled })
        const page = createPage(massPage)
        const selector = page.selector
        tryCompare(selector.cells, "count", count)
        waitForFrame(page)
        const rowCount = Math.ceil(count / selector.columns)
        compare(find(selector, "selectorRows").height, rowCount * selector.cellHeight)
        // A screenful of rows, the grid's cache above and below, and a part row at each end.
        const screenful = (Math.ceil((page.flickable.height + 2 * selector.cells.cacheBuffer) / selector.cellHeight) + 2)
                          * selector.columns
        verify(madeCells(selector) > 0)
        verify(madeCells(selector) <= screenful, madeCells(selector) + " cells made")

        mouseClick(shownCell(page, 1))
        compare(selector.selectedStations, [phoneOf(1)])
        // The wheel over the cells scrolls the page.
        mouseWheel(shownCell(page, 4), 10, 10, 0, -120)
        tryVerify(() => page.flickable.contentY > 0, 10000, "the wheel did not scroll the page")

        scrollTo(page, count - 1)
        const last = shownCell(page, count - 1)
        tryVerify(() => fakes.findObject(selector, "stationCell_" + phoneOf(1)) === null, 10000,
                  "a cell far above the viewport was kept")
        tryVerify(() => madeCells(selector) <= screenful, 10000, "too many cells made")
        mouseClick(last)
        compare(selector.selectedStations, [phoneOf(1), phoneOf(count - 1)])
        compare(selector.headerState, Qt.PartiallyChecked)

        scrollTo(page, 0)
        verify(shownCell(page, 1).checked)
        verify(!shownCell(page, 0).checked)

        page.flickable.contentY = 0
        clickHeaderRow(selector)
        compare(selector.headerState, Qt.Unchecked)
        clickHeaderRow(selector)
        compare(selector.headerState, Qt.Checked)
        compare(selector.selectedStations.length, count - 1)
        compare(selector.selectedStations[0], phoneOf(0))
        compare(selector.selectedStations[count - 2], phoneOf(count - 1))
        verify(selector.selectedStations.indexOf(phoneOf(disabled)) < 0)

        // Cells made only now show the ticks; the disabled station's is clear.
        scrollTo(page, disabled - 3)
        verify(shownCell(page, disabled - 1).checked)
        verify(!shownCell(page, disabled).checked)
        verify(shownCell(page, disabled + 1).checked)
        mouseClick(shownCell(page, disabled + 1))
        compare(selector.selectedStations.length, count - 2)
        compare(selector.headerState, Qt.PartiallyChecked)
    }

    // A long jump up the list (the scroll bar dragged from the end to the top), also after rows
    // came and went, never stretches the grid past the viewport: it would make a cell for every
    // row jumped over.
    function test_longJumpUpMakesAScreenful() {
        const count = 2000
        for (let i = 0; i < count; ++i)
            fakes.addStation({ "name": "Шкаф " + i, "phone": phoneOf(i) })
        const page = createPage(massPage)
        const selector = page.selector
        tryCompare(selector.cells, "count", count)
        let tallest = 0
        const watch = () => { tallest = Math.max(tallest, selector.cells.height) }
        // Rows going and coming change which of the grid's bindings hear the scroll first.
        for (const change of ["remove at the end", "remove at the top", "add"]) {
            scrollTo(page, count - 1)
            waitForFrame(page)
            if (change === "remove at the end")
                fakes.stations.removeStation(selector.cells.count - 1)
            else if (change === "remove at the top")
                fakes.stations.removeStation(0)
            else
                fakes.addStation({ "name": "Шкаф", "phone": phoneOf(count) })
            waitForFrame(page)
            scrollTo(page, count - 1)
            waitForFrame(page)
            selector.cells.heightChanged.connect(watch)
            page.flickable.contentY = 0
            selector.cells.heightChanged.disconnect(watch)
            verify(tallest <= page.flickable.height, change + ": the grid stretched to " + tallest)
        }
        waitForFrame(page)
        const screenful = (Math.ceil((page.flickable.height + 2 * selector.cells.cacheBuffer) / selector.cellHeight) + 2)
                          * selector.columns
        verify(madeCells(selector) <= screenful, madeCells(selector) + " cells made")
    }
}
