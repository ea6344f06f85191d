import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import StationsListModel 1.0
import StationsPage 1.0 as Stations

// The stations list page over the real stations list of a fresh profile: what adding, importing,
// removing, dragging and the view menu leave in its database and settings file.
PageTestCase {
    name: "StationsPageOverDatabase"

    Component {
        id: stationsWindow

        ShellWindow {
            readonly property var page: pageStack.currentItem

            Component.onCompleted: pageStack.push(listPage, { "viewMode": "table" }, QC2.StackView.Immediate)
        }
    }

    Component {
        id: listPage

        Stations.StationsListPage {
        }
    }

    function openProfile(stations) {
        verify(mapProfile.open({ "stations": stations }), "the profile could not be made")
        compare(StationsListModel.rowCount(), stations.length)
    }

    function showPage() {
        const window = createWindow(stationsWindow, { "width": 1000, "height": 600 })
        waitForFrame(window.contentItem)
        return window
    }

    function stored(sql) {
        return mapProfile.rows(sql)
    }

    function acceptDialog(dialog) {
        const button = find(dialog, "dialogPositiveButton")
        verify(button.enabled)
        mouseClick(button)
        tryCompare(dialog, "visible", false)
    }

    // Import through the dialog: the line rules over each accepted type spelling, the field
    // counts taken and skipped, blank addresses and both line ends; stations in file order.
    function test_importThroughDialog() {
        openProfile([{ "name": "Есть", "phone": "115" }])
        const lines = [
            "GSM; +7 903 123-45-67; 12345678; Шкаф №1",
            "gsm;+79031234568;pw;Шкаф №2",
            "lora; 201; ; Шкаф №3",
            "LORA ;202;x;Шкаф №4; лишнее; поле",
            "Lx; 203; p; Шкаф №5",
            "other; 204 ; p ;  Шкаф №6  ",
            "GSM; ; 1; пустой адрес",
            "GSM;   ; 1; пробелы",
            "GSM; 205; 1",
            "",
            "GSM; 115; 1; уже есть"
        ]
        const url = files.write("stations.txt", lines.slice(0, 4).join("\r\n") + "\r\n" + lines.slice(4).join("\n"))
        verify(url !== "")
        const window = showPage()
        const page = window.page
        page.stationsMenu.open()
        tryCompare(page.stationsMenu, "opened", true)
        mouseClick(find(window, "importItem"))
        const dialog = find(window, "importDialog")
        tryCompare(dialog, "opened", true)
        dialog.fileName = url
        ignoreWarning(/names a stored station's cabinet; refused/)
        acceptDialog(dialog)
        tryCompare(page.grid, "count", 7)
        compare(stored("SELECT modem_type, phone_number, password, name FROM Stations ORDER BY id"), [
            [0, "115", "1234", "Есть"],
            [0, "+7 903 123-45-67", "12345678", "Шкаф №1"],
            [0, "+79031234568", "pw", "Шкаф №2"],
            [1, "201", "", "Шкаф №3"],
            [1, "202", "x", "Шкаф №4"],
            [1, "203", "p", "Шкаф №5"],
            [0, "204", "p", "Шкаф №6"]
        ])
        tryCompare(page.grid, "count", 7)
    }

    // A full number typed into the add dialog is stored as shown; the same address again is
    // refused with the error dialog and nothing stored.
    function test_addThroughDialog() {
        openProfile([])
        const window = showPage()
        for (let attempt = 0; attempt < 2; ++attempt) {
            window.page.stationAddAction.trigger()
            const dialog = find(window, "addDialog")
            tryCompare(dialog, "opened", true)
            find(dialog, "nameField").text = "Котельная"
            const phone = find(dialog, "gsmAddressField")
            phone.forceActiveFocus()
            phone.textInput.cursorPosition = 1
            for (const digit of "79031234567")
                keyClick(digit)
            find(dialog, "passwordField").text = "abc"
            if (attempt === 1)
                ignoreWarning(/names a stored station's cabinet; refused/)
            acceptDialog(dialog)
        }
        compare(stored("SELECT phone_number, password, name FROM Stations"), [["+7 903 123-45-67", "abc", "Котельная"]])
        compare(errorDialog.log.count("showError"), 1)
        compare(errorDialog.title, "Ошибка")
    }

    // Removing asks, then the station and its row are gone.
    function test_removeThroughMenu() {
        openProfile([{ "name": "Первый", "phone": "1" }, { "name": "Второй", "phone": "2" }])
        const window = showPage()
        const tile = window.page.grid.itemAtIndex(1)
        tryVerify(() => tile.lowerPartReady, 10000)
        mouseClick(find(tile, "menuButton"))
        tryCompare(window.page.delegateMenu, "opened", true)
        mouseClick(find(window, "removeItem"))
        const dialog = find(window, "removeDialog")
        tryCompare(dialog, "opened", true)
        acceptDialog(dialog)
        compare(snackbar.texts, ["Шкаф управления 'Второй' удален"])
        compare(stored("SELECT phone_number FROM Stations"), [["1"]])
        compare(StationsListModel.rowCount(), 1)
    }

    function storedOrder() {
        return stored("SELECT Stations.phone_number FROM StationsSortOrder JOIN Stations"
                      + " ON Stations.id = StationsSortOrder.station_id ORDER BY StationsSortOrder.station_index")
                .map(row => row[0])
    }

    // A drag reorders the stored display order at once.
    function test_dragStoresOrder() {
        openProfile([{ "name": "A", "phone": "1" }, { "name": "B", "phone": "2" }, { "name": "C", "phone": "3" },
                     { "name": "D", "phone": "4" }])
        const window = showPage()
        const grid = window.page.grid
        const tile = grid.itemAtIndex(3)
        const start = tile.mapToItem(grid, tile.width / 2, tile.height / 2)
        mousePress(grid, start.x, start.y)
        tryVerify(() => tile.held, 10000, "the tile was not lifted")
        mouseMove(grid, start.x + 4, start.y + 4, 10, Qt.LeftButton)
        mouseMove(grid, start.x + 8, start.y + 8, 10, Qt.LeftButton)
        tryVerify(() => tile.drag.active, 10000, "the drag did not start")
        const target = grid.itemAtIndex(1)
        const end = target.mapToItem(grid, target.width / 2, target.height / 2)
        mouseMove(grid, end.x, end.y, 10, Qt.LeftButton)
        tryVerify(() => StationsListModel.indexByPhone("4") === 1, 10000, "the station did not move")
        mouseRelease(grid, end.x, end.y)
        tryCompare(tile, "held", false)
        compare(storedOrder(), ["1", "4", "2", "3"])
    }

    function settingsFile() {
        const database = mapProfile.databasePath()
        return JSON.parse(files.read(database.substring(0, database.lastIndexOf("/")) + "/settings.json"))
    }

    // The view menu's choice is stored in the profile's settings file.
    function test_viewModeStored() {
        openProfile([{ "name": "A", "phone": "1" }])
        const window = showPage()
        const menu = window.page.viewMenu
        for (const [item, mode] of [["compactTilesItem", "table"], ["largeTilesItem", "list"]]) {
            menu.open()
            tryCompare(menu, "opened", true)
            mouseClick(find(window, item))
            tryCompare(menu, "visible", false)
            compare(settingsFile().stations_view_mode, mode)
        }
    }
}
