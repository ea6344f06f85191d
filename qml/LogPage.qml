import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtCore
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import SortFilterProxyModel 0.2

// The system log of the current profile: its entries coloured by type, filtered by type and a
// search text, exported to a file or the clipboard, and cleared after a question.
NavigationPage {
    id: page
    objectName: "logPage"

    property bool searchOpen: false
    readonly property alias searchText: searchField.text
    // The filters' state as applied to the list (see applyFilters()).
    property var hiddenTypes: ["system"]
    property string appliedSearch
    property bool completed: false
    readonly property alias logModel: logProxy
    // The save dialog's format: 0 CSV, 1 text.
    property int exportFormat: 0
    property string suggestedFileName

    readonly property url downloadFolder: StandardPaths.writableLocation(StandardPaths.DownloadLocation)

    // A filter change would remove or bring back rows in thousands of separate steps, each
    // costing the proxy and the list a pass over all rows: the proxy lets go of the log
    // meanwhile and filters it afresh, once.
    function applyFilters() {
        if (!completed)
            return
        // The type bar holds one TypeBox per type.
        const boxes = Array.from(typeBar.contentItem.children)
        const hidden = boxes.filter(box => !box.checked).map(box => box.type)
        const search = searchField.text
        if (String(hidden) === String(hiddenTypes) && search === appliedSearch)
            return
        logProxy.sourceModel = null
        hiddenTypes = hidden
        appliedSearch = search
        logProxy.sourceModel = logListModel
    }

    function openSearch() {
        searchField.text = ""
        searchOpen = true
        searchField.forceActiveFocus()
    }

    function closeSearch() {
        searchOpen = false
        searchField.text = ""
    }

    function suffix(format) {
        return format === 1 ? ".txt" : ".csv"
    }

    // The name offered for an export made now.
    function prepareFileName() {
        suggestedFileName = "DravinSkelvar_log_" + Qt.formatDateTime(new Date(), "yyyy_MM_dd_HHmmss")
                            + suffix(exportFormat)
    }

    function openSaveDialog(format) {
        exportFormat = format
        prepareFileName()
        saveDialog.open()
    }

    // The chosen file, with the format's extension when the operator typed a name without one.
    function withSuffix(fileUrl) {
        const text = fileUrl.toString()
        const name = text.substring(text.lastIndexOf("/") + 1)
        return name.indexOf(".") < 0 ? text + suffix(exportFormat) : text
    }

    function saveTo(fileUrl) {
        const saved = logListModel.saveToFile(withSuffix(fileUrl), exportFormat)
        snackbar.open(saved ? qsTr("Журнал экспортирован") : qsTr("Не удалось экспортировать журнал"))
    }

    function copyToClipboard() {
        logListModel.saveToFile("", 2)
        snackbar.open(qsTr("Журнал скопирован в буфер обмена"))
    }

    function openExportMenu(button) {
        if (button && button.width !== undefined)
            exportMenu.popup(button, button.width - 16 - exportMenu.width, 16)
        else
            exportMenu.popup()
    }

    component TypeBox: EM.CheckBox {
        required property string type

        width: implicitWidth
        leftCheckbox: true
        checked: true
        onCheckedChanged: page.applyFilters()
    }
    // Hides the rows of one type.
    component HiddenType: ValueFilter {
        roleName: "type"
        inverted: true
        enabled: page.hiddenTypes.indexOf(value) >= 0
    }
    component SearchedRole: RegExpFilter {
        pattern: page.appliedSearch
        syntax: RegExpFilter.FixedString
        caseSensitivity: Qt.CaseInsensitive
    }

    title: qsTr("Журнал")
    focus: true
    appBar.elevation: 0
    appBar.implicitHeight: searchOpen ? 64 : 48
    appBar.content: titlePager
    actions: actionsAdapter.visibleActions

    Component.onCompleted: {
        prepareFileName()
        completed = true
        applyFilters()
    }

    QC2.StackView.onActivating: headerFade.restart()

    EM.ActionsVisibilityAdapter {
        id: actionsAdapter

        FLC.Action {
            objectName: "searchAction"
            icon.name: "action/search"
            text: qsTr("Поиск")
            visible: !page.searchOpen
            onTriggered: page.openSearch()
        }
        FLC.Action {
            objectName: "cancelSearchAction"
            icon.name: "content/clear"
            text: qsTr("Отменить поиск")
            visible: page.searchOpen
            onTriggered: page.closeSearch()
        }
        FLC.Action {
            objectName: "clearLogAction"
            icon.name: "action/delete"
            text: qsTr("Очистить журнал")
            onTriggered: clearDialog.open()
        }
        FLC.Action {
            objectName: "exportAction"
            icon.name: "content/save"
            text: qsTr("Экспорт")
            // Qt 6.4's qmllint checks this handler against triggered() without its source parameter.
            onTriggered: source => page.openExportMenu(source) // qmllint disable signal
        }
    }

    // The app bar's content: the title, or the search field while searching.
    QC2.SwipeView {
        id: titlePager
        objectName: "titlePager"
        interactive: false
        clip: true
        currentIndex: page.searchOpen ? 1 : 0

        Item {
            FLC.TitleLabel {
                objectName: "logTitle"
                anchors.verticalCenter: parent.verticalCenter
                level: 2
                width: parent.width
                text: page.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }

        Item {
            EM.SearchField {
                id: searchField
                objectName: "logSearchField"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.rightMargin: 8
                y: Math.round(parent.height / 2 - verticalTextCenter)
                label: ""
                containerStyle: EM.ContainerStyle.Outlined
                clearButton.visible: false
                clearButton.enabled: false
                onTextChanged: page.applyFilters()
            }
        }
    }

    header: QC2.ToolBar {
        id: typeBar
        objectName: "logTypeBar"
        Material.elevation: 2
        leftPadding: 8
        rightPadding: 8
        topPadding: 8
        bottomPadding: 0

        NumberAnimation {
            id: headerFade
            target: typeBar
            property: "opacity"
            from: 0
            to: 1
            duration: 250
        }

        contentItem: Flow {
            objectName: "logTypeFlow"

            TypeBox {
                objectName: "errorsBox"
                type: "error"
                text: qsTr("Ошибки")
            }
            TypeBox {
                objectName: "alertsBox"
                type: "alert"
                text: qsTr("Оповещения")
            }
            TypeBox {
                objectName: "successBox"
                type: "success"
                text: qsTr("Статусы")
            }
            TypeBox {
                objectName: "infoBox"
                type: "info"
                text: qsTr("Информация")
            }
            TypeBox {
                objectName: "systemBox"
                type: "system"
                text: qsTr("Служебные")
                checked: false
            }
        }
    }

    SortFilterProxyModel {
        id: logProxy
        objectName: "logProxy"
        sourceModel: logListModel

        HiddenType { value: "error" }
        HiddenType { value: "alert" }
        HiddenType { value: "success" }
        HiddenType { value: "info" }
        HiddenType { value: "system" }

        AnyOf {
            enabled: page.appliedSearch !== ""

            SearchedRole { roleName: "phone" }
            SearchedRole { roleName: "stationName" }
            SearchedRole { roleName: "message" }
        }
    }

    LogListView {
        id: logView
        objectName: "logView"
        anchors.fill: parent
        model: logProxy
    }

    QC2.Menu {
        id: exportMenu
        objectName: "exportMenu"
        title: qsTr("Экспорт")
        width: 240

        QC2.MenuItem {
            objectName: "exportCsvItem"
            text: qsTr("Сохранить в .csv")
            onTriggered: page.openSaveDialog(0)
        }
        QC2.MenuItem {
            objectName: "exportTxtItem"
            text: qsTr("Сохранить в .txt")
            onTriggered: page.openSaveDialog(1)
        }
        QC2.MenuItem {
            objectName: "exportClipboardItem"
            text: qsTr("В буфер обмена")
            onTriggered: page.copyToClipboard()
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "logSaveDialog"
        fileMode: FileDialog.SaveFile
        // Qt Quick's own dialog names its accept button "Открыть" in every mode.
        acceptLabel: qsTr("Сохранить")
        currentFolder: page.downloadFolder
        selectedFile: String(page.downloadFolder) + "/" + page.suggestedFileName
        nameFilters: page.exportFormat === 1 ? [qsTr("Текстовый файл (*.txt)")] : [qsTr("Таблица CSV (*.csv)")]
        defaultSuffix: page.suffix(page.exportFormat).substring(1)
        onAccepted: page.saveTo(selectedFile)
    }

    // Clearing cannot be undone: it is asked first.
    EM.Dialog {
        id: clearDialog
        objectName: "clearLogDialog"
        title: qsTr("Очистить журнал?")
        implicitWidth: 400
        positiveButtonText: qsTr("Очистить")

        onAccepted: logListModel.clearLog()

        FLC.DialogLabel {
            objectName: "clearLogQuestion"
            text: qsTr("Все записи журнала будут удалены без возможности восстановления.")
            wrapMode: Text.Wrap
        }
    }
}
