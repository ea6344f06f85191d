import QtQuick
import QtQuick.Controls.Material
import QtTest
import QtPositioning
import StationObject 1.0
import StationsListModel 1.0
import "../../../qml" as Main

// The station coordinates map over the real models: picking a position by a short click in
// setting mode, what ends the mode, the other stations' markers and the buttons.
MapViewTestCase {
    id: testCase
    name: "StationCoordinatesMap"

    readonly property string phoneA: "+79001230001"
    readonly property string phoneB: "+79001230002"
    readonly property string phoneC: "+79001230003"
    readonly property string phoneD: "+79001230004"
    readonly property string phoneE: "+79001230005"

    // The main window's drawer, as far as the page uses it.
    QtObject {
        id: leftSidebar
        property bool mobileAspect: false
        property int opened: 0
        function open() { ++opened }
    }

    Component {
        id: pageComponent
        Main.StationCoordinatesMap {
            width: 640
            height: 480
        }
    }

    SignalSpy {
        id: granted
        target: permissionsManager
        signalName: "locationGranted"
    }

    // A answers (StateOk), B and C around it, D has no modem, E has no coordinates.
    function contents() {
        return {stations: [{name: "Шкаф А", phone: phoneA, coordinates: [55.7500, 37.6000], replyAge: 60},
                           {name: "Шкаф Б", phone: phoneB, coordinates: [55.7510, 37.6010], replyAge: 60},
                           {name: "Шкаф В", phone: phoneC, coordinates: [55.7490, 37.5990]},
                           {name: "Шкаф Г", phone: phoneD, coordinates: [55.7505, 37.5985], modemType: 2},
                           {name: "Шкаф Д", phone: phoneE}]}
    }

    function station(phone) {
        return StationsListModel.getStationObjects([phone])[0]
    }

    // Opens the page for station `phone`; `calls` collects the callback's values.
    function openPage(phone, properties, calls) {
        verify(mapProfile.open(contents()), "the profile was written")
        const initial = Object.assign({object: station(phone)}, properties || {})
        if (calls)
            initial.coordinatesCallback = value => calls.push(value)
        const page = createTemporaryObject(pageComponent, testCase, initial)
        verify(page, "the page was made")
        const map = part(page, "map")
        tryVerify(() => map.width > 0 && map.center.isValid, 10000)
        return page
    }

    function otherMarkers(page) {
        const view = part(page, "otherStations")
        const found = []
        for (let row = 0; row < view.count; ++row) {
            const item = view.itemAt(row)
            if (item && item.visible)
                found.push(item.sourceItem)
        }
        return found
    }

    function otherMarkerItems(page) {
        const view = part(page, "otherStations")
        const found = []
        for (let row = 0; row < view.count; ++row) {
            const item = view.itemAt(row)
            if (item && item.visible)
                found.push(item)
        }
        return found
    }

    function test_syncStateColors_data() {
        return [
            {tag: "ok", state: StationObject.StateOk, setting: "colorOk"},
            {tag: "error status", state: StationObject.StateErrorStatus, setting: "colorError"},
            {tag: "error time", state: StationObject.StateErrorTime, setting: "colorError"},
            {tag: "time skew", state: StationObject.StateErrorTimeSkew, setting: ""},
            {tag: "waiting", state: StationObject.StateWaiting, setting: "colorWaiting"},
            {tag: "not responding", state: StationObject.StateNotResponding, setting: "colorNotResponding"},
            {tag: "needs update", state: StationObject.StateNeedsUpdate, setting: "colorNeedsUpdate"},
            {tag: "modem unavailable", state: StationObject.StateModemUnavailable, setting: ""},
            {tag: "empty local station", state: StationObject.StateEmptyLocalStation, setting: ""},
            {tag: "disabled", state: StationObject.StateDisabled, setting: ""}
        ]
    }

    // Each sync state fills a marker with its settings colour; the states without one take the
    // page's background.
    function test_syncStateColors(data) {
        const page = openPage(phoneA)
        const expected = data.setting !== "" ? pirunSettings[data.setting] : page.Material.background
        verify(Qt.colorEqual(page.syncStateColor(data.state), expected),
               page.syncStateColor(data.state) + " ≠ " + expected)
        if (data.setting === "")
            return
        // A marker's fill is bound through the function, so it follows the settings at once.
        const before = pirunSettings[data.setting]
        const probe = createTemporaryQmlObject("import QtQuick; QtObject { property color fill }", testCase)
        probe.fill = Qt.binding(() => page.syncStateColor(data.state))
        pirunSettings[data.setting] = "#123456"
        verify(Qt.colorEqual(probe.fill, "#123456"), data.setting + " followed")
        pirunSettings[data.setting] = before
    }

    // Every other located station has a faint marker filled by its state; the page's own station
    // has none; a colour change in the settings recolours at once; a station that gets
    // coordinates gets its marker at once.
    function test_otherStations() {
        const page = openPage(phoneA)
        tryVerify(() => otherMarkers(page).length === 3, 10000)
        let markers = otherMarkers(page)
        compare(markers.map(marker => marker.phone).sort(), [phoneB, phoneC, phoneD])
        for (const marker of markers) {
            const object = station(marker.phone)
            verify(Qt.colorEqual(marker.color, page.syncStateColor(object.syncState)), marker.phone)
            compare(marker.width, 24)
            compare(marker.border.width, 2)
        }
        for (const item of otherMarkerItems(page))
            compare(item.opacity, 0.5)
        verify(station(phoneD).syncState === StationObject.StateModemUnavailable
               || station(phoneD).syncState === StationObject.StateDisabled, "D has no modem")
        verify(Qt.colorEqual(markers.find(m => m.phone === phoneD).color, page.Material.background))

        // B's state colour changed in the settings recolours its marker at once.
        const setting = test_syncStateColors_data().find(row => row.state === station(phoneB).syncState).setting
        verify(setting !== "", "B's state has a colour setting")
        const before = pirunSettings[setting]
        pirunSettings[setting] = "#123456"
        verify(Qt.colorEqual(markers.find(m => m.phone === phoneB).color, "#123456"), "recoloured")
        pirunSettings[setting] = before

        station(phoneE).coordinates = [55.7495, 37.6015]
        tryVerify(() => otherMarkers(page).length === 4, 10000, "E got its marker")
        verify(otherMarkers(page).every(marker => marker.phone !== phoneA), "never the own station")
    }

    // The page opens on the station's marker, titled by its name.
    function test_opening() {
        const page = openPage(phoneA)
        compare(page.title, "Шкаф А")
        const map = part(page, "map")
        fuzzyCompare(map.center.latitude, 55.75, 1e-9)
        fuzzyCompare(map.center.longitude, 37.60, 1e-9)
        const marker = part(page, "stationMarker")
        const point = map.fromCoordinate(QtPositioning.coordinate(55.75, 37.60))
        compare(point, Qt.point(320, 240))
        const centre = () => marker.mapToItem(map, marker.width / 2, marker.height / 2)
        tryVerify(() => Math.abs(centre().x - point.x) < 0.5 && Math.abs(centre().y - point.y) < 0.5, 10000,
                  "the circle's centre lies on the station's point")
        verify(!part(page, "overlayBackground").visible)
    }

    // Unsaved coordinates given by the opener are shown, not the stored ones, and a later change
    // of the stored position does not move the marker.
    function test_openedWithCoordinates() {
        const page = openPage(phoneA, {coordinates: [55.7520, 37.6040]})
        const item = part(page, "stationItem")
        fuzzyCompare(item.coordinate.latitude, 55.7520, 1e-12)
        fuzzyCompare(item.coordinate.longitude, 37.6040, 1e-12)
        station(phoneA).coordinates = [55.7400, 37.5900]
        compare(station(phoneA).coordinates[0], 55.74, "the station stored its new position")
        fuzzyCompare(item.coordinate.latitude, 55.7520, 1e-12)
    }

    // Presses at `from`, moves along `steps` and waits until the pointer has rested for a
    // sampling tick, so that the release starts no glide.
    function dragTo(map, from, steps, button) {
        mousePress(map, from.x, from.y, button)
        let x = from.x
        let y = from.y
        for (const step of steps) {
            x += step[0]
            y += step[1]
            mouseMove(map, x, y, -1, button)
        }
        const mouseArea = part(map, "mouseArea")
        tryVerify(() => mouseArea.speed.x === 0 && mouseArea.speed.y === 0, 10000, "the pointer rested")
        return Qt.point(x, y)
    }

    function enterSettingMode(page) {
        mouseClick(part(page, "coordinatesButton"))
        verify(page.settingCoordinates)
        verify(part(page, "overlayBackground").visible)
        compare(part(page, "coordinatesHintLabel").text, "Нажмите на карту для установки новых координат")
        compare(part(page, "coordinatesButton").text, "Отменить")
        verify(!part(page, "positionButton").visible)
    }

    // A short click (31 px of travel) picks the point under the release, hands it to the
    // callback once, moves the marker and leaves the map where it was; the mode ends.
    function test_pick() {
        const calls = []
        const page = openPage(phoneA, {}, calls)
        const map = part(page, "map")
        enterSettingMode(page)
        const release = dragTo(map, Qt.point(300, 200), [[10, 0], [0, 10], [11, 0]], Qt.LeftButton)
        const center = QtPositioning.coordinate(map.center.latitude, map.center.longitude)
        const expected = map.toCoordinate(release, false)
        mouseRelease(map, release.x, release.y, Qt.LeftButton)
        compare(calls.length, 1)
        compare(calls[0].length, 2)
        compare(calls[0][0], expected.latitude)
        compare(calls[0][1], expected.longitude)
        compare(page.coordinates, calls[0])
        verify(!page.settingCoordinates)
        compare(part(page, "coordinatesButton").text, "Установить координаты")
        const item = part(page, "stationItem")
        compare(item.coordinate.latitude, expected.latitude)
        compare(item.coordinate.longitude, expected.longitude)
        wait(600)
        compare(map.center.latitude, center.latitude, "the map stayed")
        compare(map.center.longitude, center.longitude, "the map stayed")

        // A second pick, after entering the mode again, gives the newest point.
        enterSettingMode(page)
        const second = map.toCoordinate(Qt.point(100, 100), false)
        mouseClick(map, 100, 100)
        compare(calls.length, 2)
        compare(calls[1], [second.latitude, second.longitude])
    }

    function test_noPick_data() {
        return [
            {tag: "32 px of travel", steps: [[10, 0], [0, 10], [12, 0]], hold: 0, button: Qt.LeftButton,
             ends: false},
            {tag: "long press", steps: [], hold: 1200, button: Qt.LeftButton, ends: false},
            {tag: "right click", steps: [], hold: 0, button: Qt.RightButton, ends: true}
        ]
    }

    // A longer path only pans, a long press does nothing, a right click ends the mode; none of
    // them calls back.
    function test_noPick(data) {
        const calls = []
        const page = openPage(phoneA, {}, calls)
        const map = part(page, "map")
        enterSettingMode(page)
        const center = QtPositioning.coordinate(map.center.latitude, map.center.longitude)
        const release = dragTo(map, Qt.point(300, 200), data.steps, data.button)
        if (data.hold > 0)
            wait(data.hold)
        mouseRelease(map, release.x, release.y, data.button)
        compare(calls.length, 0)
        compare(page.settingCoordinates, !data.ends)
        if (data.steps.length > 0)
            verify(map.center.longitude !== center.longitude, "the map panned")
    }

    function test_escapeEndsSettingMode() {
        const calls = []
        const page = openPage(phoneA, {}, calls)
        enterSettingMode(page)
        keyClick(Qt.Key_Escape)
        verify(!page.settingCoordinates)
        compare(calls.length, 0)
        mouseClick(part(page, "map"), 200, 200)
        compare(calls.length, 0, "outside setting mode a click picks nothing")
    }

    function test_buttons_data() {
        return [
            {tag: "wide", phone: phoneA, width: 481, extended: true},
            {tag: "narrow", phone: phoneA, width: 480, extended: false},
            {tag: "disabled station", phone: phoneD, width: 640, extended: false}
        ]
    }

    // Without a positioning back end the position button is disabled and compact; the
    // coordinates button shows its text only above 480 px and for an enabled station.
    function test_buttons(data) {
        const page = openPage(data.phone, {width: data.width})
        const position = part(page, "positionButton")
        const coordinates = part(page, "coordinatesButton")
        verify(!position.enabled)
        verify(!position.extended)
        tryCompare(position, "width", 40, 10000)
        compare(coordinates.enabled, data.phone !== phoneD)
        compare(coordinates.extended, data.extended)
        if (data.extended) {
            verify(coordinates.width > 56)
            compare(findChild(coordinates, "fabLabel").opacity, 1)
        } else {
            tryCompare(coordinates, "width", 56, 10000)
            tryCompare(findChild(coordinates, "fabLabel"), "opacity", 0, 10000)
        }
        compare(position.x + position.width, page.width - 24)
        compare(position.y + position.height, page.height - 88)
        compare(coordinates.x + coordinates.width, page.width - 16)
    }

    // Each page asks for the location permission once, when it shows.
    function test_locationPermission() {
        granted.clear()
        const first = openPage(phoneA)
        compare(granted.count, 1)
        verify(first.askedLocationPermission)
        first.visible = false
        first.visible = true
        compare(granted.count, 1)
        const second = createTemporaryObject(pageComponent, testCase, {object: station(phoneB)})
        compare(granted.count, 2)
    }

    // The left action goes back when a page lies beneath, otherwise opens the drawer.
    function test_leftAction() {
        const page = openPage(phoneA)
        compare(page.leftAction.text, "Меню")
        verify(!page.leftAction.visible)
        leftSidebar.mobileAspect = true
        verify(page.leftAction.visible)
        page.leftAction.trigger()
        compare(leftSidebar.opened, 1)
        leftSidebar.mobileAspect = false
    }
}
