import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM

// A colour picker in a popup beside the item that asks for it. The chosen colour goes to the
// callback given to pickColor(); a popup closed without a shade calls nothing.
QC2.Popup {
    id: dialog

    // The last colour chosen in this dialog.
    property color color: "black"
    property var onSelectedCallback: function(color) {}

    // Opens the picker on the base colours, nothing marked. With an item, the popup's top left
    // corner goes to the point (offsetX, offsetY) of that item, pushed back inside the window
    // where it would stick out on the right or at the bottom; without one, it is centred.
    function pickColor(item, offsetX, offsetY, callback) {
        colorPicker.state = "color"
        colorPicker.selectedColor = -1
        colorPicker.selectedShade = -1
        onSelectedCallback = callback
        if (item) {
            const point = item.mapToItem(parent, offsetX || 0, offsetY || 0)
            x = point.x + width > parent.width ? parent.width - width : point.x
            y = point.y + height > parent.height ? parent.height - height : point.y
        } else {
            x = Math.floor((parent.width - width) / 2)
            y = Math.floor((parent.height - height) / 2)
        }
        open()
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
        color: dialog.Material.dialogColor
        layer.enabled: true
        layer.effect: MaterialImpl.ElevationEffect { elevation: dialog.Material.elevation }
    }

    contentItem: colorPicker
    // Built with the dialog, then shown as its content.
    readonly property EM.ColorPicker picker: EM.ColorPicker {
        id: colorPicker
        width: dialog.availableWidth

        onColorSelected: color => {
            dialog.color = color
            dialog.close()
            dialog.onSelectedCallback(color)
        }
    }
}
