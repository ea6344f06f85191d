import QtQuick
import Fluid.Controls 1.1 as FLC

// A text field for search terms: a search icon at the left and a clear button at the right
// while there is text. Enter and the clear button take the focus away.
TextField {
    id: root

    property alias clearButton: clearButton

    signal clearButtonClicked()

    label: qsTr("Поиск")
    leftPadding: 12 + 24 + 16
    rightPadding: clearButton.enabled ? 12 + 24 + 16 : 16

    onAccepted: root.focus = false

    FLC.Icon {
        objectName: "searchIcon"
        x: root.background.x + 12
        anchors.verticalCenter: root.background.verticalCenter
        name: "action/search"
        size: 24
    }

    Item {
        anchors.right: root.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: root.background.verticalCenter
        width: 24
        height: 24

        FLC.ToolButton {
            id: clearButton
            objectName: "clearButton"
            anchors.centerIn: parent
            icon.name: "navigation/cancel"
            opacity: root.textInput.text !== "" ? 1 : 0
            enabled: opacity > 0

            Behavior on opacity { NumberAnimation { duration: 200 } }

            onClicked: {
                root.text = ""
                root.focus = false
                root.clearButtonClicked()
            }
        }
    }
}
