import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import MassControlHelper 1.0
import Dravin as Main

// The "Управление" tab: the mode and line states the ticked stations have in common, edited in
// MassControlHelper and written to the stations when the page saves. Until the selection
// reports any line, a placeholder asks for stations to be ticked.
Column {
    id: view

    readonly property bool hasLines: MassControlHelper.status.length > 0

    Main.StationManualControl {
        objectName: "massControl"
        visible: view.hasLines
        dimmingEnabled: MassControlHelper.dimmingEnabled
        status: MassControlHelper.status
        mode: MassControlHelper.mode
        statusModified: MassControlHelper.statusModified
        modeModified: MassControlHelper.modeModified
        noneModeString: qsTr("У выбранных шкафов разные режимы")

        onLineStateChanged: (index, state) => {
            const lines = MassControlHelper.status.slice()
            lines[index] = state
            MassControlHelper.setStatus(lines)
        }
        onAutoModeChanged: mode => MassControlHelper.setMode(mode)
    }

    Item {
        objectName: "noStationsPlaceholder"
        width: view.width
        height: placeholderColumn.implicitHeight + 64
        visible: !view.hasLines

        Column {
            id: placeholderColumn
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 480)
            spacing: 8

            FLC.Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "action/power_settings_new"
                size: 96
                color: Material.iconColor
            }
            FLC.TitleLabel {
                width: parent.width
                text: qsTr("Не выбраны шкафы управления")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Material.secondaryTextColor
            }
            FLC.SubheadingLabel {
                width: parent.width
                text: qsTr("Для установки режимов линий, выберите нужные шкафы из списка")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Material.secondaryTextColor
            }
        }
    }
}
