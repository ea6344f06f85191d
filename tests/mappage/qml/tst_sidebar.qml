import QtQuick
import QtTest
import QtPositioning
import MapPage 1.0
import StationsListModel 1.0

// The map sidebar over the real models: the stations list, the station card with its lamps, the
// lamp and line editing pages, and when it asks the page to clear the selection.
MapViewTestCase {
    id: testCase
    name: "MapSidebar"

    height: 800

    readonly property string phoneA: "+79001230001"
    readonly property string phoneB: "+79001230002"
    readonly property string phoneC: "+79001230003"

    // What the card's "Подробнее" reaches: the window's navigator.
    QtObject {
        id: nav
        property var shown: []
        function show(link, properties) {
            shown.push({link: link, properties: properties})
            return null
        }
    }

    Component {
        id: stationsFilterComponent
        StationsFilter {}
    }
    Component {
        id: sidebarComponent
        MapSidebarContent {
            width: 400
            height: 800
        }
    }

    Component {
        id: cardComponent
        StationMapDelegate {
            width: 400
        }
    }
    SignalSpy { id: editSpy; signalName: "editStation" }
    SignalSpy { id: closeSpy; signalName: "close" }

    SignalSpy { id: stationSpy; signalName: "stationSelected" }
    SignalSpy { id: lampSpy; signalName: "lampSelected" }
    SignalSpy { id: lineSpy; signalName: "lineSelected" }
    SignalSpy { id: deselectSpy; signalName: "deselectAll" }
    SignalSpy { id: lampMenuSpy; signalName: "openLampMenu" }
    SignalSpy { id: stationMenuSpy; signalName: "openStationMenu" }
    SignalSpy { id: addSpy; signalName: "stationAddClicked" }

    // Station A with plain and annotated lamps and a pole, B with a lamp and lines stored before
    // A's, C without coordinates.
    function contents() {
        return {
            stations: [{name: "Шкаф №1", phone: phoneA, coordinates: [55.75, 37.60], replyAge: 60},
                       {name: "Шкаф №2", phone: phoneB, coordinates: [55.76, 37.61]},
                       {name: "Без места", phone: phoneC}],
            lamps: [{uid: uid(10), station: phoneB, latitude: 55.7600, longitude: 37.6110, power: 40},
                    {uid: uid(11), station: phoneB, latitude: 55.7610, longitude: 37.6110, power: 40},
                    {uid: uid(1), station: phoneA, latitude: 55.7500, longitude: 37.6010, power: 150},
                    {uid: uid(2), type: 1, station: phoneA, latitude: 55.7500, longitude: 37.6020, power: 0},
                    {uid: uid(3), station: phoneA, latitude: 55.7500, longitude: 37.6030, power: 250,
                     annotation: "У входа"},
                    {uid: uid(4), station: phoneA, latitude: 55.7500, longitude: 37.6040, power: 75}],
            lines: [{station: phoneB, from: uid(10), to: uid(11)},
                    {station: phoneA, from: uid(1), to: uid(2)},
                    {station: phoneA, from: uid(2), to: uid(3)},
                    {station: phoneA, from: uid(3), to: uid(4)}]
        }
    }

    function openSidebar(properties) {
        verify(mapProfile.open(contents()), "the profile was written")
        const sidebar = createTemporaryObject(sidebarComponent, testCase,
                                              Object.assign({stationsModel: StationsListModel}, properties || {}))
        verify(sidebar, "the sidebar was made")
        for (const spy of [stationSpy, lampSpy, lineSpy, deselectSpy, lampMenuSpy, stationMenuSpy, addSpy]) {
            spy.clear()
            spy.target = sidebar
        }
        nav.shown = []
        return sidebar
    }

    function station(phone) {
        return StationsListModel.getStationObjects([phone])[0]
    }

    // Shows the station's page `state` for station `phone` and waits for its slide to end.
    function showPage(sidebar, state, phone) {
        sidebar.selectedPhone = phone
        sidebar.stationObject = station(phone)
        sidebar.state = state
        return waitForPage(sidebar)
    }

    // Waits for the slide to the sidebar's current page to end; gives that page.
    function waitForPage(sidebar) {
        const names = {"": "stationsListPage", station: "stationPane", lamps: "lampsPane", lines: "linesPane"}
        tryVerify(() => sidebar.currentItem && sidebar.currentItem.objectName === names[sidebar.state],
                  10000, "the page showed")
        waitForFrame(sidebar)
        return sidebar.currentItem
    }

    // The rows named `rowName` below `root` in their order on screen.
    function rows(root, rowName) {
        const found = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === rowName && child.visible)
                    found.push(child)
                walk(child)
            }
        }
        walk(root)
        return found.sort((a, b) => a.mapToItem(root, 0, 0).y - b.mapToItem(root, 0, 0).y)
    }

    function stationRows(sidebar) {
        const list = findChild(sidebar, "stationsList")
        verify(list)
        return rows(list.contentItem, "stationRow")
    }

    // Every station is listed with its status text and a strip in its status colour; a station
    // without coordinates is reported at (0, 0) and its card is shown.
    function test_stationsList() {
        const sidebar = openSidebar()
        const filter = createTemporaryObject(stationsFilterComponent, testCase)
        tryCompare(findChild(sidebar, "stationsList"), "count", 3, 10000)
        const listed = stationRows(sidebar)
        compare(listed.length, 3)
        for (let row = 0; row < 3; ++row) {
            const expected = filter.get(row)
            compare(listed[row].text, expected.name)
            compare(listed[row].subText, expected.statusText)
            const strip = findChild(listed[row], "statusStrip")
            compare(strip.width, 4)
            compare(strip.height, listed[row].height)
            verify(Qt.colorEqual(strip.color, expected.statusColor), expected.name + ": " + strip.color)
        }
        mouseClick(listed[2])
        compare(stationSpy.count, 1)
        compare(argumentsOf(stationSpy, 0), [phoneC, 0, 0])
        compare(sidebar.state, "station")
        verify(findChild(waitForPage(sidebar), "stationCard") !== null, "the card is shown")

        sidebar.state = ""
        waitForPage(sidebar)
        mouseClick(stationRows(sidebar)[0])
        compare(argumentsOf(stationSpy, 1), [phoneA, 55.75, 37.60])

        sidebar.state = ""
        mouseClick(findChild(waitForPage(sidebar), "stationAddButton"))
        compare(addSpy.count, 1)
    }

    function lampRows(sidebar) {
        return rows(sidebar.currentItem, "lampRow")
    }

    function test_lampRows_data() {
        return [{tag: "station page", state: "station"}, {tag: "lamp editing", state: "lamps"}]
    }

    // Lamps and poles of the chosen station only (its marker left out), named by the note or by
    // the station and the place in the list, with their power; removing one renumbers the rest.
    function test_lampRows(data) {
        const sidebar = openSidebar()
        showPage(sidebar, data.state, phoneA)
        let listed = lampRows(sidebar)
        verify(mapLampsListModel.lampUidForStation(phoneA) !== "", "the station has its marker")
        compare(listed.map(row => row.text), ["Шкаф №1: 1", "Шкаф №1: 2", "У входа", "Шкаф №1: 4"])
        compare(listed.map(row => row.subText), ["150 Вт", "0 Вт", "250 Вт", "75 Вт"])

        sidebar.selectedLamp = uid(3)
        compare(listed.map(row => row.highlighted), [false, false, true, false])

        mouseClick(listed[1])
        compare(argumentsOf(lampSpy, 0).slice(0, 2), [phoneA, uid(2)])
        fuzzyCompare(argumentsOf(lampSpy, 0)[2], 55.75, 1e-9)
        fuzzyCompare(argumentsOf(lampSpy, 0)[3], 37.602, 1e-9)

        const button = findChild(listed[3], "lampMenuButton")
        const expected = button.mapToGlobal(button.width - 16, 16)
        mouseClick(button)
        compare(lampMenuSpy.count, 1)
        compare(argumentsOf(lampMenuSpy, 0), [mapLampsListModel.indexByUid(uid(4)), expected.x, expected.y])

        mapLampsListModel.remove(mapLampsListModel.indexByUid(uid(1)))
        tryVerify(() => lampRows(sidebar).length === 3, 10000)
        compare(lampRows(sidebar).map(row => row.text), ["Шкаф №1: 1", "У входа", "Шкаф №1: 3"])
    }

    function test_lampRowsOfOtherStation() {
        const sidebar = openSidebar()
        showPage(sidebar, "station", phoneC)
        compare(lampRows(sidebar).length, 0)
        verify(findChild(sidebar.currentItem, "lampsSubheader").visible)
        verify(findChild(sidebar.currentItem, "editLampsItem").visible)
        verify(findChild(sidebar.currentItem, "editLinesItem").visible)
    }

    function lineRows(sidebar) {
        return rows(sidebar.currentItem, "lineRow")
    }

    // Lines of the chosen station numbered from 0, chosen by their row in the whole lines model
    // (another station's line is stored first); a second click drops the choice; the close
    // button removes the line from the profile.
    function test_lineRows() {
        const sidebar = openSidebar()
        showPage(sidebar, "lines", phoneA)
        tryVerify(() => lineRows(sidebar).length === 3, 10000)
        const listed = lineRows(sidebar)
        compare(listed.map(row => row.text), ["0", "1", "2"])
        for (let i = 0; i < 3; ++i) {
            const line = mapLinesListModel.get(i + 1)
            compare(listed[i].subText, outside.argText(line.fromPoint.distanceTo(line.toPoint)) + " м")
        }

        mouseClick(listed[1])
        compare(lineSpy.count, 1)
        const chosen = argumentsOf(lineSpy, 0)
        compare(chosen[0], 2)
        const line = mapLinesListModel.get(2)
        fuzzyCompare(chosen[1], (line.fromPoint.latitude + line.toPoint.latitude) / 2, 1e-6)
        fuzzyCompare(chosen[2], (line.fromPoint.longitude + line.toPoint.longitude) / 2, 1e-6)
        const center = {latitude: chosen[1], longitude: chosen[2]}
        sidebar.selectedLine = 2
        compare(listed.map(row => row.highlighted), [false, true, false])
        mouseClick(listed[1])
        compare(argumentsOf(lineSpy, 1), [-1, center.latitude, center.longitude])

        compare(mapProfile.rows("SELECT count(*) FROM MapLines")[0][0], 4)
        mouseClick(findChild(listed[0], "lineRemoveButton"))
        tryVerify(() => lineRows(sidebar).length === 2, 10000)
        tryVerify(() => mapProfile.rows("SELECT count(*) FROM MapLines")[0][0] === 3, 10000, "the line was deleted")
        compare(mapProfile.rows("SELECT count(*) FROM MapLines l JOIN MapLamps a ON a.id = l.from_id"
                                + " WHERE a.uid = '" + uid(1) + "'")[0][0], 0)
    }

    function test_lineRowsOfStationWithout() {
        const sidebar = openSidebar()
        showPage(sidebar, "lines", phoneC)
        compare(lineRows(sidebar).length, 0)
        verify(findChild(sidebar.currentItem, "linesSubheader").visible)
    }

    function test_distanceText_data() {
        return [
            {tag: "whole", value: 80},
            {tag: "zero", value: 0},
            {tag: "long fraction", value: 123.4567},
            {tag: "rounds up to a whole", value: 99.9999996},
            {tag: "six digits", value: 123456.4},
            {tag: "a million", value: 1234567.8},
            {tag: "small", value: 0.000123456789},
            {tag: "very small", value: 0.0000123456},
            {tag: "tenth", value: 0.1},
            {tag: "third", value: 1 / 3},
            {tag: "negative", value: -2.5}
        ]
    }

    // Distances are written as QString::arg writes a double.
    function test_distanceText(data) {
        const sidebar = openSidebar()
        compare(sidebar.argText(data.value), outside.argText(data.value))
    }

    // The sidebar asks for the selection to be cleared once, 200 ms after it returned to the
    // list; never at start, and not when it leaves the list again within that time.
    function test_deselectAll() {
        const sidebar = openSidebar()
        wait(400)
        compare(deselectSpy.count, 0, "nothing at start")

        sidebar.state = "station"
        sidebar.state = ""
        compare(deselectSpy.count, 0, "not at once")
        tryCompare(deselectSpy, "count", 1, 10000)
        wait(400)
        compare(deselectSpy.count, 1, "once")

        sidebar.state = "station"
        sidebar.state = ""
        sidebar.state = "station"
        wait(600)
        compare(deselectSpy.count, 1, "dropped when the list was left again")
        compare(sidebar.state, "station")
    }

    // The card shows the station and hands its actions on: the menu point in global coordinates
    // with the station's phone, "Подробнее" to the navigator, the back arrow to the list.
    function test_card() {
        const sidebar = openSidebar()
        const pane = showPage(sidebar, "station", phoneA)
        const card = findChild(pane, "stationCard")
        compare(findChild(card, "headerTitle").text, "Шкаф №1")
        compare(findChild(card, "headerSubtitle").text, phoneA)

        const menuButton = findChild(card, "menuButton")
        const expected = menuButton.mapToGlobal(menuButton.width - 16, 16)
        mouseClick(menuButton)
        compare(stationMenuSpy.count, 1)
        compare(argumentsOf(stationMenuSpy, 0), [phoneA, expected.x, expected.y])

        mouseClick(findChild(card, "moreButton"))
        compare(nav.shown.length, 1)
        compare(nav.shown[0].link, "station")
        verify(nav.shown[0].properties.object === station(phoneA))

        mouseClick(findChild(card, "backButton"))
        compare(sidebar.state, "")
        tryCompare(deselectSpy, "count", 1, 10000)
    }

    // With no station chosen the card and the headers show the placeholder station.
    function test_placeholderStation() {
        const sidebar = openSidebar()
        sidebar.state = "station"
        const card = findChild(waitForPage(sidebar), "stationCard")
        verify(card.stationObject === StationsListModel.getDummyStation())
        compare(findChild(card, "headerTitle").text, StationsListModel.getDummyStation().name)
    }

    function test_headers_data() {
        return [
            {tag: "lamps", state: "lamps", header: "lampEditHeader", title: "Светильники",
             hint: ["Для добавления нового светильника нажмите на карту."]},
            {tag: "lines", state: "lines", header: "lineEditHeader", title: "Линии",
             hint: ["Для добавления, выберите на карте два светильника, между которыми должна быть проведена линия.",
                    "Текущий выбранный светильник окрашивается в голубой цвет, чтобы снять выделение, нажмите второй раз по светильнику."]}
        ]
    }

    // Each editing page is headed by its mode, the station's name and its hint (the line hint's
    // two sentences on lines of their own); the back arrow returns to the station page.
    function test_headers(data) {
        const sidebar = openSidebar()
        const pane = showPage(sidebar, data.state, phoneA)
        const header = findChild(pane, data.header)
        compare(findChild(header, "headerTitle").text, data.title)
        compare(findChild(header, "headerSubtitle").text, "Шкаф №1")
        const hint = findChild(header, "hintLabel")
        compare(hint.text, data.hint.join("\n"))
        verify(hint.lineCount >= data.hint.length, "lines: " + hint.lineCount)
        verify(hint.width <= header.width - 32)
        tryVerify(() => Math.abs(header.height - (72 + hint.height + 8 + 16)) < 0.5, 10000, "the card fits the hint")
        mouseClick(findChild(header, "backButton"))
        compare(sidebar.state, "station")
        verify(findChild(waitForPage(sidebar), "stationCard") !== null)
        compare(deselectSpy.count, 0)
    }

    // The station page's edit items open the editing pages.
    function test_editItems_data() {
        return [{tag: "lamps", item: "editLampsItem", state: "lamps"},
                {tag: "lines", item: "editLinesItem", state: "lines"}]
    }

    function test_editItems(data) {
        const sidebar = openSidebar()
        const pane = showPage(sidebar, "station", phoneA)
        mouseClick(findChild(pane, data.item))
        compare(sidebar.state, data.state)
        compare(sidebar.currentIndex, data.state === "lamps" ? 2 : 3)
    }

    // The card follows its station: the warning mark keeps its room when the alerts are seen,
    // a long name is cut, "Подробнее" carries the phone the station has now.
    function test_cardFollowsStation() {
        verify(mapProfile.open({stations: [{name: "Шкаф управления уличным освещением квартала № 12 у набережной",
                                            phone: phoneA, coordinates: [55.75, 37.60], alerts: 2}]}))
        const object = station(phoneA)
        const card = createTemporaryObject(cardComponent, testCase, {stationObject: object})
        editSpy.target = card
        editSpy.clear()
        closeSpy.target = card
        closeSpy.clear()
        const title = findChild(card, "headerTitle")
        const mark = findChild(card, "warningMark")
        tryVerify(() => object.unseenAlertsCount === 2, 10000)
        verify(mark.visible)
        verify(title.truncated, "the long name is cut")
        const width = title.width
        compare(title.x + title.width, mark.x)
        logListModel.seenForPhone(phoneA)
        tryVerify(() => !mark.visible, 10000, "the mark went with the alerts")
        compare(title.width, width)
        compare(card.height, 72 + 8 + findChild(card, "statusRow").height + 8 + findChild(card, "moreButton").height)

        mouseClick(findChild(card, "moreButton"))
        compare(editSpy.signalArguments[0][0], phoneA)
        object.phone = "+79009990000"
        mouseClick(findChild(card, "moreButton"))
        compare(editSpy.signalArguments[1][0], "+79009990000")
        compare(findChild(card, "headerSubtitle").text, "+79009990000")
        mouseClick(findChild(card, "backButton"))
        compare(closeSpy.count, 1)
    }
}
