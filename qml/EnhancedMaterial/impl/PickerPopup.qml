import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import Fluid.Core 1.0 as FLCore

// The pop-up the pickers open beside the item that asks: six 48 px cells wide, rounded, modal
// without dimming the window, centred until placeBeside() puts it next to an item.
QC2.Popup {
    id: popup

    // Puts the top left corner at the point (offsetX, offsetY) of `item` (0 when left out),
    // pushed back inside the window where it would stick out on the right or at the bottom;
    // without an item, centres the pop-up.
    function placeBeside(item, offsetX, offsetY) {
        if (item) {
            const point = item.mapToItem(parent, offsetX || 0, offsetY || 0)
            x = point.x + width > parent.width ? parent.width - width : point.x
            y = point.y + height > parent.height ? parent.height - height : point.y
        } else {
            x = Math.floor((parent.width - width) / 2)
            y = Math.floor((parent.height - height) / 2)
        }
    }

    parent: QC2.Overlay.overlay
    implicitWidth: 48 * 6 + leftPadding + rightPadding
    width: parent ? Math.min(implicitWidth, parent.width - 2 * FLCore.Device.gridUnit) : implicitWidth
    height: parent ? Math.min(implicitHeight, parent.height - FLCore.Device.gridUnit) : implicitHeight
    x: parent ? Math.floor((parent.width - width) / 2) : 0
    y: parent ? Math.floor((parent.height - height) / 2) : 0
    modal: true
    dim: false
    // Takes the keys, so Escape closes it.
    focus: true

    background: Rectangle {
        radius: 28
        color: popup.Material.dialogColor
        layer.enabled: true
        layer.effect: MaterialImpl.ElevationEffect { elevation: popup.Material.elevation }
    }
}
