import QtQuick
import QtTest
import PageTest
import StationsListModel 1.0
import "qrc:/" as Main

// The statistics export dialog over the fake stations list: the fields of each kind, the file
// name it offers, the export it starts, the wait dialog and the outcome it tells.
PageTestCase {
    name: "StatisticsExportDialog"

    Component {
        id: dialogComponent

        Main.StatisticsExportDialog {
        }
    }

    function makeDialog(properties) {
        return createPage(dialogComponent, Object.assign({ "phones": ["+79000000001", "+79000000002"],
                                                           "from": new Date(2024, 2, 1, 15, 30),
                                                           "to": new Date(2024, 2, 31, 9, 5) },
                                                         properties === undefined ? {} : properties))
    }

    function openDialog(dialog) {
        dialog.open()
        tryCompare(dialog, "opened", true, 10000)
        return dialog.item
    }

    function field(dialog, name) {
        return find(dialog.contentItem, name)
    }

    // "Экспортировать", then the file chosen as offered.
    function exportAs(dialog) {
        const content = dialog.item
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false, 10000)
        verify(content.fileDialog.visible)
        content.fileDialog.accept()
    }

    function test_fields_data() {
        return [
            { tag: "readings", kind: 0, first: "Число", second: false, period: false },
            { tag: "consumption", kind: 1, first: "От", second: true, period: false },
            { tag: "power", kind: 2, first: "От", second: true, period: true }
        ]
    }

    function test_fields(data) {
        const dialog = makeDialog()
        openDialog(dialog)
        field(dialog, "kindField").selectedIndex = data.kind
        compare(field(dialog, "firstDateField").label, data.first)
        compare(field(dialog, "secondDateField").visible, data.second)
        compare(field(dialog, "periodField").visible, data.period)
        verify(field(dialog, "byPhasesBox").visible)
        verify(field(dialog, "formatField").visible)
    }

    // The name offered follows the kind, the dates, the period and the format; the format also
    // sets the save dialog's filter and suffix.
    function test_suggested_name_data() {
        return [
            { tag: "readings xlsx", kind: 0, period: 0, format: 1,
              from: new Date(2023, 10, 5), to: new Date(2023, 10, 20),
              name: /^Показания счетчиков на 2023-11-05_\d{14}\.xlsx$/, filter: "Таблица Excel (*.xlsx)", suffix: ".xlsx" },
            { tag: "consumption csv", kind: 1, period: 0, format: 0,
              from: new Date(2023, 10, 5), to: new Date(2023, 10, 20),
              name: /^Энергопотребление от 2023-11-05 до 2023-11-20_\d{14}\.csv$/, filter: "Таблица CSV (*.csv)", suffix: ".csv" },
            { tag: "daily power xlsx", kind: 2, period: 1, format: 1,
              from: new Date(2024, 2, 1), to: new Date(2024, 2, 31),
              name: /^Средняя мощность за период 2024-03-01 - 2024-03-31 с интервалом 24ч_\d{14}\.xlsx$/,
              filter: "Таблица Excel (*.xlsx)", suffix: ".xlsx" },
            { tag: "hourly power csv", kind: 2, period: 0, format: 0,
              from: new Date(2024, 2, 1), to: new Date(2024, 2, 31),
              name: /^Средняя мощность за период 2024-03-01 - 2024-03-31 с интервалом 1ч_\d{14}\.csv$/,
              filter: "Таблица CSV (*.csv)", suffix: ".csv" }
        ]
    }

    function test_suggested_name(data) {
        const dialog = makeDialog({ "from": data.from, "to": data.to })
        const content = openDialog(dialog)
        field(dialog, "kindField").selectedIndex = data.kind
        field(dialog, "periodField").selectedIndex = data.period
        field(dialog, "formatField").selectedIndex = data.format
        verify(data.name.test(content.suggestedName), content.suggestedName)
        compare(content.fileDialog.nameFilters, [data.filter])
        compare(content.fileDialog.defaultSuffix, data.suffix.substring(1))
    }

    // A date typed in a field is in the name at once.
    function test_name_follows_dates() {
        const dialog = makeDialog()
        const content = openDialog(dialog)
        field(dialog, "kindField").selectedIndex = 1
        field(dialog, "secondDateField").selectedDate = new Date(2024, 3, 2)
        verify(/^Энергопотребление от 2024-03-01 до 2024-04-02_\d{14}\.xlsx$/.test(content.suggestedName),
               content.suggestedName)
    }

    function test_export_call_data() {
        return [
            { tag: "readings", kind: 0, period: 0, byPhases: true, format: 1, call: "exportStatisticsForDate" },
            { tag: "consumption by phases", kind: 1, period: 0, byPhases: true, format: 0, call: "exportConsumption" },
            { tag: "consumption total", kind: 1, period: 0, byPhases: false, format: 1, call: "exportConsumption" },
            { tag: "hourly power", kind: 2, period: 0, byPhases: true, format: 1, call: "exportAveragePower", seconds: 3600 },
            { tag: "daily power", kind: 2, period: 1, byPhases: false, format: 0, call: "exportAveragePower", seconds: 86400 }
        ]
    }

    function test_export_call(data) {
        const dialog = makeDialog()
        const content = openDialog(dialog)
        field(dialog, "kindField").selectedIndex = data.kind
        field(dialog, "periodField").selectedIndex = data.period
        field(dialog, "byPhasesBox").checked = data.byPhases
        field(dialog, "formatField").selectedIndex = data.format
        const name = content.suggestedName
        exportAs(dialog)

        const log = StationsListModel.log
        compare(log.count(), 1)
        const args = log.args(data.call)
        compare(decodeURIComponent(String(args[0])).split("/").pop(), name)
        compare(args[1], ["+79000000001", "+79000000002"])
        compare(args[2], data.format)
        compare(args[3].getTime(), new Date(2024, 2, 1, 15, 30).getTime())
        if (data.kind > 0) {
            compare(args[4].getTime(), new Date(2024, 2, 31, 9, 5).getTime())
            compare(args[5], data.byPhases)
        }
        if (data.kind === 2)
            compare(args[6], data.seconds)
        compare(args.length, [4, 6, 7][data.kind])
    }

    // The wait dialog stands, deaf to Escape, from the export's start to its end; then the
    // snackbar tells the outcome and the next opening starts from the defaults.
    function test_wait_and_outcome_data() {
        return [
            { tag: "exported", ok: true, text: "Статистика экспортирована" },
            { tag: "failed", ok: false, text: "Не удалось экспортировать статистику" }
        ]
    }

    function test_wait_and_outcome(data) {
        const dialog = makeDialog()
        const content = openDialog(dialog)
        field(dialog, "kindField").selectedIndex = 2
        field(dialog, "periodField").selectedIndex = 1
        field(dialog, "byPhasesBox").checked = false
        field(dialog, "formatField").selectedIndex = 0
        exportAs(dialog)
        const wait = content.waitDialog
        StationsListModel.exportStarted()
        tryCompare(wait, "opened", true, 10000)
        keyClick(Qt.Key_Escape)
        mouseClick(parent, 5, 5)
        verify(wait.visible)
        compare(snackbar.texts, [])

        StationsListModel.exportEnded(data.ok)
        tryVerify(() => wait.visible !== true, 10000)
        compare(snackbar.texts, [data.text])
        tryCompare(dialog.loader, "active", false, 10000)

        openDialog(dialog)
        compare(field(dialog, "kindField").selectedIndex, 0)
        compare(field(dialog, "periodField").selectedIndex, 0)
        verify(field(dialog, "byPhasesBox").checked)
        compare(field(dialog, "formatField").selectedIndex, 1)
    }

    // Cancelling the file: no wait dialog, no snackbar, and the content is gone, so a later
    // export of another dialog leaves this one silent.
    function test_file_cancelled() {
        const dialog = makeDialog()
        const content = openDialog(dialog)
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false, 10000)
        content.fileDialog.reject()
        tryCompare(dialog.loader, "active", false, 10000)
        compare(StationsListModel.log.count(), 0)
        StationsListModel.exportStarted()
        StationsListModel.exportEnded(true)
        compare(snackbar.texts, [])
    }

    // "Отмена" unloads the content too.
    function test_cancelled() {
        const dialog = makeDialog()
        openDialog(dialog)
        field(dialog, "kindField").selectedIndex = 1
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog.loader, "active", false, 10000)
        openDialog(dialog)
        compare(field(dialog, "kindField").selectedIndex, 0)
    }
}
