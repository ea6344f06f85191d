import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// A 24-hour clock in a dialog without a title, for a whole time or for its hours, minutes or
// seconds alone. "Ок" hands the picked time, on the date of the time shown, to the callback;
// cancelled, it calls nothing.
EM.Dialog {
    id: dialog

    property date selectedTime: new Date()
    property var selectedCallback: null
    property var selectableModes: [FLC.TimePicker.Hour, FLC.TimePicker.Minute,
                                   FLC.TimePicker.Second]

    function getTime(time, callback) {
        show(time, callback, [FLC.TimePicker.Hour, FLC.TimePicker.Minute,
                              FLC.TimePicker.Second])
    }

    function getHour(time, callback) {
        show(time, callback, [FLC.TimePicker.Hour])
    }

    function getMinute(time, callback) {
        show(time, callback, [FLC.TimePicker.Minute])
    }

    function getSecond(time, callback) {
        show(time, callback, [FLC.TimePicker.Second])
    }

    function show(time, callback, modes) {
        selectableModes = modes
        selectedCallback = callback
        selectedTime = time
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
    FLC.TimePicker {
        objectName: "clock"
        orientation: Qt.Vertical
        selectedTime: dialog.selectedTime
        selectableModes: dialog.selectableModes

        function accept() {
            if (!dialog.selectedCallback)
                return
            const time = new Date(selectedTime.getTime())
            time.setFullYear(dialog.selectedTime.getFullYear(), dialog.selectedTime.getMonth(),
                             dialog.selectedTime.getDate())
            dialog.selectedTime = time
            dialog.selectedCallback(time)
        }
    }
}
