pragma Singleton
import QtQuick
import QtQuick.Controls as QC2
import Fluid.Controls 1.1 as FLC

// The pop-ups that exist once for the whole interface: the picker dialog for a time, an hour
// or a date (created on demand, destroyed when it closes) and the context menu whose entries
// each caller supplies.
QtObject {
    id: dialogs

    // Holds the one open picker dialog; empty while none is open.
    readonly property Loader dialogLoader: Loader {
        objectName: "globalDialogLoader"
    }

    // The one context menu. An entry is a string, or an object with `text`, `divider` (a line
    // under the entry) and `enabled`; `callback` receives the index of the chosen entry.
    readonly property QC2.Menu globalContextMenu: QC2.Menu {
        id: menu
        objectName: "globalContextMenu"

        property var menuItems: []
        property var callback: function(index) {}

        Repeater {
            model: menu.menuItems

            FLC.ListItem {
                required property var modelData
                required property int index
                readonly property var entry: modelData
                readonly property bool plain: typeof entry === "string"

                objectName: "contextMenuEntry" + index
                width: menu.availableWidth
                text: plain ? entry : (entry.text !== undefined ? entry.text : "<Text error>")
                enabled: plain || entry.enabled === undefined || entry.enabled
                showDivider: !plain && entry.divider === true

                onClicked: dialogs.choose(index)
            }
        }
    }

    function openContextMenu(parentItem, items, callback) {
        menu.menuItems = items
        menu.callback = callback
        menu.popup(parentItem)
    }

    function choose(index) {
        const callback = menu.callback
        if (callback)
            callback(index)
        menu.dismiss()
        menu.callback = null
        menu.menuItems = []
    }

    function getTimeDialog(parentItem, selectedTime, callback) {
        const dialog = loadDialog("TimePickerDialog.qml", { parent: parentItem })
        if (dialog)
            dialog.getTime(selectedTime, callback)
        return dialog
    }

    function getHourDialog(parentItem, selectedTime, callback) {
        const dialog = loadDialog("TimePickerDialog.qml", { parent: parentItem })
        if (dialog)
            dialog.getHour(selectedTime, callback)
        return dialog
    }

    function getDateDialog(parentItem, selectedDate, callback, locale) {
        const dialog = loadDialog("DatePickerCalendarDialog.qml",
                                  { parent: parentItem, locale: locale ? locale : Qt.locale() })
        if (dialog)
            dialog.getDate(selectedDate, callback)
        return dialog
    }

    // Loads a picker dialog of this module in place of any dialog still open; the loader lets
    // it go as soon as it has closed, accepted or not.
    function loadDialog(file, properties) {
        dialogLoader.setSource(Qt.resolvedUrl(file), properties)
        const dialog = dialogLoader.item
        if (!dialog) {
            console.warn("GlobalDialogs: could not load", file)
            dialogLoader.source = ""
            return null
        }
        dialog.closed.connect(function() {
            if (dialogLoader.item === dialog)
                dialogLoader.source = ""
        })
        return dialog
    }
}
