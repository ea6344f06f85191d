import QtQuick
import QtQuick.Controls as QC2
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// A time of day typed as "HH:mm:ss" (the colons come by themselves) or picked on the clock
// dialog. Editing changes only the time of `selectedTime`: its date stays.
EM.TextField {
    id: root

    property date selectedTime: new Date()
    // Up to three groups of one or two digits (hours, minutes, seconds) between any
    // non-digits.
    readonly property var formatRegex: /(?:(\d{1,2}))?(?:\D*?(\d{1,2}))?(?:\D*?(\d{1,2}))?/
    readonly property string timeFormat: "HH:mm:ss"
    readonly property alias dialogButton: dialogButton

    // Reads the text into `selectedTime`: missing parts are 0, minutes and seconds past 59
    // carry over, and the date stays (hour 24 and later wrap within the same day).
    function updateSelectedTime() {
        const match = formatRegex.exec(text)
        const hours = match[1] !== undefined ? parseInt(match[1], 10) : 0
        const minutes = match[2] !== undefined ? parseInt(match[2], 10) : 0
        const seconds = match[3] !== undefined ? parseInt(match[3], 10) : 0
        const time = new Date(selectedTime.getTime())
        const year = time.getFullYear()
        const month = time.getMonth()
        const day = time.getDate()
        time.setHours(hours, minutes, seconds)
        time.setFullYear(year, month, day)
        selectedTime = time
    }

    function formatTime() {
        updateSelectedTime()
        text = Qt.formatTime(selectedTime, timeFormat)
    }

    text: ""
    validator: RegularExpressionValidator {
        regularExpression: /(?:[0-9]{0,2})?(?:\:?[0-9]{0,2})?(?:\:?[0-9]{0,2})?/
    }
    rightPadding: 12 + 24 + 16
    inputMethodHints: Qt.ImhTime

    Component.onCompleted: text = Qt.formatTime(selectedTime, timeFormat)

    onSelectedTimeChanged: {
        if (!activeFocus)
            text = Qt.formatTime(selectedTime, timeFormat)
    }

    Connections {
        target: root.textInput

        // Two digits followed by a third get a colon between them.
        function onTextEdited() {
            root.textInput.text = root.textInput.text.replace(/(\d{2})(\d)/, "$1:$2")
        }
        function onTextChanged() { root.updateSelectedTime() }
        function onEditingFinished() { root.formatTime() }
    }

    Item {
        anchors.right: root.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: root.background.verticalCenter
        width: 24
        height: 24

        FLC.ToolButton {
            id: dialogButton
            objectName: "timeDialogButton"
            anchors.centerIn: parent
            icon.name: "action/alarm"
            enabled: !root.readOnly

            onClicked: {
                root.formatTime()
                EM.GlobalDialogs.getTimeDialog(QC2.Overlay.overlay, root.selectedTime, time => {
                    root.selectedTime = time
                    root.text = Qt.formatTime(time, root.timeFormat)
                })
            }
        }
    }
}
