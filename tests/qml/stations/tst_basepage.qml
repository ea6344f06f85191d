import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import StationsListModel 1.0
import StationsPage 1.0 as Stations
import "qrc:/StationsPage/GsmAddress.js" as GsmAddress

// The stations base page over the fakes: app bar, search, menus and the add, import, copy and
// removal dialogs.
PageTestCase {
    name: "StationsBasePage"

    Component {
        id: stationsWindow

        StationsWindow {
        }
    }

    Component {
        id: basePage

        Stations.StationsBasePage {
        }
    }

    function showPage(properties) {
        const window = createWindow(stationsWindow,
                                    { "pageComponent": basePage, "pageProperties": properties || {} })
        verify(window !== null)
        waitForFrame(window.contentItem)
        return window
    }

    function addStations() {
        fakes.addStation({ "name": "ШКАФ №1", "phone": "+7 903 123-45-67" })
        fakes.addStation({ "name": "Парк (север)", "phone": "+7 903 000-00-01" })
        fakes.addStation({ "name": "ул. Ленина", "phone": "115" })
    }

    function shownPhones(page) {
        return page.shownValues("phone")
    }

    function openMenu(menu) {
        menu.open()
        tryCompare(menu, "opened", true)
    }

    function trigger(window, menu, itemName) {
        openMenu(menu)
        const item = find(window, itemName)
        verify(item.enabled, itemName + " is disabled")
        mouseClick(item)
        tryCompare(menu, "visible", false)
    }

    function openDialog(window, dialog) {
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function clickButton(dialog, name) {
        const button = find(dialog, name)
        verify(button.enabled, name + " is disabled")
        mouseClick(button)
        tryCompare(dialog, "visible", false)
    }

    function actionNames(page) {
        return Array.from(page.actions, action => action.objectName)
    }

    // App bar: the actions shown, the bar's height and what search on and off do.
    function test_appBar() {
        const window = showPage()
        const page = window.page
        compare(find(window, "pageTitle").text, "Шкафы управления")
        compare(actionNames(page), ["searchAction", "viewModeAction", "menuAction"])
        compare(page.appBar.maxActionCount, 3)
        compare(page.appBar.height, 48)
        compare(page.viewModeAction.icon.name, "action/view_day")

        page.searchAction.trigger()
        compare(actionNames(page), ["cancelSearchAction", "menuAction"])
        compare(page.appBar.maxActionCount, 2)
        compare(page.appBar.height, 64)
        tryCompare(page.searchField, "activeFocus", true)
        compare(find(window, "titleSwipe").currentIndex, 1)

        page.searchField.text = "x"
        page.cancelSearchAction.trigger()
        compare(page.searchField.text, "")
        compare(actionNames(page), ["searchAction", "viewModeAction", "menuAction"])
        compare(find(window, "titleSwipe").currentIndex, 0)
    }

    function test_viewModeAction_data() {
        return [
            { tag: "list", mode: "list", icon: "action/view_day", visible: true },
            { tag: "table", mode: "table", icon: "action/view_module", visible: true },
            { tag: "map", mode: "map", icon: "maps/map", visible: false }
        ]
    }

    function test_viewModeAction(data) {
        const page = showPage({ "viewMode": data.mode }).page
        compare(page.viewModeAction.icon.name, data.icon)
        compare(page.viewModeAction.visible, data.visible)
    }

    // The view menu writes the setting that the list page follows.
    function test_viewMenu() {
        const window = showPage()
        trigger(window, window.page.viewMenu, "compactTilesItem")
        compare(pirunSettings.stationsViewMode, "table")
        trigger(window, window.page.viewMenu, "largeTilesItem")
        compare(pirunSettings.stationsViewMode, "list")
    }

    // The modem strip shows under the bar, which then loses its shadow, while the queue has news.
    function test_modemHeader() {
        pirunSettings.showModemStatus = true
        const page = showPage().page
        verify(!page.modemHeader.visible)
        compare(page.appBar.elevation, 2)
        fakes.setModemQueue([{ "text": "Отправка: Шкаф", "state": StationsListModel.ModemSending }])
        tryCompare(page.modemHeader, "visible", true)
        compare(page.modemHeader.height, find(page.modemHeader, "modemIndicator").implicitHeight + 4)
        compare(page.appBar.elevation, 0)
        pirunSettings.showModemStatus = false
        verify(!page.modemHeader.visible)
        compare(page.appBar.elevation, 2)
    }

    function test_search_data() {
        return [
            { tag: "case-insensitive name", text: "шкаф", phones: ["+7 903 123-45-67"] },
            { tag: "literal dot", text: ".", phones: ["115"] },
            { tag: "literal bracket", text: "(", phones: ["+7 903 000-00-01"] },
            { tag: "stored separators", text: "79031", phones: [] },
            { tag: "as stored", text: "903 1", phones: ["+7 903 123-45-67"] },
            { tag: "address", text: "11", phones: ["115"] },
            { tag: "empty", text: "", phones: ["+7 903 123-45-67", "+7 903 000-00-01", "115"] }
        ]
    }

    function test_search(data) {
        addStations()
        const page = showPage().page
        page.searchAction.trigger()
        page.searchField.text = data.text
        compare(shownPhones(page), data.phones)
        compare(page.stationsFilterModel.count, data.phones.length)
    }

    // Every stations-menu item works on the shown stations, also when none is shown.
    function test_stationsMenu_data() {
        return [
            { tag: "all", search: "", phones: ["+7 903 123-45-67", "+7 903 000-00-01", "115"] },
            { tag: "searched", search: "парк", phones: ["+7 903 000-00-01"] },
            { tag: "no match", search: "nothing", phones: [] }
        ]
    }

    function test_stationsMenu(data) {
        addStations()
        const window = showPage()
        const page = window.page
        page.searchField.text = data.search

        trigger(window, page.stationsMenu, "refreshItem")
        compare(refreshMenu.log.count("open"), 1)
        compare(refreshMenu.phones, data.phones)

        trigger(window, page.stationsMenu, "statisticsRequestItem")
        const request = page.statisticsRequestDialog
        tryCompare(request, "opened", true)
        compare(find(request, "dialogTitle").text, "Запрос статистики")
        compare(request.objects.map(station => station.phone), data.phones)
        request.close()
        tryCompare(request, "visible", false)

        trigger(window, page.stationsMenu, "statisticsExportItem")
        const exporter = page.statisticsExportDialog
        tryCompare(exporter, "opened", true)
        compare(exporter.phones, data.phones)
        verify(Math.abs(exporter.from.getTime() - Date.now()) < 60000)
        compare(exporter.to.getTime(), exporter.from.getTime())
        exporter.close()
        tryCompare(exporter, "visible", false)
    }

    // The request dialog's outcomes reach the operator.
    function test_requestOutcomes() {
        const page = showPage().page
        const request = page.statisticsRequestDialog
        request.nothingToRequest()
        compare(snackbar.texts, ["Все данные за выбранный интервал уже собраны"])
        request.transportUnavailable()
        compare(snackbar.texts[1], "Нет возможности передачи сообщений")
    }

    function test_gsmFormat_data() {
        return [
            { tag: "first digit", text: "+7", cursor: 2, result: "+7", at: 2 },
            { tag: "second group", text: "+79", cursor: 3, result: "+7 9", at: 4 },
            { tag: "third group", text: "+7 9031", cursor: 7, result: "+7 903 1", at: 8 },
            { tag: "fourth group", text: "+7 903 1234", cursor: 11, result: "+7 903 123-4", at: 12 },
            { tag: "full", text: "+7 903 123-45-67", cursor: 16, result: "+7 903 123-45-67", at: 16 },
            { tag: "edit inside", text: "+7 9003 123-45-6", cursor: 5, result: "+7 900 312-34-56", at: 5 },
            { tag: "twelve pasted digits", text: "790312345678", cursor: 12, result: "+9 031 234-56-78", at: 12 },
            { tag: "plus deleted at the start", text: "7 903", cursor: 0, result: "7 903", at: 0 },
            { tag: "emptied", text: "", cursor: 0, result: "", at: 0 },
            { tag: "only the plus left", text: "+", cursor: 1, result: "+", at: 1 }
        ]
    }

    function test_gsmFormat(data) {
        const formatted = GsmAddress.format(data.text, data.cursor)
        compare(formatted.text, data.result)
        compare(formatted.cursor, data.at)
    }

    function test_gsmPattern_data() {
        return [
            { tag: "formatted", text: "+7 903 123-45-67", ok: true },
            { tag: "bare", text: "+79031234567", ok: true },
            { tag: "leading digit", text: "790312345678", ok: true },
            { tag: "ten digits", text: "+7 903 123-45-6", ok: false },
            { tag: "twelve after plus", text: "+7 903 123-45-678", ok: false },
            { tag: "letters", text: "+7 903 abc-45-67", ok: false }
        ]
    }

    function test_gsmPattern(data) {
        compare(GsmAddress.pattern.test(data.text), data.ok)
    }

    function openAddDialog(window) {
        const dialog = openDialog(window, find(window, "addDialog"))
        compare(find(dialog, "dialogTitle").text, "Добавление шкафа управления")
        compare(find(dialog, "dialogPositiveButton").text, "Добавить")
        return dialog
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    // Typing into the phone field from its opening "+" to a full number; a twelfth digit and a
    // "!" in the password are refused; "Добавить" needs a full number and a password.
    function test_addGsmStation() {
        const window = showPage()
        const dialog = openAddDialog(window)
        const phone = find(dialog, "gsmAddressField")
        const password = find(dialog, "passwordField")
        const add = find(dialog, "dialogPositiveButton")
        tryCompare(find(dialog, "nameField"), "activeFocus", true)
        compare(phone.text, "+")
        compare(phone.label, "Телефонный номер")
        verify(!find(dialog, "loraAddressField").visible)
        find(dialog, "nameField").text = "Шкаф"
        keyClick(Qt.Key_Return)
        tryCompare(phone, "activeFocus", true)
        phone.textInput.cursorPosition = 1
        const steps = ["+7", "+7 9", "+7 90", "+7 903", "+7 903 1", "+7 903 12", "+7 903 123", "+7 903 123-4",
                       "+7 903 123-45", "+7 903 123-45-6", "+7 903 123-45-67", "+7 903 123-45-67"]
        const digits = "790312345678"
        for (let i = 0; i < digits.length; ++i) {
            keyClick(digits[i])
            compare(phone.text, steps[i], "after digit " + (i + 1))
            compare(phone.textInput.cursorPosition, phone.text.length)
        }
        verify(phone.acceptableInput)
        verify(!add.enabled)
        keyClick(Qt.Key_Return)
        tryCompare(password, "activeFocus", true)
        compare(password.characterLimit, 8)
        typeText("ab!_+*#9")
        compare(password.text, "ab_+*#9")
        verify(add.enabled)
        typeText("12")
        compare(password.text, "ab_+*#91")
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        compare(StationsListModel.log.args("addStation"), ["Шкаф", "+7 903 123-45-67", "ab_+*#91", 0])
        compare(errorDialog.log.count("showError"), 0)
    }

    // Deleting the "+" with the cursor at the start leaves the number without it.
    function test_gsmDeletePlus() {
        const window = showPage()
        const dialog = openAddDialog(window)
        const phone = find(dialog, "gsmAddressField")
        phone.forceActiveFocus()
        phone.textInput.cursorPosition = 1
        typeText("7903")
        compare(phone.text, "+7 903")
        phone.textInput.cursorPosition = 1
        keyClick(Qt.Key_Backspace)
        compare(phone.text, "7 903")
        compare(phone.textInput.cursorPosition, 0)
    }

    // A LoRa station: its own address field with a 15-character counter; an empty password is fine.
    function test_addLoraStation() {
        const window = showPage()
        const dialog = openAddDialog(window)
        const type = find(dialog, "typeField")
        compare(type.count, 2)
        type.selectedIndex = 1
        const address = find(dialog, "loraAddressField")
        verify(address.visible)
        verify(!find(dialog, "gsmAddressField").visible)
        compare(address.label, "LoRa-адрес")
        compare(address.characterLimit, 15)
        compare(find(dialog, "passwordField").characterLimit, 16)
        const add = find(dialog, "dialogPositiveButton")
        verify(!add.enabled)
        address.forceActiveFocus()
        typeText("115")
        verify(add.enabled)
        clickButton(dialog, "dialogPositiveButton")
        compare(StationsListModel.log.args("addStation"), ["", "115", "", 1])
    }

    // The model refuses: the operator is told, and the dialog is gone.
    function test_addRefused() {
        StationsListModel.operationsSucceed = false
        const window = showPage()
        const dialog = openAddDialog(window)
        find(dialog, "typeField").selectedIndex = 1
        find(dialog, "loraAddressField").text = "115"
        clickButton(dialog, "dialogPositiveButton")
        compare(errorDialog.log.args("showError"),
                ["Ошибка", "Не удалось добавить шкаф управления, нет доступа к записи или такой шкаф уже существует", "Ок"])
        compare(StationsListModel.count, 0)
    }

    // The add action opens a fresh dialog each time.
    function test_addActionStartsAfresh() {
        const window = showPage()
        const page = window.page
        compare(page.stationAddAction.text, "Добавить")
        compare(page.stationAddAction.icon.name, "content/add")
        page.stationAddAction.trigger()
        const dialog = find(window, "addDialog")
        tryCompare(dialog, "opened", true)
        find(dialog, "nameField").text = "Старое"
        dialog.close()
        tryCompare(dialog, "visible", false)
        page.stationAddAction.trigger()
        tryCompare(dialog, "opened", true)
        compare(find(dialog, "nameField").text, "")
        compare(find(dialog, "gsmAddressField").text, "+")
    }

    // The import dialog: its help, a cleared file at every opening and the model's import on "Добавить".
    function test_importDialog() {
        const window = showPage()
        const page = window.page
        const dialog = find(window, "importDialog")
        dialog.fileName = "file:///old.txt"
        trigger(window, page.stationsMenu, "importItem")
        tryCompare(dialog, "opened", true)
        compare(dialog.fileName, "")
        compare(find(dialog, "dialogTitle").text, "Добавление из файла")
        compare(find(dialog, "importHelp").text, "Шкафы управления будут добавлены списком из текстового файла. "
                                                 + "Данные в файле должны быть сформатированы следующим образом:")
        compare(find(find(dialog, "importFormat"), "sampleText").font.family, "monospace")
        compare(find(dialog, "importFileItem").text, "Выберите файл")
        const fileDialog = find(window, "importFileDialog")
        compare(fileDialog.nameFilters, ["Текстовые файлы (*.txt)"])
        dialog.fileName = "file:///tmp/stations.txt"
        compare(find(dialog, "importFileItem").text, "file:///tmp/stations.txt")
        clickButton(dialog, "dialogPositiveButton")
        compare(StationsListModel.log.args("importFromFile").map(String), ["file:///tmp/stations.txt"])

    }

    // While an import is stored the page shows how far it got; its end says what was added and
    // what was skipped as present already, or how far it got when the storage cut it short.
    function test_importProgressAndEnd() {
        const window = showPage()
        const progress = find(window, "importProgress")
        verify(!progress.visible)
        StationsListModel.importTotal = 50000
        StationsListModel.importProcessed = 12000
        StationsListModel.importing = true
        tryCompare(progress, "visible", true)
        compare(find(progress, "importProgressText").text, "Добавление из файла: 12\u00a0000 из 50\u00a0000")
        const bar = find(progress, "importProgressBar")
        compare(bar.position, 0.24)
        verify(bar.height > 0 && bar.height <= 8, "a thin bar: " + bar.height)
        // The page's content starts below it.
        tryCompare(window.page.header, "height", progress.height)
        StationsListModel.importProcessed = 49999
        compare(find(progress, "importProgressText").text, "Добавление из файла: 49\u00a0999 из 50\u00a0000")
        StationsListModel.importing = false
        verify(!progress.visible)
        tryCompare(window.page.header, "height", 0)

        StationsListModel.importEnded(4990, 5000, false)
        StationsListModel.importEnded(7, 7, false)
        StationsListModel.importEnded(0, 3, false)
        compare(snackbar.texts, ["Добавлено шкафов управления: 4\u00a0990, пропущено уже имеющихся: 10",
                                 "Добавлено шкафов управления: 7",
                                 "Добавлено шкафов управления: 0, пропущено уже имеющихся: 3"])
        compare(errorDialog.log.count("showError"), 0)
        StationsListModel.importEnded(250, 5000, true)
        compare(errorDialog.log.args("showError"),
                ["Ошибка", "Добавлено шкафов управления: 250 из 5\u00a0000. Остальные не удалось записать, нет места на диске или нет доступа к записи", "Ок"])
        compare(snackbar.texts.length, 3)
    }

    function openDelegateMenu(window, station) {
        const menu = window.page.delegateMenu
        menu.object = station
        openMenu(menu)
        return menu
    }

    // "Обновить" asks the refresh menu for the one station, only while it can be reached.
    function test_contextRefresh() {
        addStations()
        const window = showPage()
        const station = StationsListModel.getStationObject("115")
        station.enabled = false
        openDelegateMenu(window, station)
        verify(!find(window, "stationRefreshItem").enabled)
        window.page.delegateMenu.close()
        station.enabled = true
        openDelegateMenu(window, station)
        mouseClick(find(window, "stationRefreshItem"))
        compare(refreshMenu.phones, ["115"])
        compare(refreshMenu.log.count("open"), 1)
    }

    // Copying: only with a second profile; the default profile under its own name, the current
    // profile not clickable, a refusal told in the snackbar.
    function test_copyToProfile() {
        addStations()
        const window = showPage()
        const station = StationsListModel.getStationObject("115")
        openDelegateMenu(window, station)
        verify(!find(window, "copyItem").enabled)
        window.page.delegateMenu.close()

        profilesManager.addProfile("Район")
        profilesManager.setDescription("Район", "Северный район")
        openDelegateMenu(window, station)
        mouseClick(find(window, "copyItem"))
        const dialog = find(window, "copyDialog")
        tryCompare(dialog, "opened", true)
        compare(find(dialog, "dialogTitle").text, "Копировать в профиль")
        verify(!find(dialog, "dialogPositiveButton").visible)
        compare(find(dialog, "dialogNegativeButton").text, "Отмена")
        const defaultItem = find(dialog, "profileItem_default")
        compare(defaultItem.text, "По-умолчанию")
        compare(defaultItem.subText, "Начальный профиль пользователя")
        verify(!defaultItem.enabled)
        const other = find(dialog, "profileItem_Район")
        compare(other.text, "Район")
        compare(other.subText, "Северный район")
        verify(other.enabled)
        mouseClick(other)
        tryCompare(dialog, "visible", false)
        compare(StationsListModel.log.args("copyStationToProfile"), ["115", "Район"])
        compare(snackbar.texts, [])

        StationsListModel.operationsSucceed = false
        openDelegateMenu(window, station)
        mouseClick(find(window, "copyItem"))
        tryCompare(dialog, "opened", true)
        mouseClick(find(dialog, "profileItem_Район"))
        tryCompare(dialog, "visible", false)
        compare(snackbar.texts, ["Копирование не удалось, возможно в профиле уже есть шкаф с таким номером"])
    }

    // Removal asks first; "Отмена" keeps the station, "Удалить" tells and removes it.
    function test_remove() {
        addStations()
        const window = showPage()
        const station = StationsListModel.getStationObject("115")
        openDelegateMenu(window, station)
        mouseClick(find(window, "removeItem"))
        const dialog = find(window, "removeDialog")
        tryCompare(dialog, "opened", true)
        verify(find(dialog, "removeQuestion").text.indexOf("'ул. Ленина'") >= 0)
        clickButton(dialog, "dialogNegativeButton")
        compare(StationsListModel.log.count("removeStationByPhone"), 0)
        compare(StationsListModel.count, 3)

        openDelegateMenu(window, station)
        mouseClick(find(window, "removeItem"))
        tryCompare(dialog, "opened", true)
        compare(find(dialog, "dialogPositiveButton").text, "Удалить")
        clickButton(dialog, "dialogPositiveButton")
        compare(snackbar.texts, ["Шкаф управления 'ул. Ленина' удален"])
        verify(snackbar.log.seq("open") < StationsListModel.log.seq("removeStationByPhone"))
        compare(StationsListModel.log.args("removeStationByPhone"), ["115"])
        compare(StationsListModel.count, 2)
        compare(StationsListModel.indexByPhone("115"), -1)
    }

    // The drawer action shows while the drawer is modal and opens it.
    function test_leftAction() {
        leftSidebar.mobileAspect = true
        const window = showPage()
        const action = window.page.leftAction
        compare(action.icon.name, "navigation/menu")
        verify(action.visible)
        action.trigger()
        compare(leftSidebar.log.count("open"), 1)
        leftSidebar.mobileAspect = false
        verify(!action.visible)
    }
}
