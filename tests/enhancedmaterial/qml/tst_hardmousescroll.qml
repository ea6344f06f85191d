import QtQuick
import QtQuick.Controls as QC2
import QtTest
import EnhancedMaterial 1.0 as EM

// Wheel scrolling by notches: the time between notches comes from the area's now(), so the
// multipliers and catch-up jumps are exact; a recording flickable keeps still and notes the
// flicks it is asked for, a real one shows the motion and the hard stop.
Item {
    id: root
    width: 400
    height: 400

    readonly property real flickSpeed: 1000 / 120 * 100

    // A flickable that records flick and cancelFlick in place of moving.
    component RecordingFlickable: Flickable {
        property var flicks: []
        property int cancels: 0
        function flick(xVelocity, yVelocity) { flicks.push(yVelocity) }
        function cancelFlick() { ++cancels }
        anchors.fill: parent
        contentWidth: width
        contentHeight: 5000
        contentY: 2000
    }

    // The area with its clock in the test's hands.
    component ClockedScroll: EM.HardMouseScroll {
        property real clock: 0
        function now() { return clock }
    }

    Component {
        id: recordingFixture
        Item {
            property alias flickable: flickable
            property alias area: area
            width: 200
            height: 200
            RecordingFlickable { id: flickable }
            ClockedScroll { id: area; flickable: flickable }
        }
    }

    Component {
        id: realFixture
        Item {
            id: fixtureRoot
            property alias flickable: flickable
            property alias area: area
            property alias button: button
            property int clicks: 0
            width: 200
            height: 200
            Flickable {
                id: flickable
                anchors.fill: parent
                contentWidth: width
                contentHeight: 3000
                boundsBehavior: Flickable.StopAtBounds
                // Nearly no friction: only the stop timer ends a flick in a test's time.
                flickDeceleration: 1
                QC2.Button {
                    id: button
                    y: 20
                    text: "Кнопка"
                    onClicked: ++fixtureRoot.clicks
                }
            }
            ClockedScroll { id: area; flickable: flickable }
        }
    }

    TestCase {
        name: "HardMouseScroll"
        when: windowShown

        // Turns of the wheel: +120 away from the user (towards the start), -120 towards.
        function notch(fixture, gap, dy, dx) {
            fixture.area.clock += gap
            mouseWheel(fixture.area, 100, 100, dx === undefined ? 0 : dx, dy)
        }

        function createHeld(component) {
            const fixture = createTemporaryObject(component, root)
            // Real time must not end a sequence whose gaps the clock sets.
            fixture.area.stopTimer.interval = 3600000
            return fixture
        }

        // Each sequence starts with a notch after a pause (no jump); the recording
        // flickable does not move, so each later notch jumps by the whole expected distance:
        // min(m x 100, m x 100 x gap / 120) against the wheel's direction.
        function test_notchSequences_data() {
            return [
                { tag: "10 ms: x6", notches: [[1000, -120], [10, -120]], jumps: [0, 50] },
                { tag: "14 ms: x6", notches: [[1000, -120], [14, -120]], jumps: [0, 70] },
                { tag: "15 ms: x4", notches: [[1000, -120], [15, -120]], jumps: [0, 50] },
                { tag: "29 ms: x4", notches: [[1000, -120], [29, -120]], jumps: [0, 400 * 29 / 120] },
                { tag: "30 ms: x1.5", notches: [[1000, -120], [30, -120]], jumps: [0, 37.5] },
                { tag: "59 ms: x1.5", notches: [[1000, -120], [59, -120]], jumps: [0, 73.75] },
                { tag: "60 ms: x1", notches: [[1000, -120], [60, -120]], jumps: [0, 50] },
                { tag: "100 ms: x1", notches: [[1000, -120], [100, -120]], jumps: [0, 100 * 100 / 120] },
                { tag: "500 ms: one notch's distance", notches: [[1000, -120], [500, -120]], jumps: [0, 100] },
                { tag: "upward, 20 ms: x4", notches: [[1000, 120], [20, 120]], jumps: [0, -400 * 20 / 120] },
                { tag: "reversal resets to x1", notches: [[1000, -120], [10, -120], [10, 120], [10, 120]],
                  jumps: [0, 50, -100 / 12, -50] },
                { tag: "no vertical delta counts as towards the end",
                  notches: [[1000, -120], [10, 0, 120]], jumps: [0, 50] },
                { tag: "no vertical delta after an upward notch reverses",
                  notches: [[1000, 120], [10, 0, 120]], jumps: [0, 100 / 12] }
            ]
        }

        function test_notchSequences(data) {
            const fixture = createHeld(recordingFixture)
            const flickable = fixture.flickable
            for (let i = 0; i < data.notches.length; ++i) {
                const [gap, dy, dx] = data.notches[i]
                const before = flickable.contentY
                notch(fixture, gap, dy, dx)
                fuzzyCompare(flickable.contentY - before, data.jumps[i], 1e-6, "notch " + i)
                const direction = dy > 0 ? 1 : -1
                fuzzyCompare(flickable.flicks[i], direction * root.flickSpeed, 1e-6, "flick " + i)
            }
            compare(flickable.cancels, 0)
        }

        // A notch after a pause flicks at 1000/120 x 100 px/s without a jump; the stop timer
        // then cancels the flick and forgets the position, so the next quick notch cannot jump.
        function test_firstNotchFlicksUntilTheStopTimer_data() {
            return [
                { tag: "towards the end", dy: -120 },
                { tag: "towards the start", dy: 120 }
            ]
        }

        function test_firstNotchFlicksUntilTheStopTimer(data) {
            const fixture = createTemporaryObject(recordingFixture, root)
            fixture.area.clock = 1000
            mouseWheel(fixture.area, 100, 100, 0, data.dy)
            compare(fixture.flickable.contentY, 2000)
            compare(fixture.flickable.flicks.length, 1)
            fuzzyCompare(fixture.flickable.flicks[0], (data.dy > 0 ? 1 : -1) * root.flickSpeed, 1e-6)
            tryCompare(fixture.flickable, "cancels", 1, 10000)

            fixture.area.clock += 10
            mouseWheel(fixture.area, 100, 100, 0, data.dy)
            compare(fixture.flickable.contentY, 2000)
        }

        function test_realFlickMovesAndStopsHard_data() {
            return [
                { tag: "towards the end", dy: -120, sign: 1 },
                { tag: "towards the start", dy: 120, sign: -1 }
            ]
        }

        function test_realFlickMovesAndStopsHard(data) {
            const fixture = createTemporaryObject(realFixture, root)
            const flickable = fixture.flickable
            // Coasting to either end would take minutes.
            flickable.contentHeight = 200000
            flickable.contentY = 100000
            fixture.area.clock = 1000
            mouseWheel(fixture.area, 100, 100, 0, data.dy)
            compare(flickable.contentY, 100000)
            verify(flickable.flicking)
            tryVerify(() => (flickable.contentY - 100000) * data.sign > 0, 10000)
            // With next to no friction only the stop timer ends the flick this soon.
            tryCompare(flickable, "flicking", false, 10000)
        }

        function test_longRunStaysWithinTheContent_data() {
            return [
                { tag: "towards the end", dy: -120, end: 3000 - 200 },
                { tag: "towards the start", dy: 120, end: 0 }
            ]
        }

        function test_longRunStaysWithinTheContent(data) {
            const fixture = createHeld(realFixture)
            const flickable = fixture.flickable
            flickable.contentY = 1400
            for (let i = 0; i < 100; ++i) {
                notch(fixture, i === 0 ? 1000 : 10, data.dy)
                verify(flickable.contentY >= 0 && flickable.contentY <= 2800, "notch " + i + ": " + flickable.contentY)
            }
            compare(flickable.contentY, data.end)
            fixture.area.stopTimer.interval = 120
            fixture.area.stopTimer.restart()
            tryCompare(flickable, "moving", false, 10000)
            compare(flickable.contentY, data.end)
        }

        function test_plainStepWithoutSmoothScrolling() {
            const fixture = createTemporaryObject(recordingFixture, root)
            fixture.area.smooth = false
            mouseWheel(fixture.area, 100, 100, 0, -240)
            compare(fixture.flickable.contentY, 2200)
            mouseWheel(fixture.area, 100, 100, 0, 120)
            compare(fixture.flickable.contentY, 2100)
            compare(fixture.flickable.flicks.length, 0)
        }

        function test_clickReachesTheItemUnderTheArea() {
            const fixture = createTemporaryObject(realFixture, root)
            verify(fixture.area.z >= 0 && fixture.area.width === fixture.width)
            mouseClick(fixture.button)
            compare(fixture.clicks, 1)
        }
    }
}
