import QtQuick
import QtQuick.Controls.Material
import QtTest
import QtPositioning
import StationsListModel 1.0

// What the view draws over the real models, how it fits the stations, and the clicks on its items.
MapViewTestCase {
    id: testCase
    name: "StationsMapViewLayers"

    readonly property string phoneA: "+79001230001"
    readonly property string phoneB: "+79001230002"
    readonly property var pointA: QtPositioning.coordinate(55.7500, 37.6000)
    readonly property var pointB: QtPositioning.coordinate(55.7504, 37.6000)
    // Where the lamp and line tests look at the map.
    readonly property var lampsCenter: QtPositioning.coordinate(55.7502, 37.6015)

    SignalSpy { id: mapClicks; signalName: "mapClicked" }
    SignalSpy { id: lampClicks; signalName: "lampClicked" }
    SignalSpy { id: lampRightClicks; signalName: "lampRightClicked" }
    SignalSpy { id: stationClicks; signalName: "stationClicked" }

    function spyOn(view) {
        for (const spy of [mapClicks, lampClicks, lampRightClicks, stationClicks]) {
            spy.clear()
            spy.target = view
        }
    }

    // Two stations, A with three lamps in a row joined by two lines, B with two lamps and a line.
    function lampsAndLines() {
        return {
            stations: [{name: "Станция А", phone: phoneA, coordinates: [pointA.latitude, pointA.longitude]},
                       {name: "Станция Б", phone: phoneB, coordinates: [pointB.latitude, pointB.longitude]}],
            lamps: [{uid: uid(1), type: 0, station: phoneA, latitude: 55.7500, longitude: 37.6010, color: "#ff8000"},
                    {uid: uid(2), type: 1, station: phoneA, latitude: 55.7500, longitude: 37.6020, color: "#ff8000"},
                    {uid: uid(3), type: 0, station: phoneA, latitude: 55.7500, longitude: 37.6030, color: "#ff8000"},
                    {uid: uid(4), type: 0, station: phoneB, latitude: 55.7504, longitude: 37.6010, color: "#2e7d32"},
                    {uid: uid(5), type: 0, station: phoneB, latitude: 55.7504, longitude: 37.6020, color: "#2e7d32"}],
            lines: [{station: phoneA, from: uid(1), to: uid(2)},
                    {station: phoneA, from: uid(2), to: uid(3)},
                    {station: phoneB, from: uid(4), to: uid(5)}]
        }
    }

    function located(n) {
        return {name: "Станция " + n, phone: "+7900000000" + n, coordinates: [55.70 + n * 0.01, 37.50 + n * 0.02]}
    }

    function pointOf(view, latitude, longitude) {
        return view.fromCoordinate(QtPositioning.coordinate(latitude, longitude))
    }

    // A lamp's circle as the lamp layer draws it now.
    function lampCircle(view, lampUid) {
        const lamps = part(view, "lampLayer")
        const row = lamps.rowOf(lampUid)
        verify(row >= 0, "lamp " + lampUid)
        return lamps.circleAt(row)
    }

    function marker(view, row) {
        return part(view, "markerLayer").circleAt(row)
    }

    function label(view, row) {
        return part(view, "labelLayer").labelAt(row)
    }

    // The view shows the plug-in's last map type, from the loopback tile server, unturned, with
    // the attribution notice, whose link opens in the system's browser.
    function test_tilesAndAttribution() {
        const view = openView({stations: [located(1), located(2)]})
        compare(view.activeMapType, view.supportedMapTypes[view.supportedMapTypes.length - 1])
        compare(view.bearing, 0)
        tryVerify(() => outside.tileRequests().some(path => /^\/\d+\/\d+\/\d+\.png$/.test(path)), 10000,
                  "tiles asked of the loopback server")
        const text = findChild(view, "copyrightText")
        verify(text)
        tryVerify(() => text.visible && text.width > 0 && text.parent.visible, 10000)
        verify(text.text.indexOf("Данные карты") === 0, text.text)
        let x = text.width - 1
        while (x > 0 && text.linkAt(x, text.height / 2) === "")
            --x
        verify(x > 0, "no link in " + text.text)
        const before = outside.openedLinks.length
        mouseClick(text, x - 2, text.height / 2)
        tryCompare(outside.openedLinks, "length", before + 1, 10000)
        compare(outside.openedLinks[before], "https://www.openstreetmap.org/copyright")
    }

    function test_initialFit_data() {
        return [
            {tag: "located stations", stations: [located(1), located(2), located(3)], sizeLater: false},
            {tag: "located among unlocated ones",
             stations: [located(1), {name: "Без места", phone: "+79000000005"},
                        {name: "Нуль", phone: "+79000000006", coordinates: [0, 0]}, located(4)], sizeLater: false},
            {tag: "size given after creation", stations: [located(1), located(2), located(3)], sizeLater: true},
            {tag: "one located station", stations: [located(2), {name: "Без места", phone: "+79000000005"}],
             sizeLater: false}
        ]
    }

    // On creation the view fits the rectangle around every located station, once it has a size;
    // a lone station is centred at the zoom in force.
    function test_initialFit(data) {
        const view = openView({stations: data.stations}, data.sizeLater ? {width: 0, height: 0} : {})
        if (data.sizeLater) {
            view.width = 640
            view.height = 480
        }
        const expected = fitOf(StationsListModel.focusRegion)
        compareView(view, expected, "fitted")
        for (const station of data.stations.filter(s => s.coordinates && s.coordinates[0] !== 0)) {
            const point = pointOf(view, station.coordinates[0], station.coordinates[1])
            verify(point.x >= 0 && point.x <= 640 && point.y >= 0 && point.y <= 480, station.name + " in view")
        }
        if (data.tag === "one located station") {
            compare(view.zoomLevel, plainMap().zoomLevel, "zoom unchanged")
            fuzzyCompare(view.center.latitude, data.stations[0].coordinates[0], 1e-9)
            fuzzyCompare(view.center.longitude, data.stations[0].coordinates[1], 1e-9)
        }
    }

    function test_labelLift_data() {
        return [
            {tag: "far out", zoom: 5, lift: 0},
            {tag: "just below 10", zoom: 9.9, lift: 0},
            {tag: "at 10", zoom: 10, lift: 8},
            {tag: "between 10 and 16", zoom: 13.7, lift: 8},
            {tag: "at 16", zoom: 16, lift: 8},
            {tag: "a quarter above 16", zoom: 16.25, lift: 14},
            {tag: "at 17", zoom: 17, lift: 32},
            {tag: "between 18 and 19", zoom: 18.5, lift: 68},
            {tag: "at 19", zoom: 19, lift: 80}
        ]
    }

    // The label stands centred above its station, its bottom edge lifted by the zoom's formula.
    function test_labelLift(data) {
        const view = openView({stations: [{name: "Станция А", phone: phoneA,
                                           coordinates: [pointA.latitude, pointA.longitude]}]})
        settle(view, pointA, data.zoom)
        tryVerify(() => {
            const point = view.fromCoordinate(pointA)
            const box = label(view, 0)
            return Math.abs(box.x + box.width / 2 - point.x) < 0.5 && Math.abs(point.y - box.y - box.height - data.lift) < 0.5
        }, 10000, "label placed")
        verify(label(view, 0).visible && label(view, 0).placed)
        verify(label(view, 0).height > 20, "name and phone shown")
    }

    function test_unlocatedStationsShowNothing_data() {
        return [
            {tag: "located", coordinates: [55.75, 37.61], shown: true},
            {tag: "no coordinates", coordinates: undefined, shown: false},
            {tag: "at (0, 0)", coordinates: [0, 0], shown: false},
            {tag: "on the equator", coordinates: [0, 37.61], shown: true},
            {tag: "on the prime meridian", coordinates: [55.75, 0], shown: true}
        ]
    }

    function test_unlocatedStationsShowNothing(data) {
        const view = openView({stations: [located(1), {name: "Станция Б", phone: phoneB, coordinates: data.coordinates}]})
        compare(part(view, "labelLayer").count, 2)
        compare(part(view, "markerLayer").count, 2)
        tryVerify(() => label(view, 0).visible, 10000, "a located station's label")
        tryVerify(() => marker(view, 0).visible, 10000, "a located station's marker")
        compare(label(view, 1).visible, data.shown, "label")
        compare(marker(view, 1).visible, data.shown, "marker")
    }

    // Five stations; the search narrows them to two, then to two others (each change removes and
    // inserts rows in several runs), then changes its text without changing the two.
    function test_filterChangesFitTheMatchingStations() {
        const names = ["Парк Победы", "Лесная", "Парковая", "Речная", "Лесхоз"]
        const places = [[55.70, 37.50], [55.72, 37.56], [55.80, 37.70], [55.83, 37.66], [55.60, 37.40]]
        const stations = names.map((name, i) => ({name: name, phone: "+7900000000" + (i + 1), coordinates: places[i]}))
        const view = openView({stations: stations})
        const filter = view.filterModel
        compareView(view, fitOf(StationsListModel.focusRegion), "all five")

        filter.searchText = "парк"
        compare(filter.count, 2)
        tryView(view, fitOf(StationsListModel.getFocusRegionFor(["+79000000001", "+79000000003"])), "the two parks")
        compare(part(view, "markerLayer").count, 2, "markers of the filtered list")
        compare(part(view, "labelLayer").count, 2, "labels of the filtered list")
        compare(label(view, 1).text, "Парковая")

        filter.searchText = "лес"
        compare(filter.count, 2)
        tryView(view, fitOf(StationsListModel.getFocusRegionFor(["+79000000002", "+79000000005"])), "the two forests")
        compare(part(view, "markerLayer").count, 2)
        compare(part(view, "labelLayer").count, 2)

        const elsewhere = QtPositioning.coordinate(55.5, 37.2)
        settle(view, elsewhere, 9)
        const loads = part(view, "markerLayer").loadCount
        filter.searchText = "лес"
        filter.searchText = "ЛЕ"
        compare(filter.count, 2)
        wait(300)
        compareView(view, {center: elsewhere, zoom: 9}, "the same two: the map stays")
        compare(part(view, "markerLayer").loadCount, loads, "the markers stay")
    }

    function test_filterWithoutLocatedStationsKeepsTheMap() {
        const view = openView({stations: [located(1), located(2), {name: "Без места", phone: "+79000000005"}]})
        const filter = view.filterModel
        const elsewhere = QtPositioning.coordinate(55.5, 37.2)
        settle(view, elsewhere, 9)
        filter.searchText = "без"
        compare(filter.count, 1)
        filter.searchText = "нет такой"
        compare(filter.count, 0)
        tryCompare(part(view, "markerLayer"), "count", 0)
        wait(100)
        compareView(view, {center: elsewhere, zoom: 9}, "nothing to fit")
    }

    function test_lampClicks_data() {
        return [
            {tag: "own lamp, normal state", state: "", lamp: 1, button: Qt.LeftButton, expect: "lamp"},
            {tag: "other station's lamp, normal state", state: "", lamp: 4, button: Qt.LeftButton, expect: "lamp"},
            {tag: "own lamp, lamps", state: "lamps", lamp: 1, button: Qt.LeftButton, expect: "lamp"},
            {tag: "other station's lamp, lamps", state: "lamps", lamp: 4, button: Qt.LeftButton, expect: "map"},
            {tag: "other station's lamp, lines", state: "lines", lamp: 4, button: Qt.LeftButton, expect: "map"},
            {tag: "own pole, lines", state: "lines", lamp: 2, button: Qt.LeftButton, expect: "lamp"},
            {tag: "right click, normal state", state: "", lamp: 5, button: Qt.RightButton, expect: "right"},
            {tag: "right click on own lamp, lamps", state: "lamps", lamp: 3, button: Qt.RightButton, expect: "right"},
            {tag: "right click on other station's lamp, lamps", state: "lamps", lamp: 4, button: Qt.RightButton,
             expect: "none"}
        ]
    }

    // In the editing states another station's lamps are dimmed and a click on one is a click on
    // the map there.
    function test_lampClicks(data) {
        const view = openView(lampsAndLines(), {selectedPhone: phoneA})
        view.state = data.state
        settle(view, lampsCenter, 18)
        spyOn(view)
        const lamp = lampsAndLines().lamps[data.lamp - 1]
        compare(lampCircle(view, uid(data.lamp)).opacity, data.expect === "map" || data.expect === "none" ? 0.5 : 1, "dimming")
        const point = pointOf(view, lamp.latitude, lamp.longitude)
        mouseClick(view, point.x, point.y, data.button)
        compare(lampClicks.count, data.expect === "lamp" ? 1 : 0, "lampClicked")
        compare(lampRightClicks.count, data.expect === "right" ? 1 : 0, "lampRightClicked")
        compare(mapClicks.count, data.expect === "map" ? 1 : 0, "mapClicked")
        if (data.expect === "lamp")
            compare(lampClicks.signalArguments[0][0], uid(data.lamp))
        if (data.expect === "right")
            compare(lampRightClicks.signalArguments[0][0], uid(data.lamp))
        if (data.expect === "map")
            compare(argumentsOf(mapClicks, 0), [Math.round(point.x), Math.round(point.y)])
    }

    function test_lampCircles_data() {
        return [
            {tag: "normal", state: "", selectedLamp: "", lineFrom: "", width: 16, accentBorder: false, accentFill: false},
            {tag: "normal, selected", state: "", selectedLamp: uid(1), lineFrom: "", width: 30, accentBorder: true,
             accentFill: false},
            {tag: "lamps, selected", state: "lamps", selectedLamp: uid(1), lineFrom: "", width: 30, accentBorder: true,
             accentFill: false},
            {tag: "lamps, another selected", state: "lamps", selectedLamp: uid(2), lineFrom: "", width: 16,
             accentBorder: false, accentFill: false},
            {tag: "lines", state: "lines", selectedLamp: uid(1), lineFrom: "", width: 30, accentBorder: false,
             accentFill: false},
            {tag: "lines, start pending", state: "lines", selectedLamp: "", lineFrom: uid(1), width: 30,
             accentBorder: false, accentFill: true}
        ]
    }

    function test_lampCircles(data) {
        const view = openView(lampsAndLines(), {selectedPhone: phoneA, selectedLamp: data.selectedLamp,
                                                lineFrom: data.lineFrom})
        view.state = data.state
        const circle = () => lampCircle(view, uid(1))
        const accent = view.Material.accent
        tryVerify(() => circle().diameter === data.width, 10000, "width " + circle().diameter)
        tryVerify(() => Qt.colorEqual(circle().borderColor, data.accentBorder ? accent : "black"), 10000, "border")
        tryVerify(() => Qt.colorEqual(circle().color, data.accentFill ? accent : "#ff8000"), 10000, "fill")
        compare(circle().borderWidth, data.accentBorder ? 2 : 1)
        const other = lampCircle(view, uid(3))
        verify(Qt.colorEqual(other.color, "#ff8000") && Qt.colorEqual(other.borderColor, "black"),
               "other lamps keep their look")
        const lamp = lampsAndLines().lamps[0]
        const point = view.fromCoordinate(QtPositioning.coordinate(lamp.latitude, lamp.longitude), false)
        verify(Math.abs(circle().x - point.x) < 1e-6 && Math.abs(circle().y - point.y) < 1e-6, "kept centred")
    }

    function test_stationMarkerItemsAreNotDrawnAsLamps() {
        const view = openView(lampsAndLines())
        const lamps = part(view, "lampLayer")
        tryVerify(() => lamps.count === 7, 10000, "five lamps and two station markers")
        for (const phone of [phoneA, phoneB]) {
            const markerUid = mapLampsListModel.lampUidForStation(phone)
            verify(markerUid !== "")
            verify(!lampCircle(view, markerUid).visible, "not drawn")
        }
    }

    function test_linesEditing() {
        const view = openView(lampsAndLines(), {selectedPhone: phoneA, lineFrom: uid(1)})
        view.state = "lines"
        settle(view, lampsCenter, 18)
        const buttons = part(view, "lineRemoveView")
        tryCompare(buttons, "count", 3)
        const button = row => buttons.itemAt(row).sourceItem
        for (let row = 0; row < 3; ++row)
            verify(!button(row).visible, "no button while a start is pending")
        const accent = view.Material.accent
        tryVerify(() => Qt.colorEqual(lampCircle(view, uid(1)).color, accent), 10000, "the start in the accent")

        view.lineFrom = mapLampsListModel.lampUidForStation(phoneA)
        tryVerify(() => Qt.colorEqual(marker(view, 0).color, accent), 10000, "a station as the start")
        verify(!Qt.colorEqual(marker(view, 1).color, accent))
        tryVerify(() => Qt.colorEqual(lampCircle(view, uid(1)).color, "#ff8000"), 10000)

        view.lineFrom = ""
        verify(button(0).visible && button(1).visible, "the selected station's lines")
        verify(!button(2).visible, "not another station's line")
        for (let row = 0; row < 2; ++row) {
            const line = mapLinesListModel.get(row)
            const place = buttons.itemAt(row).coordinate
            fuzzyCompare(place.latitude, (line.fromPoint.latitude + line.toPoint.latitude) / 2, 1e-6)
            fuzzyCompare(place.longitude, (line.fromPoint.longitude + line.toPoint.longitude) / 2, 1e-6)
            const center = view.fromCoordinate(place)
            tryVerify(() => {
                const middle = button(row).mapToItem(view, button(row).width / 2, button(row).height / 2)
                return Math.abs(middle.x - center.x) < 0.5 && Math.abs(middle.y - center.y) < 0.5
            }, 10000, "button on the line's centre")
        }

        const count = sql => mapProfile.rows(sql)[0][0]
        compare(count("SELECT count(*) FROM MapLines"), 3)
        const middle = button(0).mapToItem(view, button(0).width / 2, button(0).height / 2)
        mouseClick(view, middle.x, middle.y)
        tryVerify(() => mapLinesListModel.rowCount() === 2, 10000, "the row removed")
        compare(count("SELECT count(*) FROM MapLines"), 2, "removed from the database")
        compare(count("SELECT count(*) FROM MapLines l JOIN MapLamps f ON f.id = l.from_id WHERE f.uid = '"
                      + uid(1) + "'"), 0, "the line from lamp 1 is gone")
        compare(buttons.count, 2)

        view.state = ""
        tryCompare(buttons, "count", 0)
    }

    function test_lineHighlight_data() {
        return [
            {tag: "normal", state: "", highlighted: false},
            {tag: "lamps", state: "lamps", highlighted: false},
            {tag: "lines", state: "lines", highlighted: true}
        ]
    }

    // The selected line stands out only while editing lines; other stations' lines are dimmed
    // while editing.
    function test_lineHighlight(data) {
        const view = openView(lampsAndLines(), {selectedPhone: phoneA, selectedLine: 1})
        view.state = data.state
        const lines = part(view, "lineLayer")
        tryCompare(lines, "count", 3)
        const line = row => lines.lineAt(row)
        compare(line(1).underlayWidth, data.highlighted ? 5 : 3)
        compare(line(1).overlayWidth, data.highlighted ? 4 : 2)
        verify(Qt.colorEqual(line(1).overlayColor, data.highlighted ? view.Material.accent : "#ff8000"))
        verify(Qt.colorEqual(line(1).underlayColor, "#ff8000"))
        compare(line(0).underlayWidth, 3)
        compare(line(0).overlayWidth, 2)
        compare(line(0).underlayOpacity, 0.8)
        compare(line(0).overlayOpacity, 1)
        compare(line(2).underlayOpacity, data.state === "" ? 0.8 : 0.5)
        compare(line(2).overlayOpacity, data.state === "" ? 1 : 0.5)
    }

    function test_stationMarkers() {
        const contents = lampsAndLines()
        contents.stations[1].alerts = 2
        const view = openView(contents, {selectedPhone: phoneA})
        const accent = view.Material.accent
        settle(view, lampsCenter, 18)
        tryVerify(() => Qt.colorEqual(marker(view, 0).borderColor, accent), 10000)
        compare(marker(view, 0).borderWidth, 4)
        compare(marker(view, 1).borderWidth, 2)
        compare(marker(view, 0).diameter, 48)
        verify(Qt.colorEqual(marker(view, 1).borderColor, "black"))
        tryVerify(() => Qt.colorEqual(marker(view, 1).color, view.filterModel.get(1).statusColor), 10000,
                  "the status colour")
        verify(!marker(view, 0).badge, "no alert icon without unseen alerts")
        verify(marker(view, 1).badge, "alert icon")

        spyOn(view)
        const b = view.fromCoordinate(pointB)
        mouseClick(view, b.x, b.y)
        compare(stationClicks.count, 1)
        compare(stationClicks.signalArguments[0][0], phoneB)
        const onLabel = Qt.point(label(view, 0).x + label(view, 0).width / 2, label(view, 0).y + 4)
        mouseClick(view, onLabel.x, onLabel.y)
        compare(stationClicks.count, 2)
        compare(stationClicks.signalArguments[1][0], phoneA)
        mouseClick(view, onLabel.x, onLabel.y, Qt.RightButton)
        compare(stationClicks.count, 2, "a right click on a label does nothing")
        compare(mapClicks.count, 0)

        view.state = "lamps"
        compare(marker(view, 0).opacity, 1)
        compare(marker(view, 1).opacity, 0.5, "another station dimmed")
        compare(label(view, 1).opacity, 0.5)
    }

    // However far out the map is zoomed, a located station stays drawn: at zoom 12 its disc is
    // under a pixel across, a dot beneath its label (not left out as too small, like lamps).
    function test_markerBelowAPixelStaysDrawn() {
        const view = openView({stations: [located(1)]})
        const place = QtPositioning.coordinate(55.71, 37.52)
        settle(view, place, 12)
        const markers = part(view, "markerLayer")
        const at = view.fromCoordinate(place)
        const drawsAt = () => {
            const shown = grabImage(view)
            markers.visible = false
            const hidden = grabImage(view)
            markers.visible = true
            for (let dx = -1; dx <= 1; ++dx) {
                for (let dy = -1; dy <= 1; ++dy) {
                    if (!Qt.colorEqual(shown.pixel(at.x + dx, at.y + dy), hidden.pixel(at.x + dx, at.y + dy)))
                        return true
                }
            }
            return false
        }
        tryVerify(drawsAt, 10000, "the disc drawn at its station's point")
    }

    // Stations on a 20 x 20 grid, each with a lamp east of it: every click finds its item through
    // the layers' index among hundreds of others.
    function stationGrid() {
        const contents = {stations: [], lamps: [], lines: []}
        for (let i = 0; i < 20; ++i) {
            for (let j = 0; j < 20; ++j) {
                const n = i * 20 + j
                const phone = "+7901" + String(n).padStart(7, "0")
                const latitude = 55.70 + i * 0.0005
                const longitude = 37.50 + j * 0.001
                contents.stations.push({name: "Узел " + n, phone: phone, coordinates: [latitude, longitude]})
                contents.lamps.push({uid: uid(n + 1), type: 0, station: phone, latitude: latitude,
                                     longitude: longitude + 0.0003, color: "#ff8000"})
            }
        }
        return contents
    }

    function test_hitTesting_data() {
        return [
            {tag: "left click on a marker", target: "marker", button: Qt.LeftButton, expect: "station"},
            {tag: "left click on a lamp", target: "lamp", button: Qt.LeftButton, expect: "lamp"},
            {tag: "right click on a lamp", target: "lamp", button: Qt.RightButton, expect: "right"},
            {tag: "left click on an empty spot", target: "empty", button: Qt.LeftButton, expect: "map"},
            {tag: "right click on a marker", target: "marker", button: Qt.RightButton, expect: "none"},
            {tag: "left click on a label", target: "label", button: Qt.LeftButton, expect: "station"}
        ]
    }

    function test_hitTesting(data) {
        const contents = stationGrid()
        const view = openView(contents)
        const i = 11
        const j = 7
        const n = i * 20 + j
        const station = contents.stations[n]
        const lamp = contents.lamps[n]
        settle(view, QtPositioning.coordinate(station.coordinates[0], station.coordinates[1]), 18)
        const markers = part(view, "markerLayer")
        const lamps = part(view, "lampLayer")
        const labels = part(view, "labelLayer")
        compare(markers.count, 400)
        compare(lamps.count, 800, "a lamp and the station's own marker item each")
        let point
        if (data.target === "marker")
            point = pointOf(view, station.coordinates[0], station.coordinates[1])
        else if (data.target === "lamp")
            point = pointOf(view, lamp.latitude, lamp.longitude)
        else if (data.target === "label")
            point = Qt.point(labels.labelAt(n).x + labels.labelAt(n).width / 2, labels.labelAt(n).y + 4)
        else
            point = pointOf(view, station.coordinates[0] - 0.00025, station.coordinates[1] + 0.0005)
        compare(markers.keyAt(point.x, point.y), data.target === "marker" ? station.phone : "", "marker index")
        compare(lamps.keyAt(point.x, point.y), data.target === "lamp" ? lamp.uid : "", "lamp index")
        compare(labels.keyAt(point.x, point.y), data.target === "label" ? station.phone : "", "label index")
        spyOn(view)
        mouseClick(view, point.x, point.y, data.button)
        compare(stationClicks.count, data.expect === "station" ? 1 : 0, "stationClicked")
        compare(lampClicks.count, data.expect === "lamp" ? 1 : 0, "lampClicked")
        compare(lampRightClicks.count, data.expect === "right" ? 1 : 0, "lampRightClicked")
        compare(mapClicks.count, data.expect === "map" ? 1 : 0, "mapClicked")
        if (data.expect === "station")
            compare(stationClicks.signalArguments[0][0], station.phone)
        if (data.expect === "lamp")
            compare(lampClicks.signalArguments[0][0], lamp.uid)
        if (data.expect === "right")
            compare(lampRightClicks.signalArguments[0][0], lamp.uid)
        if (data.expect === "map")
            compare(argumentsOf(mapClicks, 0), [Math.round(point.x), Math.round(point.y)])
    }

    // Labels that would overlap one placed before them are left out; the selected station's
    // label always stands, drawn last, and takes the clicks where they overlap.
    function test_labelCollision() {
        const phoneC = "+79001230003"
        const view = openView({stations: [{name: "Первая", phone: phoneA, coordinates: [55.75, 37.6000]},
                                          {name: "Вторая", phone: phoneB, coordinates: [55.75, 37.6003]},
                                          {name: "Третья", phone: phoneC, coordinates: [55.76, 37.6200]}]})
        settle(view, QtPositioning.coordinate(55.755, 37.61), 15)
        const labels = part(view, "labelLayer")
        compare(labels.placedKeys(), [phoneA, phoneC], "the second one overlaps the first")
        verify(!labels.labelAt(1).placed)
        const a = labels.labelAt(0)
        const b = labels.labelAt(1)
        verify(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height,
               "the two labels would overlap")
        const overlap = Qt.point((Math.max(a.x, b.x) + Math.min(a.x + a.width, b.x + b.width)) / 2, a.y + a.height / 2)
        spyOn(view)
        mouseClick(view, overlap.x, overlap.y)
        compare(stationClicks.signalArguments[0][0], phoneA)

        view.selectedPhone = phoneB
        compare(labels.placedKeys(), [phoneC, phoneB], "the selected label stands, on top")
        verify(!labels.labelAt(0).placed, "the first one makes room")
        mouseClick(view, overlap.x, overlap.y)
        compare(stationClicks.signalArguments[1][0], phoneB)

        view.selectedPhone = ""
        settle(view, QtPositioning.coordinate(55.755, 37.61), 19)
        compare(labels.placedKeys(), [phoneA, phoneB, phoneC], "close up all of them have room")
    }

    // A search fits the map to the places of the stations it kept; kept stations without a place
    // do not count, and a search keeping none with a place leaves the view where it is.
    function test_searchFitsTheKeptPlaces() {
        const stations = [
            {name: "Север 1", phone: "+79030000001", coordinates: [55.80, 37.60]},
            {name: "Север 2", phone: "+79030000002", coordinates: [55.85, 37.70]},
            {name: "Север 3", phone: "+79030000003", coordinates: [0, 0]},
            {name: "Юг 1", phone: "+79030000004", coordinates: [55.60, 37.40]},
            {name: "Запад", phone: "+79030000005", coordinates: [0, 0]}
        ]
        const view = openView({stations: stations})
        const filter = view.filterModel
        const markers = part(view, "markerLayer")
        tryView(view, fitOf(StationsListModel.focusRegion), "fitted to all")

        filter.searchText = "север"
        compare(markers.count, 3)
        const region = markers.placesRegion()
        fuzzyCompare(region.topLeft.latitude, 55.85, 1e-9)
        fuzzyCompare(region.topLeft.longitude, 37.60, 1e-9)
        fuzzyCompare(region.bottomRight.latitude, 55.80, 1e-9)
        fuzzyCompare(region.bottomRight.longitude, 37.70, 1e-9)
        tryView(view, fitOf(StationsListModel.getFocusRegionFor(["+79030000001", "+79030000002"])),
                "fitted to the kept stations with a place")

        const fitted = {center: view.center, zoom: view.zoomLevel}
        filter.searchText = "запад"
        compare(markers.count, 1)
        compare(markers.placesRegion(), undefined, "no place among the kept stations")
        wait(50)
        compareView(view, fitted, "the view stays")
    }

    // A search that narrows the list and its clearing change which stations the layers show,
    // row by row: the layers are never loaded anew.
    function test_filterChangeKeepsTheLayers() {
        const stations = []
        for (let n = 0; n < 30; ++n)
            stations.push({name: (n % 3 === 0 ? "Север " : "Юг ") + n, phone: "+7902" + String(n).padStart(7, "0"),
                           coordinates: [55.70 + n * 0.001, 37.50 + n * 0.002]})
        const view = openView({stations: stations})
        const filter = view.filterModel
        const markers = part(view, "markerLayer")
        const labels = part(view, "labelLayer")
        tryVerify(() => labels.renderedCount > 0, 10000, "labels drawn")
        const loads = [markers.loadCount, labels.loadCount]
        const phones = () => {
            const list = []
            for (let row = 0; row < filter.count; ++row)
                list.push(filter.get(row).phone)
            return list
        }

        filter.searchText = "север"
        compare(filter.count, 10)
        compare(markers.keys(), phones(), "markers of the matching stations")
        compare(labels.count, 10)
        tryView(view, fitOf(StationsListModel.getFocusRegionFor(phones())), "fitted to the matching stations")
        compare([markers.loadCount, labels.loadCount], loads, "not loaded anew")

        filter.searchText = ""
        compare(filter.count, 30)
        compare(markers.keys(), phones(), "every station again, in the list's order")
        compare(labels.count, 30)
        tryView(view, fitOf(StationsListModel.focusRegion), "fitted to all")
        compare([markers.loadCount, labels.loadCount], loads, "not loaded anew")

        // The labels placed now (of the north) leave with a search and come back with its
        // clearing: they keep the pictures they were drawn into.
        waitForRendering(view)
        const placed = labels.placedKeys()
        filter.searchText = "юг"
        tryView(view, fitOf(StationsListModel.getFocusRegionFor(phones())), "fitted to the south")
        verify(placed.every(phone => !labels.placedKeys().includes(phone)), "the north's labels left")
        waitForRendering(view)
        const rendered = labels.renderedCount
        filter.searchText = ""
        tryView(view, fitOf(StationsListModel.focusRegion), "fitted to all")
        compare(labels.placedKeys(), placed, "the same labels placed again")
        waitForRendering(view)
        compare(labels.renderedCount, rendered, "the labels that came back keep their pictures")
        for (let row = 0; row < 30; ++row)
            compare(labels.labelAt(row).key, stations[row].phone)
    }

    // A station removed takes its marker, its lamps and every line ending at them off the map,
    // B's line to A's marker included, row by row: no layer is loaded anew, and what is left stays.
    function test_stationRemoved() {
        const contents = lampsAndLines()
        contents.lamps.push({uid: uid(6), type: 2, station: phoneA, latitude: pointA.latitude,
                             longitude: pointA.longitude, color: "#000000"})
        contents.lines.push({station: phoneB, from: uid(4), to: uid(6)})
        const view = openView(contents)
        const layers = ["lampLayer", "lineLayer", "markerLayer"].map(name => part(view, name))
        const [lamps, lines, markers] = layers
        tryCompare(lines, "count", 4)
        compare(markers.keys(), [phoneA, phoneB])
        const loads = layers.map(layer => layer.loadCount)

        verify(StationsListModel.removeStationByPhone(phoneA))
        tryCompare(lamps, "count", 3, 10000, "B's lamps and marker")
        compare(lamps.keys().filter(key => [1, 2, 3, 6].some(n => key === uid(n))), [], "A's items gone")
        compare([lamps.rowOf(uid(4)), lamps.rowOf(uid(5))].every(row => row >= 0), true, "B's lamps stay")
        compare(lines.count, 1)
        compare(String(lines.lineAt(0).underlayColor), "#2e7d32", "B's own line, in its lamps' colour")
        compare(markers.keys(), [phoneB])
        compare(layers.map(layer => layer.loadCount), loads, "not loaded anew")
    }

    function test_stationsMovedTogether_data() {
        return [{tag: "a few", moved: 2}, {tag: "many", moved: 19}]
    }

    // Stations moved in the same pass each take their marker and label along (a few are told
    // apart, past them every row is read again); the one left stays.
    function test_stationsMovedTogether(data) {
        const stations = []
        for (let n = 1; n <= 20; ++n)
            stations.push({name: "Станция " + n, phone: "+7903" + String(n).padStart(7, "0"),
                           coordinates: [55.70 + n * 0.001, 37.50 + n * 0.002]})
        const view = openView({stations: stations})
        const markers = part(view, "markerLayer")
        const labels = part(view, "labelLayer")
        const filter = view.filterModel
        const still = data.moved
        const before = markers.circleAt(still)
        const placeOf = row => [55.80 + row * 0.001, 37.60 + row * 0.002]
        for (let row = 0; row < data.moved; ++row)
            filter.get(row).object.coordinates = placeOf(row)
        for (let row = 0; row < data.moved; ++row) {
            tryVerify(() => {
                const at = view.fromCoordinate(QtPositioning.coordinate(placeOf(row)[0], placeOf(row)[1]), false)
                const circle = markers.circleAt(row)
                const label = labels.labelAt(row)
                return Math.abs(circle.x - at.x) < 0.5 && Math.abs(circle.y - at.y) < 0.5
                    && Math.abs(label.x + label.width / 2 - at.x) < 0.5
            }, 10000, "station " + (row + 1) + " moved")
        }
        compare([markers.circleAt(still).x, markers.circleAt(still).y], [before.x, before.y], "the next one stays")
    }

    // A station that a search hides keeps its marker and label aside for its return; what
    // changed of it meanwhile (its name, its place) shows when it comes back.
    function test_stationChangedWhileHidden() {
        const view = openView({stations: [located(1), located(2), located(3)]})
        const filter = view.filterModel
        const markers = part(view, "markerLayer")
        const labels = part(view, "labelLayer")
        const hidden = filter.get(1).object
        compare(hidden.phone, "+79000000002")

        filter.searchText = "+79000000001"
        compare(markers.keys(), ["+79000000001"])
        hidden.name = "Станция перенесённая"
        hidden.coordinates = [55.90, 37.90]
        compare(filter.count, 1, "still hidden")
        compare(labels.count, 1)

        filter.searchText = ""
        compare(markers.keys(), ["+79000000001", "+79000000002", "+79000000003"])
        compare(labels.labelAt(1).text, "Станция перенесённая")
        const at = view.fromCoordinate(QtPositioning.coordinate(55.90, 37.90), false)
        const circle = markers.circleAt(1)
        fuzzyCompare(circle.x, at.x, 0.5, "the marker at the new place")
        fuzzyCompare(circle.y, at.y, 0.5)

        // And while it is shown again, it follows its place as before.
        hidden.coordinates = [55.80, 37.80]
        tryVerify(() => {
            const moved = view.fromCoordinate(QtPositioning.coordinate(55.80, 37.80), false)
            const now = markers.circleAt(1)
            return Math.abs(now.x - moved.x) < 0.5 && Math.abs(now.y - moved.y) < 0.5
        }, 10000, "the marker follows its place")
    }
}
