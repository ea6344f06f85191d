import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material

// Picks a colour of the Material palette in two steps: one of 19 base colours, then one of
// its 14 shades. Both grids lie on top of each other; the state shows one of them.
FocusScope {
    id: picker

    // A Material colour and shade; -1: none marked.
    property int selectedColor: Material.Red
    property int selectedShade: Material.Shade500
    readonly property color shadedColor: Material.color(selectedColor, selectedShade)
    readonly property var colors: [
        Material.Red, Material.Pink, Material.Purple, Material.DeepPurple, Material.Indigo, Material.Blue,
        Material.LightBlue, Material.Cyan, Material.Teal, Material.Green, Material.LightGreen, Material.Lime,
        Material.Yellow, Material.Amber, Material.Orange, Material.DeepOrange, Material.Brown, Material.Grey,
        Material.BlueGrey
    ]
    readonly property var shades: [
        Material.Shade50, Material.Shade100, Material.Shade200, Material.Shade300, Material.Shade400,
        Material.Shade500, Material.Shade600, Material.Shade700, Material.Shade800, Material.Shade900,
        Material.ShadeA100, Material.ShadeA200, Material.ShadeA400, Material.ShadeA700
    ]
    readonly property int columns: Math.max(1, Math.floor(width / 48))
    readonly property alias colorGrid: colorGrid
    readonly property alias shadeGrid: shadeGrid

    signal colorSelected(color color)

    implicitWidth: state === "color" ? colorGrid.implicitWidth : shadeGrid.implicitWidth
    implicitHeight: state === "color" ? colorGrid.implicitHeight : shadeGrid.implicitHeight
    height: implicitHeight
    state: "color"

    // One round swatch; checked while it is the chosen one.
    component Swatch: QC2.ToolButton {
        id: swatch
        property color discColor
        property bool chosen: false
        width: 48
        height: 48
        checkable: true
        checked: chosen
        focusPolicy: Qt.TabFocus

        // A click toggles the button; the choice, not the click, marks it.
        onToggled: checked = Qt.binding(() => swatch.chosen)

        Rectangle {
            anchors.centerIn: parent
            z: -1
            width: 38
            height: 38
            radius: 19
            antialiasing: true
            color: swatch.discColor
            scale: swatch.checked ? 0.8 : 1

            Behavior on scale { NumberAnimation { duration: 200 } }
            Behavior on color { ColorAnimation { duration: 200 } }
        }
    }

    Grid {
        id: colorGrid
        objectName: "colorGrid"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        columns: picker.columns

        Repeater {
            model: picker.colors

            Swatch {
                required property int modelData
                objectName: "color" + modelData
                discColor: Material.color(modelData, Material.Shade500)
                chosen: picker.selectedColor === modelData
                onClicked: {
                    picker.selectedColor = modelData
                    picker.state = "shade"
                }
            }
        }
    }

    Grid {
        id: shadeGrid
        objectName: "shadeGrid"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        columns: picker.columns

        Repeater {
            model: picker.shades

            Swatch {
                required property int modelData
                objectName: "shade" + modelData
                discColor: Material.color(picker.selectedColor, modelData)
                chosen: picker.selectedShade === modelData
                onClicked: {
                    picker.selectedShade = modelData
                    picker.colorSelected(picker.shadedColor)
                }
            }
        }
    }

    states: [
        State {
            name: "color"
            PropertyChanges { target: colorGrid; visible: true; opacity: 1; z: 2 }
            PropertyChanges { target: shadeGrid; visible: false; opacity: 0; z: 1 }
        },
        State {
            name: "shade"
            PropertyChanges { target: colorGrid; visible: false; opacity: 0; z: 1 }
            PropertyChanges { target: shadeGrid; visible: true; opacity: 1; z: 2 }
        }
    ]

    transitions: [
        Transition {
            from: "color"
            to: "shade"
            SequentialAnimation {
                PropertyAction { target: shadeGrid; property: "visible"; value: true }
                NumberAnimation { targets: [colorGrid, shadeGrid]; property: "opacity"; duration: 200 }
                PropertyAction { target: colorGrid; property: "visible"; value: false }
            }
        },
        Transition {
            from: "shade"
            to: "color"
            SequentialAnimation {
                PropertyAction { target: colorGrid; property: "visible"; value: true }
                NumberAnimation { targets: [colorGrid, shadeGrid]; property: "opacity"; duration: 200 }
                PropertyAction { target: shadeGrid; property: "visible"; value: false }
            }
        }
    ]
}
