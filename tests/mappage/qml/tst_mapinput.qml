import QtQuick
import QtQuick.Controls
import QtTest
import QtPositioning

// Pan and zoom by pointer, wheel and keyboard.
MapViewTestCase {
    id: testCase
    name: "StationsMapViewInput"

    readonly property var home: QtPositioning.coordinate(55.7558, 37.6173)

    function stations() {
        return {stations: [{name: "Тверская", phone: "+79001230001", coordinates: [55.7572, 37.6130]},
                           {name: "Охотный ряд", phone: "+79001230002", coordinates: [55.7545, 37.6215]}]}
    }

    SignalSpy {
        id: clicks
        signalName: "mapClicked"
    }

    Component {
        id: pageComponent
        Item {
            width: 640
            height: 480
        }
    }
    Component {
        id: otherPageComponent
        Rectangle {
            width: 640
            height: 480
            color: "white"
        }
    }
    Component {
        id: stackComponent
        StackView {
            width: 640
            height: 480
        }
    }

    // The glides' lengths are the view's defaults where a test says so; elsewhere shorter ones
    // prove the same and the test waits less.
    function shortenGlides(view) {
        view.zoomGlideMs = 100
        view.centerGlideMs = 100
    }

    function close(a, b, limit) {
        return Math.abs(a.latitude - b.latitude) < limit && Math.abs(a.longitude - b.longitude) < limit
    }

    // The page's writes glide (centre 400 ms, zoom 500 ms); while the pointer holds the map they
    // take effect at once.
    function test_programmaticMovesGlide() {
        const view = openView(stations())
        compare(view.centerGlideMs, 400)
        compare(view.zoomGlideMs, 500)
        shortenGlides(view)
        settle(view, home, 12)
        const target = QtPositioning.coordinate(55.76, 37.63)
        view.center = target
        verify(close(view.center, home, 1e-12), "the centre glides")
        tryVerify(() => close(view.center, target, 1e-9), 10000, "the centre arrives")
        view.zoomLevel = 14
        fuzzyCompare(view.zoomLevel, 12, 1e-9, "the zoom glides")
        tryVerify(() => Math.abs(view.zoomLevel - 14) < 1e-9, 10000, "the zoom arrives")

        mousePress(view, 480, 380, Qt.LeftButton)
        view.zoomLevel = 15
        view.center = home
        fuzzyCompare(view.zoomLevel, 15, 1e-9, "at once while pressed")
        verify(close(view.center, home, 1e-9), "at once while pressed")
        mouseRelease(view, 480, 380, Qt.LeftButton)
    }

    function test_wheel_data() {
        return [
            {tag: "one notch in", zoom: 12, delta: 120, x: 320, y: 240},
            {tag: "one notch out", zoom: 12, delta: -120, x: 320, y: 240},
            {tag: "two notches in off centre", zoom: 5.5, delta: 240, x: 100, y: 400},
            {tag: "three notches out off centre", zoom: 17.3, delta: -360, x: 600, y: 30},
            {tag: "an eighth of a notch in", zoom: 16.3, delta: 15, x: 500, y: 120},
            {tag: "a third of a notch out", zoom: 8, delta: -40, x: 40, y: 60},
            {tag: "one step of a fine wheel", zoom: 14.75, delta: 1, x: 250, y: 333},
            {tag: "in past the top", zoom: 18.9, delta: 120, x: 200, y: 200},
            {tag: "out past the bottom", zoom: 2.1, delta: -120, x: 320, y: 240}
        ]
    }

    // The zoom follows at once by the angle delta / 600 (within 2...19) and the point under the
    // cursor stays there.
    function test_wheel(data) {
        const view = openView(stations())
        settle(view, home, data.zoom)
        const point = Qt.point(data.x, data.y)
        const before = view.toCoordinate(point)
        mouseWheel(view, data.x, data.y, 0, data.delta)
        const expected = Math.min(19, Math.max(2, data.zoom + data.delta / 600))
        fuzzyCompare(view.zoomLevel, expected, 1e-9, "zoom applied at once")
        const after = view.toCoordinate(point)
        verify(close(before, after, 1e-7), "the point stays under the cursor: " + before + " / " + after)
        wait(50)
        fuzzyCompare(view.zoomLevel, expected, 1e-9, "no glide afterwards")
    }

    function test_horizontalWheelIsIgnored() {
        const view = openView(stations())
        settle(view, home, 12)
        mouseWheel(view, 100, 100, 120, 0)
        wait(50)
        compare(view.zoomLevel, 12)
        verify(close(view.center, home, 1e-12))
    }

    function test_clickRule_data() {
        return [
            {tag: "tap", moves: [], hold: 0, clicked: true},
            {tag: "31 px path", moves: [[31, 0]], hold: 0, clicked: true},
            {tag: "32 px path", moves: [[32, 0]], hold: 0, clicked: false},
            {tag: "31 px over both axes", moves: [[10, 0], [20, 11]], hold: 0, clicked: true},
            {tag: "32 px there and back", moves: [[16, 0], [0, 0]], hold: 0, clicked: false},
            {tag: "hold well under the limit", moves: [], hold: 400, clicked: true},
            {tag: "hold past the limit", moves: [], hold: 1300, clicked: false},
            {tag: "hold past the limit after a short path", moves: [[5, 5]], hold: 1300, clicked: false}
        ]
    }

    // A click is a press and release with a path under 32 px that was not held 800 ms; it is
    // reported once, at the release point.
    function test_clickRule(data) {
        const view = openView(stations())
        settle(view, home, 15)
        clicks.clear()
        clicks.target = view
        const mouseArea = part(view, "mouseArea")
        compare(mouseArea.pressAndHoldInterval, 800, "the hold limit")
        // The limit is moved away from the test's own hold, so that a slow machine can turn
        // neither a short press into a hold nor a hold into a short press.
        const heldPast = data.hold > 800
        mouseArea.pressAndHoldInterval = heldPast ? 100 : 60000
        // Away from the stations' markers and labels.
        const start = Qt.point(480, 380)
        mousePress(view, start.x, start.y, Qt.LeftButton)
        let end = start
        for (const move of data.moves) {
            end = Qt.point(start.x + move[0], start.y + move[1])
            mouseMove(view, end.x, end.y, -1, Qt.LeftButton)
        }
        if (data.hold > 0)
            wait(heldPast ? 300 : data.hold)
        mouseRelease(view, end.x, end.y, Qt.LeftButton)
        compare(clicks.count, data.clicked ? 1 : 0)
        if (data.clicked)
            compare(argumentsOf(clicks, 0), [end.x, end.y])
    }

    function test_rightButtonNeitherDragsNorClicks() {
        const view = openView(stations())
        settle(view, home, 15)
        clicks.clear()
        clicks.target = view
        mouseClick(view, 200, 200, Qt.RightButton)
        mousePress(view, 200, 200, Qt.RightButton)
        mouseMove(view, 300, 250, -1, Qt.RightButton)
        mouseRelease(view, 300, 250, Qt.RightButton)
        wait(50)
        compare(clicks.count, 0)
        verify(close(view.center, home, 1e-12))
    }

    // A drag moves the content with the pointer.
    function test_dragFollowsThePointer() {
        const view = openView(stations())
        settle(view, home, 15)
        const grabbed = view.toCoordinate(Qt.point(300, 200))
        mousePress(view, 300, 200, Qt.LeftButton)
        mouseMove(view, 340, 230, -1, Qt.LeftButton)
        mouseMove(view, 420, 260, -1, Qt.LeftButton)
        verify(close(view.toCoordinate(Qt.point(420, 260)), grabbed, 1e-9), "the grabbed point is under the pointer")
        wait(100)
        tryVerify(() => part(view, "mouseArea").speed.x === 0, 10000, "the pointer rested")
        mouseRelease(view, 420, 260, Qt.LeftButton)
    }

    // Moves the pressed pointer `step` px at a time until a sampling period saw it move.
    function dragUntilSampled(view, mouseArea, x, y, step) {
        for (let i = 0; i < 200 && mouseArea.speed.x === 0; ++i) {
            x += step
            mouseMove(view, x, y, -1, Qt.LeftButton)
            wait(3)
        }
        verify(mouseArea.speed.x !== 0, "a sampling period saw the pointer move")
        return x
    }

    function test_releaseWhileMovingGlidesThreeTimesTheLastMovement() {
        const view = openView(stations())
        settle(view, home, 15)
        const mouseArea = part(view, "mouseArea")
        mousePress(view, 150, 240, Qt.LeftButton)
        const x = dragUntilSampled(view, mouseArea, 150, 240, 2)
        const speed = mouseArea.speed
        const target = view.toCoordinate(Qt.point(320 - 3 * speed.x, 240 - 3 * speed.y))
        mouseRelease(view, x, 240, Qt.LeftButton)
        verify(part(view, "panFlickAnimation").running, "the map glides")
        tryVerify(() => !part(view, "panFlickAnimation").running, 10000)
        verify(close(view.center, target, 1e-9), "the glide ends three movements on")
    }

    function test_releaseAfterRestingDoesNotGlide() {
        const view = openView(stations())
        settle(view, home, 15)
        const mouseArea = part(view, "mouseArea")
        mousePress(view, 150, 240, Qt.LeftButton)
        const x = dragUntilSampled(view, mouseArea, 150, 240, 3)
        tryVerify(() => mouseArea.speed.x === 0 && mouseArea.speed.y === 0, 10000, "a period without movement")
        const center = view.center
        mouseRelease(view, x, 240, Qt.LeftButton)
        verify(!part(view, "panFlickAnimation").running)
        wait(300)
        verify(close(view.center, center, 1e-12), "the map stays")
    }

    // A release so fast that the glide's target lies outside the view leaves the map where it is.
    function test_flickOutsideTheViewIsSkipped() {
        const view = openView(stations())
        settle(view, home, 15)
        const mouseArea = part(view, "mouseArea")
        mousePress(view, 200, 240, Qt.LeftButton)
        let x = 200
        for (let i = 0; i < 200 && Math.abs(mouseArea.speed.x) < 120; ++i) {
            x = x === 200 ? 320 : 200
            mouseMove(view, x, 240, -1, Qt.LeftButton)
            wait(5)
        }
        compare(Math.abs(mouseArea.speed.x), 120, "a sampling period saw a 120 px jump")
        const center = view.center
        mouseRelease(view, x, 240, Qt.LeftButton)
        verify(!part(view, "panFlickAnimation").running)
        wait(300)
        verify(view.center.isValid)
        verify(close(view.center, center, 1e-12), "the map stays")
    }

    function test_pressStopsAGlide() {
        const view = openView(stations())
        settle(view, home, 15)
        const mouseArea = part(view, "mouseArea")
        mousePress(view, 150, 240, Qt.LeftButton)
        const x = dragUntilSampled(view, mouseArea, 150, 240, 2)
        mouseRelease(view, x, 240, Qt.LeftButton)
        verify(part(view, "panFlickAnimation").running)
        mousePress(view, x, 240, Qt.LeftButton)
        verify(!part(view, "panFlickAnimation").running, "the press stopped the glide")
        const center = view.center
        wait(300)
        verify(close(view.center, center, 1e-12), "the map stays where the press stopped it")
        mouseRelease(view, x, 240, Qt.LeftButton)
    }

    function test_zoomKeys_data() {
        return [
            {tag: "whole level", zoom: 12, zoomIn: 13, zoomOut: 11},
            {tag: "just below a half", zoom: 12.4, zoomIn: 13, zoomOut: 11},
            {tag: "a half", zoom: 12.5, zoomIn: 14, zoomOut: 12},
            {tag: "just above a half", zoom: 12.51, zoomIn: 14, zoomOut: 12},
            {tag: "under the top", zoom: 18.4, zoomIn: 19, zoomOut: 17},
            {tag: "near the top, above a half", zoom: 18.6, zoomIn: 19, zoomOut: 18},
            {tag: "at the top", zoom: 19, zoomIn: 19, zoomOut: 18},
            {tag: "near the bottom", zoom: 2.4, zoomIn: 3, zoomOut: 2},
            {tag: "at the bottom", zoom: 2, zoomIn: 3, zoomOut: 2}
        ]
    }

    // The keys step to whole levels (a half goes up) in a 500 ms glide, within the map's limits.
    // That the step glides is seen in a glide stretched to a minute, which a loaded machine
    // cannot finish before the level is looked at; the step's target is then reached in a short one.
    function test_zoomKeys(data) {
        const view = openView(stations())
        compare(view.zoomGlideMs, 500)
        shortenGlides(view)
        const zoomIn = part(view, "zoomInShortcut")
        const zoomOut = part(view, "zoomOutShortcut")
        for (const step of [{key: StandardKey.ZoomIn, expected: data.zoomIn, shortcut: zoomIn},
                            {key: StandardKey.ZoomOut, expected: data.zoomOut, shortcut: zoomOut}]) {
            settle(view, home, data.zoom)
            compare(step.shortcut.enabled, step.expected !== data.zoom, "enabled")
            if (step.expected !== data.zoom) {
                const shortGlide = view.zoomGlideMs
                view.zoomGlideMs = 60000
                keySequence(step.key)
                const way = step.expected - data.zoom
                tryVerify(() => (view.zoomLevel - data.zoom) / way > 0, 10000, "the step glides")
                verify((view.zoomLevel - data.zoom) / way < 0.1,
                       "the step glides, not jumps: at " + view.zoomLevel)
                settle(view, home, data.zoom)
                view.zoomGlideMs = shortGlide
            }
            keySequence(step.key)
            tryVerify(() => Math.abs(view.zoomLevel - step.expected) < 1e-9, 10000,
                      "reached " + step.expected + ", at " + view.zoomLevel)
            wait(50)
            fuzzyCompare(view.zoomLevel, step.expected, 1e-9)
            verify(close(view.center, home, 1e-9), "the centre stays")
        }
    }

    // The glide out from 10 towards 9 is stretched to a minute, so that the key in comes in its
    // first half however slow the machine: from the level reached (above 9.5) one level in is 11,
    // where a step from the glide's target would give 10.
    function test_zoomKeyDuringAGlideStartsFromTheLevelReached() {
        const view = openView(stations())
        settle(view, home, 10)
        view.zoomGlideMs = 60000
        keySequence(StandardKey.ZoomOut)
        tryVerify(() => view.zoomLevel < 10, 10000, "the glide is under way")
        view.zoomGlideMs = 500
        verify(view.zoomLevel > 9.5, "still in the glide's first half: " + view.zoomLevel)
        keySequence(StandardKey.ZoomIn)
        tryVerify(() => Math.abs(view.zoomLevel - 11) < 1e-9, 10000, "reached 11")
    }

    function test_zoomKeysActOnlyOnTheCurrentPage_data() {
        return [{tag: "another page pushed over it", replace: false},
                {tag: "replaced by another page", replace: true}]
    }

    function test_zoomKeysActOnlyOnTheCurrentPage(data) {
        const stack = createTemporaryObject(stackComponent, testCase)
        const page = createTemporaryObject(pageComponent, testCase)
        const view = openView(stations(), {}, page)
        shortenGlides(view)
        settle(view, home, 12)
        stack.push(page, {}, StackView.Immediate)
        keySequence(StandardKey.ZoomIn)
        tryVerify(() => Math.abs(view.zoomLevel - 13) < 1e-9, 10000, "the current page zooms")

        const other = createTemporaryObject(otherPageComponent, testCase)
        if (data.replace)
            stack.replace(other)
        else
            stack.push(other)
        tryVerify(() => !stack.busy, 10000)
        for (const key of [StandardKey.ZoomIn, StandardKey.ZoomOut])
            keySequence(key)
        wait(300) // three glides: a step taken would show
        compare(view.zoomLevel, 13, "no step while another page is current")

        stack.pop(null)
        if (data.replace)
            stack.replace(page)
        tryVerify(() => !stack.busy && stack.currentItem === page, 10000)
        keySequence(StandardKey.ZoomOut)
        tryVerify(() => Math.abs(view.zoomLevel - 12) < 1e-9, 10000, "back on the map page the keys act again")
    }

    function test_pinch_data() {
        return [
            {tag: "spread", from: 120, to: 200, turn: 0, moved: 0},
            {tag: "pinched", from: 240, to: 120, turn: 0, moved: 0},
            {tag: "spread while turning a quarter", from: 100, to: 160, turn: Math.PI / 2, moved: 0},
            {tag: "spread while moving", from: 120, to: 150, turn: 0, moved: 80}
        ]
    }

    // The zoom follows the pinch's scale linearly (1.0 to 2.0 adds one level), the point first
    // pinched stays under the fingers, and turning the fingers does not turn the map.
    function test_pinch(data) {
        const view = openView(stations())
        settle(view, home, 12)
        const pinchArea = part(view, "pinchArea")
        let last = {scale: 1, center: Qt.point(0, 0)}
        const record = event => { last = {scale: event.scale, center: Qt.point(event.center.x, event.center.y)} }
        pinchArea.pinchUpdated.connect(record)
        const c = Qt.point(320, 240)
        const fingers = (t) => {
            const half = (data.from + (data.to - data.from) * t) / 2
            const angle = data.turn * t
            const middle = Qt.point(c.x + data.moved * t, c.y - data.moved * t / 2)
            return [Qt.point(Math.round(middle.x - half * Math.cos(angle)), Math.round(middle.y - half * Math.sin(angle))),
                    Qt.point(Math.round(middle.x + half * Math.cos(angle)), Math.round(middle.y + half * Math.sin(angle)))]
        }
        const first = fingers(0)
        const grabbed = view.toCoordinate(c)
        touchEvent(view).press(0, view, first[0].x, first[0].y).press(1, view, first[1].x, first[1].y).commit()
        const steps = 20
        for (let i = 1; i <= steps; ++i) {
            const at = fingers(i / steps)
            touchEvent(view).move(0, view, at[0].x, at[0].y).move(1, view, at[1].x, at[1].y).commit()
        }
        verify(pinchArea.active, "the pinch started")
        fuzzyCompare(view.zoomLevel, 12 + last.scale - 1, 1e-9, "zoom follows the scale")
        verify(data.to > data.from ? last.scale > 1 : last.scale < 1, "scale " + last.scale)
        verify(close(view.toCoordinate(last.center), view.startCentroid, 1e-7), "the pinched point under the fingers")
        if (data.moved === 0)
            verify(close(view.startCentroid, grabbed, 1e-3), "the point first pinched")
        compare(view.bearing, 0)
        const end = fingers(1)
        touchEvent(view).release(0, view, end[0].x, end[0].y).release(1, view, end[1].x, end[1].y).commit()
        pinchArea.pinchUpdated.disconnect(record)
        verify(!pinchArea.active, "the pinch ended")
    }
}
