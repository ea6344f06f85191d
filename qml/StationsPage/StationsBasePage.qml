import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtCore
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM
import SortFilterProxyModel 0.2
import StationsListModel 1.0
import Dravin as Main
import "GsmAddress.js" as GsmAddress

// What the stations list and the map share: the app bar with title or search, the modem strip,
// the search filter that decides which stations are shown, the stations menu, the view menu, the
// per-station menu, the add, import, copy and removal dialogs and the statistics request and
// export dialogs. An extension puts its view of `stationsFilterModel` (or of StationsListModel
// while the search is empty) into the page.
Main.NavigationPage {
    id: page

    // "list", "table" or "map".
    property string viewMode: pirunSettings.stationsViewMode
    readonly property bool searching: priv.searching
    property alias searchField: searchField
    property alias stationsFilterModel: filterModel
    property alias searchAction: searchAction
    property alias cancelSearchAction: cancelSearchAction
    property alias viewModeAction: viewModeAction
    property alias menuAction: menuAction
    property alias stationAddAction: stationAddAction
    property alias stationsMenu: stationsMenu
    property alias viewMenu: viewMenu
    property alias delegateMenu: delegateMenu
    property alias modemHeader: modemHeader
    // The page's own statistics dialogs.
    property alias statisticsRequestDialog: requestDialog
    property alias statisticsExportDialog: exportDialog

    // Run by the stations-menu action; an extension may open something else instead.
    function onStationsMenuClick() {
        stationsMenu.open()
    }

    // The shown stations' values of `role`, in list order.
    function shownValues(role) {
        const values = []
        for (let row = 0; row < filterModel.count; ++row)
            values.push(filterModel.get(row, role))
        return values
    }

    function openRefreshMenu(phones) {
        refreshMenu.phones = phones
        refreshMenu.open()
    }

    function openStatisticsRequest() {
        requestDialog.objects = shownValues("object")
        requestDialog.open()
    }

    function openStatisticsExport() {
        const now = new Date()
        exportDialog.from = now
        exportDialog.to = now
        exportDialog.phones = shownValues("object").map(station => station.phone)
        exportDialog.open()
    }

    // A count as the operator reads it: digits in groups of three ("12 000").
    function groupedNumber(value) {
        return Number(value).toLocaleString(Qt.locale("ru_RU"), "f", 0) // qmllint disable type
    }

    // Asks before a station and its stored data are gone for good.
    function askRemoval(station) {
        if (!station)
            return
        removeDialog.stationName = station.name
        removeDialog.stationPhone = station.phone
        removeDialog.open()
    }

    title: qsTr("Шкафы управления")
    focus: true

    actions: actionsAdapter.visibleActions
    appBar.maxActionCount: priv.searching ? 2 : 3
    appBar.height: priv.searching ? 64 : 48
    appBar.elevation: modemHeader.visible ? 0 : 2
    appBar.content: QC2.SwipeView {
        id: titleSwipe
        objectName: "titleSwipe"
        interactive: false
        clip: true
        currentIndex: priv.searching ? 1 : 0

        Item {
            FLC.TitleLabel {
                objectName: "pageTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                level: 2
                text: page.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }
        Item {
            EM.SearchField {
                id: searchField
                objectName: "searchField"
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: -3
                width: parent.width
                label: ""
                containerStyle: EM.ContainerStyle.Outlined
                clearButton.visible: false
                rightPadding: 16
            }
        }
    }

    // A grey box of monospace sample text in the import dialog.
    component SampleBox: Rectangle {
        property alias text: sample.text

        width: parent.width
        height: sample.implicitHeight + 16
        radius: 8
        color: Qt.darker(QC2.ApplicationWindow.window ? QC2.ApplicationWindow.window.color : Material.background, 1.1)

        FLC.CaptionLabel {
            id: sample
            objectName: "sampleText"
            x: 8
            y: 8
            width: parent.width - 16
            font.family: "monospace"
            color: Material.secondaryTextColor
            wrapMode: Text.Wrap
        }
    }

    EM.ActionsVisibilityAdapter {
        id: actionsAdapter

        FLC.Action {
            id: searchAction
            objectName: "searchAction"
            text: qsTr("Поиск")
            icon.name: "action/search"
            checkable: true
            checked: priv.searching
            visible: !priv.searching
            onTriggered: {
                priv.searching = true
                searchField.text = ""
                searchField.forceActiveFocus()
            }
        }
        FLC.Action {
            id: cancelSearchAction
            objectName: "cancelSearchAction"
            text: qsTr("Отменить поиск")
            icon.name: "content/clear"
            visible: priv.searching
            onTriggered: {
                priv.searching = false
                searchField.text = ""
                page.forceActiveFocus()
            }
        }
        FLC.Action {
            id: viewModeAction
            objectName: "viewModeAction"
            text: qsTr("Отображение")
            icon.name: page.viewMode === "list" ? "action/view_day"
                                                : page.viewMode === "table" ? "action/view_module" : "maps/map"
            visible: !priv.searching && page.viewMode !== "map"
            // Qt 6.4's qmllint checks this handler against triggered() without its source parameter.
            onTriggered: source => { // qmllint disable signal
                const button = source && source.mapToItem ? source : page.appBar
                const corner = button.mapToItem(viewMenu.parent, button.width, 0)
                viewMenu.x = corner.x - 8 - viewMenu.width
                viewMenu.y = corner.y + 8
                viewMenu.open()
            }
        }
        FLC.Action {
            id: menuAction
            objectName: "menuAction"
            text: qsTr("Меню шкафов")
            icon.name: "navigation/more_vert"
            onTriggered: page.onStationsMenuClick()
        }
    }

    FLC.Action {
        id: stationAddAction
        objectName: "stationAddAction"
        text: qsTr("Добавить")
        icon.name: "content/add"
        onTriggered: addDialog.open()
    }

    header: Column {
        QC2.ToolBar {
            id: modemHeader
            objectName: "modemHeader"
            width: parent.width
            visible: pirunSettings.showModemStatus && StationsListModel.modemStatus !== undefined
                     && StationsListModel.modemStatus !== null
                     && StationsListModel.modemStatus.briefState !== StationsListModel.ModemInQueue
            height: visible ? indicator.implicitHeight + 4 : 0
            padding: 0
            Material.elevation: 2

            Main.ModemStatusIndicator {
                id: indicator
                objectName: "modemIndicator"
                x: 16
                width: parent.width - 16
                height: implicitHeight
            }
        }

        // An import still being stored: the list keeps growing until it ends.
        Column {
            objectName: "importProgress"
            width: parent.width
            visible: StationsListModel.importing
            topPadding: 4
            spacing: 4

            FLC.CaptionLabel {
                objectName: "importProgressText"
                x: 16
                width: parent.width - 32
                elide: Text.ElideRight
                text: qsTr("Добавление из файла: %1 из %2").arg(page.groupedNumber(StationsListModel.importProcessed))
                                                          .arg(page.groupedNumber(StationsListModel.importTotal))
            }
            QC2.ProgressBar {
                objectName: "importProgressBar"
                width: parent.width
                from: 0
                to: Math.max(StationsListModel.importTotal, 1)
                value: StationsListModel.importProcessed
            }
        }
    }

    QtObject {
        id: priv

        property bool searching: false
    }

    Main.StatisticsRequestDialog {
        id: requestDialog
        objectName: "statisticsRequestDialog"
        onNothingToRequest: snackbar.open(qsTr("Все данные за выбранный интервал уже собраны"))
        onTransportUnavailable: snackbar.open(qsTr("Нет возможности передачи сообщений"))
    }

    Main.StatisticsExportDialog {
        id: exportDialog
        objectName: "statisticsExportDialog"
    }

    SortFilterProxyModel {
        id: filterModel
        sourceModel: StationsListModel
        // Phone or name containing the search text, letters in either case; an empty text
        // keeps every station.
        filters: TextSearchFilter {
            roleNames: ["phone", "name"]
            text: searchField.text
        }
    }

    QC2.Menu {
        id: stationsMenu
        objectName: "stationsMenu"
        parent: page.appBar
        x: parent ? parent.width - width - 16 : 0
        y: 16
        width: 320

        QC2.MenuItem {
            objectName: "refreshItem"
            text: qsTr("Обновление")
            icon.source: FLCore.Utils.iconUrl("action/cached")
            onTriggered: page.openRefreshMenu(page.shownValues("phone"))
        }
        QC2.MenuItem {
            objectName: "statisticsRequestItem"
            text: qsTr("Запрос статистики")
            icon.source: FLCore.Utils.iconUrl("file/file_download")
            onTriggered: page.openStatisticsRequest()
        }
        QC2.MenuItem {
            objectName: "statisticsExportItem"
            text: qsTr("Экспорт статистики")
            icon.source: "qrc:/icons/dravin/file-chart.svg"
            onTriggered: page.openStatisticsExport()
        }
        QC2.MenuItem {
            objectName: "importItem"
            text: qsTr("Добавить из файла")
            icon.source: FLCore.Utils.iconUrl("content/add")
            onTriggered: {
                addDialog.close()
                importDialog.open()
            }
        }
    }

    QC2.Menu {
        id: viewMenu
        objectName: "viewMenu"
        parent: page
        modal: true
        dim: false
        width: 240

        QC2.MenuItem {
            objectName: "largeTilesItem"
            text: qsTr("Крупная плитка")
            icon.source: FLCore.Utils.iconUrl("action/view_day")
            onTriggered: pirunSettings.stationsViewMode = "list"
        }
        QC2.MenuItem {
            objectName: "compactTilesItem"
            text: qsTr("Мелкая плитка")
            icon.source: FLCore.Utils.iconUrl("action/view_module")
            onTriggered: pirunSettings.stationsViewMode = "table"
        }
    }

    QC2.Menu {
        id: delegateMenu
        objectName: "delegateMenu"

        property var object: null

        parent: page
        modal: true
        dim: false
        width: 240

        QC2.MenuItem {
            objectName: "stationRefreshItem"
            text: qsTr("Обновить")
            enabled: delegateMenu.object !== null && delegateMenu.object !== undefined && delegateMenu.object.enabled
            onTriggered: {
                delegateMenu.close()
                page.openRefreshMenu([delegateMenu.object.phone])
            }
        }
        QC2.MenuItem {
            objectName: "copyItem"
            text: qsTr("Копировать в профиль...")
            enabled: profilesManager.profiles.length > 1
            onTriggered: {
                delegateMenu.close()
                copyDialog.open()
            }
        }
        QC2.MenuItem {
            objectName: "removeItem"
            text: qsTr("Удалить")
            onTriggered: {
                delegateMenu.close()
                page.askRemoval(delegateMenu.object)
            }
        }
    }

    EM.Dialog {
        id: addDialog
        objectName: "addDialog"
        title: qsTr("Добавление шкафа управления")
        implicitWidth: 320
        positiveButtonText: qsTr("Добавить")
        positiveButton.enabled: item !== null && item.acceptable

        Column {
            id: addForm

            readonly property bool gsm: typeField.selectedIndex === 0
            readonly property var addressField: gsm ? gsmField : loraField
            // A LoRa address may be anything up to its limit, but not blank.
            readonly property bool addressAcceptable: gsm ? gsmField.acceptableInput : loraField.text.trim() !== ""
            readonly property bool acceptable: addressAcceptable && passwordField.acceptableInput && !passwordField.hasError

            function accept() {
                const added = StationsListModel.addStation(nameField.text, addressField.text, passwordField.text,
                                                           typeField.selectedIndex)
                if (!added)
                    showError(qsTr("Ошибка"),
                              qsTr("Не удалось добавить шкаф управления, нет доступа к записи или такой шкаф уже существует"),
                              qsTr("Ок"))
            }

            spacing: 16

            EM.TextField {
                id: nameField
                objectName: "nameField"
                width: parent.width
                label: qsTr("Название")
                containerStyle: EM.ContainerStyle.Outlined
                focus: true
                onAccepted: addForm.addressField.forceActiveFocus()
            }
            EM.MenuField {
                id: typeField
                objectName: "typeField"
                width: parent.width
                label: qsTr("Тип управления")
                containerStyle: EM.ContainerStyle.Outlined
                model: ["GSM", "LoRa"]
            }
            EM.TextField {
                id: gsmField
                objectName: "gsmAddressField"
                width: parent.width
                visible: addForm.gsm
                label: qsTr("Телефонный номер")
                containerStyle: EM.ContainerStyle.Outlined
                text: "+"
                validator: RegularExpressionValidator { regularExpression: GsmAddress.pattern }
                inputMethodHints: Qt.ImhDialableCharactersOnly
                onAccepted: passwordField.forceActiveFocus()
                textInput.onTextEdited: {
                    const formatted = GsmAddress.format(textInput.text, textInput.cursorPosition)
                    textInput.text = formatted.text
                    textInput.cursorPosition = formatted.cursor
                }
            }
            EM.TextField {
                id: loraField
                objectName: "loraAddressField"
                width: parent.width
                visible: !addForm.gsm
                label: qsTr("LoRa-адрес")
                containerStyle: EM.ContainerStyle.Outlined
                characterLimit: 15
                onAccepted: passwordField.forceActiveFocus()
            }
            EM.TextField {
                id: passwordField
                objectName: "passwordField"
                width: parent.width
                label: qsTr("Пароль")
                containerStyle: EM.ContainerStyle.Outlined
                echoMode: TextInput.Password
                characterLimit: addForm.gsm ? 8 : 16
                validator: RegularExpressionValidator {
                    regularExpression: addForm.gsm ? /^[A-Za-z0-9_+*#]{1,8}$/ : /^[A-Za-z0-9_+*#]{0,16}$/
                }
                onAccepted: {
                    if (addForm.acceptable)
                        addDialog.accept()
                }
            }
        }
    }

    EM.Dialog {
        id: importDialog
        objectName: "importDialog"

        property string fileName

        title: qsTr("Добавление из файла")
        implicitWidth: 480
        positiveButtonText: qsTr("Добавить")
        onAboutToShow: fileName = ""

        Column {
            function accept() {
                StationsListModel.importFromFile(importDialog.fileName)
            }

            spacing: 4

            FLC.BodyLabel {
                objectName: "importHelp"
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Шкафы управления будут добавлены списком из текстового файла. ")
                      + qsTr("Данные в файле должны быть сформатированы следующим образом:")
            }
            SampleBox {
                objectName: "importFormat"
                text: qsTr("<Тип шкафа (GSM или LORA)>; <Номер телефона или адрес>; <Пароль>; <Название шкафа управления><Перевод строки>")
            }
            Item { width: 1; height: 4 }
            FLC.BodyLabel {
                text: qsTr("Например:")
            }
            SampleBox {
                objectName: "importExample"
                text: "GSM; +7 903 123-45-67; 12345678; " + qsTr("Шкаф №1") + "\n"
                      + "GSM; +79031234568; 12345678; " + qsTr("Шкаф №2") + "\n"
                      + "LORA; 115; 12345678; " + qsTr("Шкаф №3")
            }
            Item { width: 1; height: 4 }
            FLC.ListItem {
                objectName: "importFileItem"
                width: parent.width
                text: importDialog.fileName !== "" ? importDialog.fileName : qsTr("Выберите файл")
                showDivider: true
                rightItem: FLC.Icon {
                    name: "file/folder"
                }
                onClicked: importFileDialog.open()
            }
        }
    }

    // The end of an import says what it added and what it skipped, or how far it got when the
    // storage cut it short.
    Connections {
        target: StationsListModel

        function onImportEnded(stored, lines, storageFailed) {
            const added = page.groupedNumber(stored)
            if (storageFailed)
                showError(qsTr("Ошибка"),
                          qsTr("Добавлено шкафов управления: %1 из %2. Остальные не удалось записать, нет места на диске или нет доступа к записи")
                          .arg(added).arg(page.groupedNumber(lines)),
                          qsTr("Ок"))
            else if (stored === lines)
                snackbar.open(qsTr("Добавлено шкафов управления: %1").arg(added))
            else
                snackbar.open(qsTr("Добавлено шкафов управления: %1, пропущено уже имеющихся: %2")
                              .arg(added).arg(page.groupedNumber(lines - stored)))
        }
    }

    FileDialog {
        id: importFileDialog
        objectName: "importFileDialog"
        title: qsTr("Добавление из файла")
        currentFolder: StandardPaths.writableLocation(StandardPaths.DownloadLocation)
        nameFilters: [qsTr("Текстовые файлы (*.txt)")]
        fileMode: FileDialog.OpenFile
        onAccepted: importDialog.fileName = String(selectedFile)
    }

    EM.Dialog {
        id: copyDialog
        objectName: "copyDialog"
        title: qsTr("Копировать в профиль")
        implicitWidth: 480
        positiveButton.visible: false

        Column {
            Repeater {
                model: profilesManager.profiles

                FLC.ListItem {
                    required property var modelData
                    readonly property bool isDefault: modelData.name === "default"

                    objectName: "profileItem_" + modelData.name
                    width: parent.width
                    text: isDefault ? qsTr("По-умолчанию") : modelData.name
                    subText: isDefault ? qsTr("Начальный профиль пользователя") : (modelData.description || "")
                    enabled: modelData.name !== profilesManager.currentProfile
                    onClicked: {
                        const station = delegateMenu.object
                        copyDialog.close()
                        if (!station || !StationsListModel.copyStationToProfile(station.phone, modelData.name))
                            snackbar.open(qsTr("Копирование не удалось, возможно в профиле уже есть шкаф с таким номером"))
                    }
                }
            }
        }
    }

    EM.Dialog {
        id: removeDialog
        objectName: "removeDialog"

        property string stationName
        property string stationPhone

        title: qsTr("Удаление шкафа управления")
        implicitWidth: 400
        positiveButtonText: qsTr("Удалить")

        FLC.DialogLabel {
            function accept() {
                snackbar.open(qsTr("Шкаф управления '%1' удален").arg(removeDialog.stationName))
                StationsListModel.removeStationByPhone(removeDialog.stationPhone)
            }

            objectName: "removeQuestion"
            wrapMode: Text.Wrap
            text: qsTr("Шкаф управления '%1' будет удален вместе со всеми его данными и статистикой. Удалить?")
                  .arg(removeDialog.stationName)
        }
    }
}
