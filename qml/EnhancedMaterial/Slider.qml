import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// A number edited two ways: a slider and a spin box side by side under an optional caption.
// Dragging the slider writes the spin box's value; typing in the spin box moves the slider.
FocusScope {
    id: root

    property alias label: caption.text
    property alias color: caption.color
    property alias value: spinbox.value
    property alias decimals: spinbox.decimals
    property alias from: spinbox.minimumValue
    property alias to: spinbox.maximumValue
    property alias step: slider.stepSize
    readonly property alias slider: slider
    readonly property alias spinbox: spinbox

    width: 200
    height: implicitHeight
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width

        FLC.CaptionLabel {
            id: caption
            objectName: "sliderCaption"
            level: 2
            width: parent.width
            leftPadding: 16
            color: root.Material.secondaryTextColor
            visible: text !== ""
        }

        RowLayout {
            width: parent.width
            spacing: 16

            QC2.Slider {
                id: slider
                objectName: "slider"
                from: spinbox.minimumValue
                to: spinbox.maximumValue
                value: spinbox.value
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft

                onValueChanged: spinbox.value = value
            }

            EM.Spinbox {
                id: spinbox
                objectName: "spinbox"
                focus: true
                containerStyle: EM.ContainerStyle.Outlined
                Layout.alignment: Qt.AlignVCenter | Qt.AlignLeft
            }
        }
    }
}
