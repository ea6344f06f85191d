import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Dialogs
import QtCore
import StationsListModel 1.0
import EnhancedMaterial 1.0 as EM

// Exports the statistics of `phones`: the meter readings on a day, the consumption over a
// period or the average power over it, as a CSV or XLSX file chosen in the save-file dialog.
// A wait dialog stands while the export runs; a snackbar tells its outcome. Every opening
// starts from the defaults; the content stays loaded from "Экспортировать" until the export
// has ended or the file was not chosen, and only a loaded content hears the exports' signals.
EM.Dialog {
    id: dialog

    // Stations to export.
    property var phones: []
    // The dates the fields start from.
    property date from: new Date()
    property date to: new Date()

    title: qsTr("Экспорт статистики")
    positiveButtonText: qsTr("Экспортировать")
    implicitWidth: 480

    Column {
        id: content

        readonly property int kind: kindField.selectedIndex
        readonly property int format: formatField.selectedIndex
        readonly property bool hourly: periodField.selectedIndex === 0
        readonly property date firstDate: firstField.selectedDate
        readonly property date secondDate: secondField.selectedDate
        readonly property string extension: format === 0 ? ".csv" : ".xlsx"
        // The file name offered, stamped when a field it holds changes.
        readonly property string suggestedName: baseName() + "_" + Qt.formatDateTime(new Date(), "yyyyMMddHHmmss") + extension
        readonly property alias fileDialog: fileDialog
        readonly property alias waitDialog: waitDialog

        function baseName() {
            const first = Qt.formatDate(firstDate, "yyyy-MM-dd")
            if (kind === 0)
                return qsTr("Показания счетчиков на %1").arg(first)
            const second = Qt.formatDate(secondDate, "yyyy-MM-dd")
            if (kind === 1)
                return qsTr("Энергопотребление от %1 до %2").arg(first).arg(second)
            return qsTr("Средняя мощность за период %1 - %2 с интервалом %3ч").arg(first).arg(second).arg(hourly ? 1 : 24)
        }

        function aboutToShow() {
            dialog.unloadOnClose = true
        }

        // The content outlives the dialog's closing until the file is chosen and exported.
        function accept() {
            dialog.unloadOnClose = false
            fileDialog.selectedFile = fileDialog.currentFolder + "/" + suggestedName
            fileDialog.open()
        }

        function startExport(file) {
            const phones = dialog.phones ? Array.from(dialog.phones) : []
            if (kind === 0)
                StationsListModel.exportStatisticsForDate(file, phones, format, firstDate)
            else if (kind === 1)
                StationsListModel.exportConsumption(file, phones, format, firstDate, secondDate, byPhasesBox.checked)
            else
                StationsListModel.exportAveragePower(file, phones, format, firstDate, secondDate, byPhasesBox.checked,
                                                     hourly ? 3600 : 86400)
        }

        function unload() {
            dialog.loader.active = false
        }

        spacing: 16
        topPadding: 16

        EM.MenuField {
            id: kindField
            objectName: "kindField"
            width: content.width
            label: qsTr("Экспортировать")
            containerStyle: EM.ContainerStyle.Outlined
            model: [qsTr("Показания счетчика на число"), qsTr("Энергопотребление за период"),
                    qsTr("Средняя мощность за период")]
            selectedIndex: 0
        }

        EM.MenuField {
            id: periodField
            objectName: "periodField"
            visible: content.kind === 2
            width: content.width
            label: qsTr("Период")
            containerStyle: EM.ContainerStyle.Outlined
            model: [qsTr("1 час"), qsTr("1 день")]
            selectedIndex: 0
        }

        EM.DatePicker {
            id: firstField
            objectName: "firstDateField"
            width: content.width
            label: content.kind === 0 ? qsTr("Число") : qsTr("От")
            containerStyle: EM.ContainerStyle.Outlined
            locale: Qt.locale("ru_RU")
            selectedDate: dialog.from
        }

        EM.DatePicker {
            id: secondField
            objectName: "secondDateField"
            visible: content.kind !== 0
            width: content.width
            label: qsTr("До")
            containerStyle: EM.ContainerStyle.Outlined
            locale: Qt.locale("ru_RU")
            selectedDate: dialog.to
        }

        EM.CheckBox {
            id: byPhasesBox
            objectName: "byPhasesBox"
            width: content.width
            text: qsTr("Экспортировать значения по фазам")
            checked: true
        }

        EM.MenuField {
            id: formatField
            objectName: "formatField"
            width: content.width
            label: qsTr("Формат файла")
            containerStyle: EM.ContainerStyle.Outlined
            model: [qsTr(".csv таблица"), qsTr(".xlsx таблица")]
            selectedIndex: 1
        }

        FileDialog {
            id: fileDialog
            objectName: "exportFileDialog"
            fileMode: FileDialog.SaveFile
            // Qt Quick's own dialog names its accept button "Открыть" in every mode.
            acceptLabel: qsTr("Сохранить")
            nameFilters: content.format === 0 ? [qsTr("Таблица CSV (*.csv)")] : [qsTr("Таблица Excel (*.xlsx)")]
            defaultSuffix: content.extension
            currentFolder: StandardPaths.writableLocation(StandardPaths.DownloadLocation)

            onAccepted: content.startExport(selectedFile)
            onRejected: content.unload()
        }

        EM.Dialog {
            id: waitDialog
            objectName: "exportWaitDialog"
            title: qsTr("Экспортирование статистики")
            implicitWidth: 400
            footer: null
            closePolicy: QC2.Popup.NoAutoClose

            Column {
                QC2.BusyIndicator {
                    objectName: "exportBusyIndicator"
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: true
                }
                Item {
                    width: 1
                    height: 24
                }
            }
        }

        Connections {
            target: StationsListModel

            function onExportStarted() {
                waitDialog.open()
            }

            function onExportEnded(ok) {
                waitDialog.close()
                snackbar.open(ok ? qsTr("Статистика экспортирована") : qsTr("Не удалось экспортировать статистику"))
                // The content goes with this call: leave it first.
                Qt.callLater(content.unload)
            }
        }
    }
}
