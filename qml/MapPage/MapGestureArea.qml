import QtQuick
import QtPositioning
import MapLayer 1.0

// Drag, flick, wheel and pinch over a map, laid over it. They set the map's centre and zoom
// directly: the map's own pan also panned vertically on horizontal drags and was very slow
// upwards. Every release is handed on, with the pointer's travel since the press, for the map's
// owner to tell clicks from drags.
PinchArea {
    id: gestures
    objectName: "pinchArea"

    // The map moved; it keeps the pinch's starting point in its `startCentroid`.
    required property Map map
    property alias acceptedButtons: mouseArea.acceptedButtons
    // A pinch is in progress.
    property bool active: false
    // While the pointer, the wheel or a pinch drives the map, its moves take effect at once.
    readonly property bool inputActive: mouseArea.active || gestures.active
    readonly property alias flickRunning: panFlickAnimation.running

    signal released(int button, real x, real y, bool wasHeld, real absDrag)

    // Ends the map's glides, so that input moves the map from where it is.
    function stopGlides() {
        panFlickAnimation.stop()
        map.center = map.center
        map.zoomLevel = map.zoomLevel
    }

    anchors.fill: parent

    onPinchStarted: event => {
        event.accepted = true
        gestures.active = true
        gestures.stopGlides()
        map.startCentroid = map.toCoordinate(event.startCenter, false)
    }
    onPinchUpdated: event => {
        map.zoomLevel += event.scale - event.previousScale
        map.alignCoordinateToPoint(map.startCentroid, event.center)
    }
    onPinchFinished: gestures.active = false

    CoordinateAnimation {
        id: panFlickAnimation
        objectName: "panFlickAnimation"
        target: gestures.map
        property: "center"
        duration: 200
        easing.type: Easing.OutCubic
    }

    MouseArea {
        id: mouseArea
        objectName: "mouseArea"

        property bool wheelActive: false
        readonly property bool active: pressed || wheelActive
        // Pointer movement during the last sampling period.
        property point speed: Qt.point(0, 0)
        property point timedPrevPos: Qt.point(0, 0)
        property real prevX: 0
        property real prevY: 0
        // Path length of the drag since the press.
        property real absDrag: 0

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton

        onPressed: mouse => {
            console.debug("Pressed")
            mouse.accepted = true
            panFlickAnimation.stop()
            speed = Qt.point(0, 0)
            timedPrevPos = Qt.point(mouse.x, mouse.y)
            prevX = mouse.x
            prevY = mouse.y
            absDrag = 0
        }
        onPositionChanged: mouse => {
            const dx = mouse.x - prevX
            const dy = mouse.y - prevY
            // Not clipped: a move longer than half the view in one event still follows.
            const center = map.toCoordinate(Qt.point(map.width / 2 - dx, map.height / 2 - dy), false)
            if (center.isValid)
                map.center = center
            absDrag += Math.abs(dx) + Math.abs(dy)
            prevX = mouse.x
            prevY = mouse.y
        }
        onReleased: mouse => {
            console.debug("Released")
            // The map glides on by three times the last sampled movement; a target outside
            // the view has no coordinate, and then the map stays.
            if (speed.x !== 0 || speed.y !== 0) {
                const target = map.toCoordinate(Qt.point(map.width / 2 - 3 * speed.x,
                                                         map.height / 2 - 3 * speed.y))
                if (target.isValid) {
                    panFlickAnimation.from = map.center
                    panFlickAnimation.to = target
                    panFlickAnimation.start()
                }
            }
            gestures.released(mouse.button, mouse.x, mouse.y, mouse.wasHeld, absDrag)
        }
        // The press-and-hold timer runs only while the signal has a handler; without it
        // a held press would never count as held.
        onPressAndHold: {}
        onWheel: wheel => {
            if (wheel.angleDelta.y === 0)
                return
            wheelActive = true
            gestures.stopGlides()
            const point = Qt.point(wheel.x, wheel.y)
            const coordinate = map.toCoordinate(point)
            map.zoomLevel += wheel.angleDelta.y / 600
            map.alignCoordinateToPoint(coordinate, point)
            wheelActive = false
        }

        Timer {
            id: speedTimer
            objectName: "speedTimer"
            interval: Math.floor(1000 / 60)
            repeat: true
            running: mouseArea.pressed
            onTriggered: {
                const position = Qt.point(mouseArea.mouseX, mouseArea.mouseY)
                mouseArea.speed = Qt.point(position.x - mouseArea.timedPrevPos.x,
                                           position.y - mouseArea.timedPrevPos.y)
                mouseArea.timedPrevPos = position
            }
        }
    }
}
