import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtTest
import PageTest

// The program's main window, loaded from qrc:/main.qml over the fakes: afresh where the start
// matters, else one window shared by the test functions.
PageTestCase {
    name: "MainWindow"

    function test_title() {
        const window = sharedMainWindow()
        compare(window.title, "Dravin Skelvar 1.10.1")
        compare(window.locale.name, "ru_RU")
    }

    // The stations page shows first; the preloaded pages exist, hidden, from the start.
    function test_startsOnStations() {
        const window = loadMainWindow()
        const nav = find(window, "nav")
        compare(nav.currentLink, "stations")
        compare(window.pageStack.depth, 1)
        compare(window.pageStack.currentItem.title, "Шкафы управления")
        compare(window.pageStack.currentItem.viewMode, "list")
    }

    function test_everyLinkShows_data() {
        return [
            { tag: "stations", link: "stations", title: "Шкафы управления", depth: 1 },
            { tag: "map", link: "map", title: "Карта", depth: 1 },
            { tag: "log", link: "log", title: "Журнал", depth: 1 },
            { tag: "settings", link: "settings", title: "Настройки", depth: 1 },
            { tag: "about", link: "about", title: "О программе", depth: 1 },
            { tag: "profiles", link: "profiles", title: "Профили пользователя", depth: 2 },
            { tag: "station", link: "station", title: "Шкаф 1", depth: 2 },
            { tag: "station_map", link: "station_map", title: "Шкаф 1", depth: 3 },
            { tag: "mass_schedule", link: "mass_schedule", title: "Редактирование расписаний", depth: 1 },
            { tag: "mass_operations", link: "mass_operations", title: "Массовые операции", depth: 1 }
        ]
    }

    function test_everyLinkShows(data) {
        const window = sharedMainWindow()
        const nav = find(window, "nav")
        const station = fakes.addStation({ "name": "Шкаф 1", "phone": "+70000000001" })
        if (data.depth > 1)
            nav.show("station", { "object": station })
        const page = nav.show(data.link, data.depth > 1 && data.link !== "profiles" ? { "object": station } : {})
        verify(page !== null)
        compare(nav.currentLink, data.link)
        compare(window.pageStack.currentItem, page)
        compare(window.pageStack.depth, data.depth)
        compare(page.title, data.title)
        tryCompare(page, "visible", true)
    }

    function test_unknownLink() {
        const window = sharedMainWindow()
        const nav = find(window, "nav")
        ignoreWarning("Could not find NAV PAGE 'nowhere'")
        compare(nav.show("nowhere"), null)
        compare(nav.currentLink, "stations")
        compare(window.pageStack.depth, 1)
    }

    // A level-2 page replaces another one of its level.
    function test_profilesReplacesStation() {
        const window = sharedMainWindow()
        const nav = find(window, "nav")
        nav.show("station", { "object": fakes.addStation({ "name": "A", "phone": "1" }) })
        nav.show("profiles")
        compare(window.pageStack.depth, 2)
        compare(nav.currentLink, "profiles")
        compare(window.pageStack.get(0).objectName, "stations")
    }

    // The station page is one instance whose station changes; it starts on the placeholder.
    function test_stationPageKeepsOneInstance() {
        const window = sharedMainWindow()
        const nav = find(window, "nav")
        const first = fakes.addStation({ "name": "A", "phone": "1" })
        const second = fakes.addStation({ "name": "B", "phone": "2" })
        const page = nav.show("station", { "object": first })
        compare(page.object, first)
        nav.show("stations")
        compare(nav.show("station", { "object": second }), page)
        compare(page.object, second)
    }

    // The coordinates map is made anew for each showing; shown again while on the stack, it
    // keeps its instance and takes the new values.
    function test_stationMapInstances() {
        const window = sharedMainWindow()
        const nav = find(window, "nav")
        const station = fakes.addStation({ "name": "A", "phone": "1", "coordinates": [55.7, 37.6] })
        let chosen = null
        const callback = function(point) { chosen = point }
        nav.show("station", { "object": station })
        const map = nav.show("station_map", { "object": station, "coordinates": [1, 2], "coordinatesCallback": callback })
        compare(window.pageStack.depth, 3)
        compare(map.coordinates, [1, 2])
        map.coordinatesCallback([3, 4])
        compare(chosen, [3, 4])

        compare(nav.show("station_map", { "coordinates": [5, 6] }), map)
        compare(map.coordinates, [5, 6])
        compare(window.pageStack.depth, 3)

        window.pageStack.pop(window.pageStack.get(1), QC2.StackView.Immediate)
        tryCompare(window.pageStack, "busy", false)
        compare(window.pageStack.depth, 2)
        const again = nav.show("station_map", { "object": station })
        verify(again !== map)
        compare(again.coordinates, [55.7, 37.6])
    }

    // The map page is created on its first showing and then kept.
    function test_mapPageIsKept() {
        const window = sharedMainWindow()
        const nav = find(window, "nav")
        const map = nav.show("map")
        compare(map.viewMode, "map")
        nav.show("log")
        compare(nav.show("map"), map)
    }

    function test_showError_data() {
        return [
            { tag: "no button text", button: undefined, expected: "Ок" },
            { tag: "empty button text", button: "", expected: "Ок" },
            { tag: "own button text", button: "Понятно", expected: "Понятно" }
        ]
    }

    function test_showError(data) {
        const window = sharedMainWindow()
        if (data.button === undefined)
            window.showError("T", "X")
        else
            window.showError("T", "X", data.button)
        const dialog = find(window, "errorDialog")
        tryCompare(dialog, "opened", true)
        compare(find(dialog, "dialogTitle").text, "T")
        compare(find(dialog, "errorDialogLabel").text, "X")
        const button = find(dialog, "dialogPositiveButton")
        compare(button.text, data.expected)
        verify(button.visible)
        verify(!find(dialog, "dialogNegativeButton").visible)
        mouseClick(button)
        tryCompare(dialog, "visible", false)
    }

    // Waits for the error dialog to show title and text, then closes it with its button.
    function closeError(dialog, title, text) {
        tryVerify(() => dialog.opened && dialog.title === title && dialog.label === text, 5000,
                  "the error dialog did not show " + title + ": " + text)
        compare(find(dialog, "errorDialogLabel").text, text)
        mouseClick(find(dialog, "dialogPositiveButton"))
    }

    // Errors told while the dialog shows one wait their turn; one told twice shows once.
    function test_errorsShowInTurn() {
        const window = sharedMainWindow()
        const dialog = find(window, "errorDialog")
        window.showError("T", "X")
        window.showError("T", "Y")
        window.showError("T", "X")
        window.showError("T", "Y")
        closeError(dialog, "T", "X")
        closeError(dialog, "T", "Y")
        tryCompare(dialog, "visible", false)
        compare(window.waitingErrors.length, 0)
    }

    // A settings or profile-list file that cannot be read is told at start, after an unusable
    // database and without hiding it; so is a settings file that cannot be read after a profile
    // switch.
    function test_unreadFilesAreTold() {
        pirunManager.databaseError = "База недоступна"
        profilesManager.readError = "Список профилей не прочитан"
        pirunSettings.readError = "Настройки не прочитаны"
        const window = loadMainWindow()
        const dialog = find(window, "errorDialog")
        closeError(dialog, "Ошибка базы данных", "База недоступна")
        closeError(dialog, "Ошибка чтения", "Список профилей не прочитан")
        closeError(dialog, "Ошибка чтения", "Настройки не прочитаны")
        tryCompare(dialog, "visible", false)

        pirunSettings.readError = ""
        wait(0)
        verify(!dialog.visible)
        pirunSettings.readError = "Настройки профиля north не прочитаны"
        closeError(dialog, "Ошибка чтения", "Настройки профиля north не прочитаны")
        tryCompare(dialog, "visible", false)
        // The shared window heard the same errors: its dialog is closed too, as a popup left open
        // when the engine ends crashes Qt 6.4.
        if (sharedWindowObject !== null) {
            sharedWindowObject.waitingErrors = []
            find(sharedWindowObject, "errorDialog").close()
            tryCompare(find(sharedWindowObject, "errorDialog"), "visible", false)
        }
    }

    Component {
        id: themeReference
        Item {
        }
    }

    function test_theme_data() {
        return [
            { tag: "light", dark: false, theme: Material.Light, accent: Material.Blue, shade: Material.Shade200,
              background: Qt.rgba(0.976, 0.98, 0.98, 1) },
            { tag: "dark", dark: true, theme: Material.Dark, accent: Material.Green, shade: Material.Shade900,
              background: "#1c1b1f" }
        ]
    }

    // The theme follows the setting while the program runs.
    function test_theme(data) {
        const window = sharedMainWindow()
        pirunSettings.darkTheme = data.dark
        // The style's own accent of that colour in that theme.
        const reference = createPage(themeReference)
        reference.Material.theme = data.theme
        reference.Material.accent = data.accent
        compare(window.Material.theme, data.theme)
        compare(window.Material.accent, reference.Material.accent)
        compare(window.Material.primary, Material.color(Material.Grey, data.shade))
        compare(window.Material.background, Qt.color(data.background))
        compare(window.color, Qt.color(data.background))
    }

    function test_stationsViewMode_data() {
        return [
            { tag: "list", mode: "list", expected: "list" },
            { tag: "table", mode: "table", expected: "table" },
            { tag: "map gives list", mode: "map", expected: "list" }
        ]
    }

    function test_stationsViewMode(data) {
        pirunSettings.stationsViewMode = data.mode
        const window = loadMainWindow()
        compare(window.pageStack.currentItem.viewMode, data.expected)
    }

    // Beside a docked drawer the pages and the app bar start at its right edge; a narrow window
    // has a modal drawer and nothing moves aside.
    function test_drawerRoom() {
        const window = loadMainWindow()
        const drawer = find(window, "leftSidebar")
        tryCompare(drawer, "width", 320)
        verify(!drawer.modal)
        tryCompare(window.pageStack.anchors, "leftMargin", 320)
        compare(window.appBar.leftPadding, 320)

        window.width = 900
        tryCompare(drawer, "modal", true)
        tryCompare(drawer, "position", 0)
        compare(window.pageStack.anchors.leftMargin, 0)
        compare(window.appBar.leftPadding, 0)
        compare(window.pageStack.x, 0)
        verify(!window.appBar.animated)
    }

    // The refresh menu stays centred in the window and at most 480 px wide.
    function test_refreshMenuPlacement_data() {
        return [
            { tag: "wide", width: 1000, height: 600, expected: 480 },
            { tag: "narrow", width: 500, height: 500, expected: 404 }
        ]
    }

    function test_refreshMenuPlacement(data) {
        const window = sharedMainWindow()
        window.width = data.width
        window.height = data.height
        const menu = find(window, "refreshMenu")
        menu.open()
        tryCompare(menu, "opened", true)
        tryCompare(menu, "width", data.expected)
        compare(menu.x, Math.floor((window.contentItem.width - menu.width) / 2))
        compare(menu.y, Math.floor((window.contentItem.height - menu.height) / 2))

        // It follows the window while open.
        window.width = data.width + 200
        tryCompare(menu, "width", Math.min(480, data.width + 200 - 96))
        tryCompare(menu, "x", Math.floor((window.contentItem.width - menu.width) / 2))

        // The shared window as it was for the next test.
        menu.close()
        tryCompare(menu, "visible", false)
        window.width = 1000
        window.height = 600
    }

    // The window's shared objects reach the pages by name.
    function test_sharedObjects() {
        const window = sharedMainWindow()
        verify(find(window, "snackbar") !== null)
        const dateDialog = window.dateDialog
        verify(dateDialog !== null)
        compare(dateDialog.locale.name, "ru_RU")
        compare(find(window, "drawerTitle").font.family, "Roboto Condensed")
    }
}
