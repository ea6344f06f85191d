import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.impl as ControlsImpl
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC

// A tab of the EnhancedMaterial TabBar, coloured from the bar's foreground: full strength
// while checked, at 70% otherwise. With `canRemove` it shows a small close button that asks
// the bar to remove it (the bar's `removePressed`).
QC2.TabButton {
    id: control

    property bool canRemove: false
    readonly property var bar: QC2.TabBar.tabBar
    readonly property int tabIndex: QC2.TabBar.index

    width: bar && bar.fixed === true && bar.count > 0 ? bar.width / bar.count : implicitWidth

    // Outside a bar the style's own colours stay (undefined resets them).
    Material.accent: bar ? bar.Material.foreground : undefined
    Material.foreground: {
        if (!bar)
            return undefined
        const color = bar.Material.foreground
        return Qt.rgba(color.r, color.g, color.b, color.a * 0.7)
    }

    contentItem: RowLayout {
        spacing: control.spacing

        ControlsImpl.IconLabel {
            objectName: "tabLabel"
            spacing: control.spacing
            mirrored: control.mirrored
            display: control.display
            icon: control.icon
            text: control.text
            font: control.font
            color: control.icon.color
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        FLC.ToolButton {
            objectName: "tabCloseButton"
            visible: control.canRemove
            focusPolicy: Qt.NoFocus
            padding: 0
            icon.name: "navigation/close"
            icon.width: 16
            icon.height: 16
            icon.color: control.icon.color
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.alignment: Qt.AlignVCenter

            onClicked: {
                if (control.bar && control.bar.removePressed)
                    control.bar.removePressed(control.tabIndex)
            }
        }
    }
}
