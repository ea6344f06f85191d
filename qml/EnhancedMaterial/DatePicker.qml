import QtQuick
import QtQuick.Controls as QC2
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// A date typed as "yyyy-MM-dd" (the dashes come by themselves) or picked in the calendar
// dialog. Editing changes only the date of `selectedDate`: its time of day stays.
EM.TextField {
    id: root

    property date selectedDate: new Date()
    // The calendar dialog's locale.
    property var locale: Qt.locale()
    readonly property string dateFormat: "yyyy-MM-dd"
    // An optional four-digit year, then up to two groups of one or two digits (month, day),
    // each after any non-digits.
    readonly property var formatRegex: /(?:(\d{4}))?(?:\D*?(\d{1,2}))?(?:\D*?(\d{1,2}))?/
    readonly property alias dialogButton: dialogButton

    // Reads the text into `selectedDate`: what is missing counts from 1 January 2000, a day of
    // 0 is the 1st, and a day or month past its end carries over into the next. A month of 0
    // leaves the value as it is.
    function updateSelectedDate() {
        const match = formatRegex.exec(text)
        let year = 2000
        let month = 0
        let day = 0
        if (match[1] !== undefined)
            year = parseInt(match[1], 10)
        if (match[2] !== undefined)
            month = parseInt(match[2], 10) - 1
        if (match[3] !== undefined)
            day = parseInt(match[3], 10)
        if (month < 0 || day < 0)
            return
        const date = new Date(selectedDate.getTime())
        date.setFullYear(year, month, Math.max(day, 1))
        selectedDate = date
    }

    function formatDate() {
        updateSelectedDate()
        const formatted = Qt.formatDate(selectedDate, dateFormat)
        if (text !== formatted)
            text = formatted
    }

    validator: RegularExpressionValidator {
        regularExpression: /(?:[0-9]{0,4})?(?:\-?[0-9]{0,2})?(?:\-?[0-9]{0,2})?/
    }
    rightPadding: 12 + 24 + 16

    Component.onCompleted: text = Qt.formatDate(selectedDate, dateFormat)

    onSelectedDateChanged: {
        if (activeFocus)
            return
        const formatted = Qt.formatDate(selectedDate, dateFormat)
        if (text !== formatted)
            text = formatted
    }

    Connections {
        target: root.textInput

        // Digits typed in a row get their dashes: after the year and after the month.
        function onTextEdited() {
            const typed = root.textInput.text
            const fixed = typed.replace(/^(\d{4})(\d)/, "$1-$2").replace(/(-\d{2})(\d)/, "$1-$2")
            if (fixed !== typed)
                root.textInput.text = fixed
        }
        function onTextChanged() { root.updateSelectedDate() }
        function onEditingFinished() { root.formatDate() }
    }

    Item {
        anchors.right: root.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: root.background.verticalCenter
        width: 24
        height: 24

        FLC.ToolButton {
            id: dialogButton
            objectName: "dateDialogButton"
            anchors.centerIn: parent
            icon.name: "action/event"
            enabled: !root.readOnly

            onClicked: {
                root.formatDate()
                EM.GlobalDialogs.getDateDialog(QC2.Overlay.overlay, root.selectedDate, date => {
                    root.selectedDate = date
                    root.text = Qt.formatDate(date, root.dateFormat)
                }, root.locale)
            }
        }
    }
}
