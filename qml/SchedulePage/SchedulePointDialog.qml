import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import Dravin as Main

// The dialog of one schedule point: its kind, signed offset and a state per line. The opener
// sets the values below and opens it; "Ок" hands the point over through `pointAccepted`.
EM.Dialog {
    id: dialog

    // Row being edited; -1: a new point.
    property int row: -1
    property int kind: 0
    property int hours: 0
    property int minutes: 0
    property int seconds: 0
    property bool forward: true
    property var status: []
    property bool dimming: false
    property int relayCount: 0

    readonly property var dimmingEntries: [qsTr("Выключена"), "0%", "50%", "60%", "70%", "80%", "90%", "100%"]
    readonly property var relayEntries: [qsTr("Выключена"), qsTr("Включена")]

    signal pointAccepted(int row, int kind, int offset, var status)

    title: qsTr("Точка расписания")
    implicitWidth: 480

    Column {
        id: content
        objectName: "pointDialogContent"

        // The dialog's line list while it is open; a line enters it when the operator picks
        // a value for it.
        property var lines: Array.from(dialog.status)

        function accept() {
            const time = timeField.selectedTime
            let offset = time.getHours() * 3600000 + time.getMinutes() * 60000 + time.getSeconds() * 1000
            if (kindField.selectedIndex !== 0 && signField.selectedIndex === 1)
                offset = -offset
            dialog.pointAccepted(dialog.row, kindField.selectedIndex, offset, lines)
        }

        spacing: 16
        topPadding: 8

        EM.MenuField {
            id: kindField
            objectName: "kindField"
            width: parent.width
            containerStyle: EM.ContainerStyle.Outlined
            label: qsTr("Отсчет от")
            model: [qsTr("Полуночи"), qsTr("Заката"), qsTr("Рассвета")]
            selectedIndex: dialog.kind
        }

        Row {
            width: parent.width
            spacing: 16

            EM.MenuField {
                id: signField
                objectName: "signField"
                width: 112
                visible: kindField.selectedIndex !== 0
                containerStyle: EM.ContainerStyle.Outlined
                label: qsTr("Знак")
                model: [{ "text": "", "icon": "content/add" }, { "text": "", "icon": "content/remove" }]
                textRole: "text"
                iconNameRole: "icon"
                selectedIndex: dialog.forward ? 0 : 1

                FLC.Icon {
                    objectName: "signIcon"
                    parent: signField.displayContainer
                    anchors.verticalCenter: parent.verticalCenter
                    name: signField.selectedIndex === 1 ? "content/remove" : "content/add"
                    color: signField.Material.primaryTextColor
                }
            }

            EM.TimePicker {
                id: timeField
                objectName: "timeField"
                width: parent.width - (signField.visible ? signField.width + parent.spacing : 0)
                containerStyle: EM.ContainerStyle.Outlined
                label: kindField.selectedIndex === 0 ? qsTr("Время") : qsTr("Смещение")
                // Hours past a day roll over into the next date, leaving the remainder.
                selectedTime: new Date(2000, 0, 1, dialog.hours, dialog.minutes, dialog.seconds)
            }
        }

        Repeater {
            objectName: "lineFields"
            model: dialog.relayCount

            EM.MenuField {
                required property int index
                readonly property var value: content.lines[index]
                objectName: "lineField" + index
                width: content.width
                containerStyle: EM.ContainerStyle.Outlined
                label: qsTr("Линия %1").arg(index + 1)
                model: dialog.dimming ? dialog.dimmingEntries : dialog.relayEntries
                selectedIndex: dialog.dimming ? Main.DimmingPositions.stateToIndex(value) : (Number(value) === 0 ? 0 : 1)
                onItemSelected: picked => {
                    content.lines[index] = dialog.dimming ? Main.DimmingPositions.indexToState(picked) : picked
                }
            }
        }
    }
}
