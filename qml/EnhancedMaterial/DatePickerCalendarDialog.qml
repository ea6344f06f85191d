import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// A calendar in a dialog without a title: getDate() shows a date and "Ок" hands the picked
// date (with the shown date's time of day) to the callback. Cancelled, it calls nothing.
EM.Dialog {
    id: dialog

    property date selectedDate: new Date()
    property var dateCallback: null

    function getDate(date, callback) {
        selectedDate = date
        dateCallback = callback
        open()
    }

    header: null
    padding: 0
    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0
    Material.background: Material.primary

    // Takes the dialog's locale, as controls inside a popup do.
    FLC.DatePicker {
        objectName: "calendar"
        orientation: Qt.Vertical
        selectedDate: dialog.selectedDate
        weekNumbersVisible: false

        function accept() {
            dialog.selectedDate = selectedDate
            if (dialog.dateCallback)
                dialog.dateCallback(selectedDate)
        }
    }
}
