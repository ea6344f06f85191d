import QtQuick
import QtQuick.Controls as QC2

// Mouse-wheel scrolling of a flickable by a fixed distance per notch: quick notches in one
// direction go faster, and the motion stops dead 120 ms after the last notch instead of
// coasting. It takes no mouse buttons, so clicks and drags reach the items under it. The
// inherited `smooth` switches the accelerated scrolling off (then one plain step per event).
MouseArea {
    id: root

    property Flickable flickable
    // Accepted for the callers that pass one; the bar follows the flickable by itself.
    property QC2.ScrollBar scrollbar: null
    // Pixels of one notch at the base speed.
    property real scrollDistance: 100

    // The stop timer, which a test may hold off while it sets the time through now().
    readonly property alias stopTimer: stopTimer

    // The time in ms; a test replaces it to set the gaps between notches.
    function now() {
        return Date.now()
    }

    function clampY(y) {
        const f = flickable
        return Math.max(f.originY, Math.min(f.contentHeight + f.originY - f.height, y))
    }

    anchors.fill: parent
    acceptedButtons: Qt.NoButton

    QtObject {
        id: priv

        // Every constant of the motion derives from the stop interval.
        readonly property int interval: 120
        // contentY after the previous notch; below originY: no reference position.
        property real previousY: -1
        property real distanceMult: 1
        property real lastScrollTime: 0
        property int scrollDirection: 0

        function forgetPosition() {
            previousY = root.flickable ? root.flickable.originY - 1 : -1
            distanceMult = 1
        }

        function multiplier(direction, elapsed) {
            if (direction !== scrollDirection)
                return 1
            if (elapsed < interval / 8)
                return 6
            if (elapsed < interval / 4)
                return 4
            if (elapsed < interval / 2)
                return 1.5
            return 1
        }

        function scrollSmoothly(wheel) {
            const f = root.flickable
            const t = root.now()
            const elapsed = t - lastScrollTime
            // +1: the wheel turned away from the user, towards the start of the content.
            const direction = wheel.angleDelta.y > 0 ? 1 : -1
            distanceMult = multiplier(direction, elapsed)
            const desired = distanceMult * root.scrollDistance
            const expected = Math.min(desired, desired * elapsed / interval)
            const moved = previousY >= f.originY ? Math.abs(f.contentY - previousY) : 2 * desired
            // Catch up with what the running flick fell short of.
            if (moved < expected)
                f.contentY = root.clampY(f.contentY - (expected - moved) * direction)
            previousY = f.contentY
            f.flick(0, direction * (1000 / interval) * root.scrollDistance)
            stopTimer.restart()
            lastScrollTime = t
            scrollDirection = direction
        }
    }

    Timer {
        id: stopTimer
        interval: priv.interval
        onTriggered: {
            if (root.flickable)
                root.flickable.cancelFlick()
            priv.forgetPosition()
        }
    }

    Component.onCompleted: {
        priv.lastScrollTime = now()
        priv.forgetPosition()
    }
    onFlickableChanged: priv.forgetPosition()

    onWheel: wheel => {
        wheel.accepted = true
        if (!flickable)
            return
        if (smooth)
            priv.scrollSmoothly(wheel)
        else
            flickable.contentY = clampY(flickable.contentY - wheel.angleDelta.y / 120 * scrollDistance)
    }
}
