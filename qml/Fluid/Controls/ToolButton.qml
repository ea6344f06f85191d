import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC

// An icon button of a tool bar; its `toolTip` shows while the pointer rests on it.
QC2.ToolButton {
    id: control

    // The tool tip of the module's own actions; other actions have none.
    property string toolTip: {
        const fluidAction = action as FLC.Action
        return fluidAction ? fluidAction.toolTip : ""
    }

    display: QC2.AbstractButton.IconOnly
    focusPolicy: Qt.TabFocus
    hoverEnabled: true

    contentItem: Item {
        implicitWidth: control.icon.width
        implicitHeight: control.icon.height

        Icon {
            anchors.centerIn: parent
            width: control.icon.width
            height: control.icon.height
            size: Math.min(control.icon.width, control.icon.height)
            name: control.icon.name
            source: control.icon.source
            color: control.icon.color
        }
    }

    QC2.ToolTip.visible: toolTip !== "" && hovered
    QC2.ToolTip.text: toolTip
    QC2.ToolTip.delay: 500
}
