import QtQuick

// Pinch zoom, pinch pan and wheel zoom of a flickable's content: the content is resized
// about the pinch centre or the mouse, within the minimum and maximum sizes, and the view
// is kept inside the content.
PinchArea {
    id: root

    property Flickable flickable
    property real minimumWidth: 100
    property real minimumHeight: 100
    property real maximumWidth: Infinity
    property real maximumHeight: Infinity
    // Relative zoom of one wheel event.
    property real mouseZoomStep: 0.1

    // Scales the content by `scale` about `center` (content coordinates).
    function zoom(center, scale) {
        const f = flickable
        const w = clamp(Math.round(scale * f.contentWidth), minimumWidth, maximumWidth)
        const h = clamp(Math.round(scale * f.contentHeight), minimumHeight, maximumHeight)
        f.resizeContent(w, h, center)
        f.contentX = clamp(f.contentX, 0, Math.max(0, f.contentWidth - f.width))
        f.contentY = clamp(f.contentY, 0, Math.max(0, f.contentHeight - f.height))
        return true
    }

    // Moves the content by the distance the pinch centre moved, then lets it coast.
    function pan(center, previousCenter) {
        const f = flickable
        f.contentX = clamp(f.contentX + previousCenter.x - center.x, 0, Math.max(0, f.contentWidth - f.width))
        f.contentY = clamp(f.contentY + previousCenter.y - center.y, 0, Math.max(0, f.contentHeight - f.height))
        f.flick(center.x - previousCenter.x, center.y - previousCenter.y)
        return true
    }

    function clamp(value, low, high) {
        return Math.max(low, Math.min(high, value))
    }

    onPinchUpdated: pinch => {
        if (!flickable)
            return
        const center = mapToItem(flickable, pinch.center.x, pinch.center.y)
        zoom(Qt.point(center.x + flickable.contentX, center.y + flickable.contentY), pinch.scale / pinch.previousScale)
        pan(pinch.center, pinch.previousCenter)
    }

    // The wheel is taken over the content only, so the flickable's edges keep theirs.
    Component {
        id: wheelAreaComponent
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            enabled: root.enabled
            onWheel: wheel => {
                wheel.accepted = root.zoom(Qt.point(wheel.x, wheel.y),
                                           wheel.angleDelta.y > 0 ? 1 + root.mouseZoomStep : 1 - root.mouseZoomStep)
            }
        }
    }

    QtObject {
        id: priv
        property Item wheelArea: null

        function attach() {
            const target = root.flickable ? root.flickable.contentItem : null
            if (wheelArea && wheelArea.parent === target)
                return
            if (wheelArea)
                wheelArea.destroy()
            wheelArea = target ? wheelAreaComponent.createObject(target) : null
        }
    }

    onFlickableChanged: priv.attach()
    Component.onCompleted: priv.attach()
}
