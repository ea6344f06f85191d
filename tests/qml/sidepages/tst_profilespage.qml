import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import "qrc:/" as Main

// The profiles page over the fake profiles manager: rows, the profile menu's rules, the text
// dialog and the outcomes told in the snackbar.
PageTestCase {
    name: "ProfilesPage"

    Component {
        id: shellWindow

        ShellWindow {
        }
    }

    Component {
        id: profilesPage

        Main.ProfilesPage {
        }
    }

    Component {
        id: otherPage

        Item {
        }
    }

    function setUp() {
        profilesManager.profiles = [
            { "name": "default", "description": "не показывается" },
            { "name": "Север", "description": "Северный район" },
            { "name": "Юг", "description": "" }
        ]
        profilesManager.currentProfile = "Север"
        profilesManager.log.clear()
    }

    function showPage() {
        const window = createWindow(shellWindow)
        window.pageStack.push(profilesPage, {}, QC2.StackView.Immediate)
        waitForFrame(window.contentItem)
        return window
    }

    function openMenu(window, profile) {
        const menu = find(window, "profileMenu")
        mouseClick(find(window, "profileMenuButton_" + profile))
        tryCompare(menu, "opened", true)
        compare(menu.profile, profile)
        return menu
    }

    // Types a text into the open text dialog and confirms it with "Ок" or Enter.
    function answer(window, text, byEnter) {
        const dialog = find(window, "profileTextDialog")
        tryCompare(dialog, "opened", true)
        const field = find(dialog, "profileTextField")
        compare(field.text, "", "the field starts empty")
        tryVerify(() => field.textInput.activeFocus)
        field.text = text
        if (byEnter)
            keyClick(Qt.Key_Return)
        else
            mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
    }

    function test_rows() {
        const window = showPage()
        const list = find(window, "profilesList")
        tryCompare(list, "count", 3)
        const first = find(window, "profileRow_default")
        compare(first.text, "По-умолчанию")
        compare(first.subText, "Начальный профиль пользователя")
        verify(!first.highlighted)
        const north = find(window, "profileRow_Север")
        compare(north.subText, "Северный район")
        verify(north.highlighted)

        mouseClick(find(window, "profileRow_Юг"))
        compare(profilesManager.log.args("setCurrentProfile"), ["Юг"])
        tryVerify(() => find(window, "profileRow_Юг").highlighted)
    }

    function test_menuRules_data() {
        return [
            { tag: "current", profile: "Север",
              enabled: { renameItem: false, describeItem: true, copyItem: true, exportItem: true, removeItem: false } },
            { tag: "default", profile: "default",
              enabled: { renameItem: false, describeItem: false, copyItem: true, exportItem: true, removeItem: false } },
            { tag: "another", profile: "Юг",
              enabled: { renameItem: true, describeItem: true, copyItem: true, exportItem: true, removeItem: true } }
        ]
    }

    function test_menuRules(data) {
        const window = showPage()
        const menu = openMenu(window, data.profile)
        compare(menu.width, 320)
        for (const name in data.enabled)
            compare(find(menu, name).enabled, data.enabled[name], name)
        const texts = []
        for (let i = 0; i < menu.count; ++i)
            texts.push(menu.itemAt(i).text || "|")
        compare(texts, ["Переименовать...", "Установить описание...", "Копировать...", "Экспортировать", "|", "Удалить"])
    }

    function test_fixedProfile() {
        profilesManager.canChangeProfile = false
        const window = showPage()
        const row = find(window, "profileRow_Юг")
        verify(!row.enabled)
        verify(!find(window, "profileMenuButton_Юг").enabled)
        mouseClick(row)
        compare(profilesManager.log.count("setCurrentProfile"), 0)

        const add = find(window, "addProfileButton")
        verify(add.enabled)
        mouseClick(add)
        answer(window, "Новый")
        compare(profilesManager.log.args("addProfile"), ["Новый"])
        const importAction = window.pageStack.currentItem.actions[0]
        verify(importAction.enabled)
        compare(importAction.text, "Импорт из файла")
    }

    function test_operations_data() {
        return [
            { tag: "add", profile: "", item: "", text: "Запад", call: "addProfile", args: ["Запад"], result: true, message: [] },
            { tag: "add existing", profile: "", item: "", text: "Юг", call: "addProfile", args: ["Юг"], result: false,
              message: ["Создание профиля не удалось, возможно что профиль с таким именем уже существует"] },
            { tag: "rename", profile: "Юг", item: "renameItem", text: "Восток", call: "renameProfile",
              args: ["Юг", "Восток"], result: true, message: [] },
            { tag: "rename refused", profile: "Юг", item: "renameItem", text: "Север", call: "renameProfile",
              args: ["Юг", "Север"], result: false,
              message: ["Переименование не удалось, возможно что профиль с таким именем уже существует"] },
            { tag: "copy", profile: "default", item: "copyItem", text: "Копия", call: "copyProfile",
              args: ["default", "Копия"], result: true, message: [] },
            { tag: "copy refused", profile: "default", item: "copyItem", text: "Юг", call: "copyProfile",
              args: ["default", "Юг"], result: false,
              message: ["Копирование не удалось, возможно что профиль с таким именем уже существует"] },
            { tag: "empty description", profile: "Север", item: "describeItem", text: "", call: "setDescription",
              args: ["Север", ""], result: true, message: [] }
        ]
    }

    function test_operations(data) {
        const window = showPage()
        if (data.item === "") {
            mouseClick(find(window, "addProfileButton"))
        } else {
            const menu = openMenu(window, data.profile)
            mouseClick(find(menu, data.item))
        }
        answer(window, data.text, data.tag === "rename")
        compare(profilesManager.log.args(data.call), data.args)
        compare(snackbar.texts, data.message)
        verify(profilesManager.log.count("setCurrentProfile") === 0, "a new profile does not become current")
    }

    function test_cancelCallsNothing() {
        const window = showPage()
        mouseClick(find(window, "addProfileButton"))
        const dialog = find(window, "profileTextDialog")
        tryCompare(dialog, "opened", true)
        compare(find(dialog, "dialogTitle").text, "Добавление")
        compare(find(dialog, "profileTextField").label, "Новый профиль")
        find(dialog, "profileTextField").text = "Не надо"
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog, "visible", false)
        compare(profilesManager.log.count("addProfile"), 0)
    }

    function test_removeAsksFirst_data() {
        return [
            { tag: "removed", result: true, message: "Профиль 'Юг' успешно удален" },
            { tag: "folder left", result: false, message: "Не удалось удалить профиль 'Юг', папка не пуста" }
        ]
    }

    function test_removeAsksFirst(data) {
        profilesManager.results = { "removeProfile": data.result }
        const window = showPage()
        const dialog = find(window, "removeProfileDialog")

        mouseClick(find(openMenu(window, "Юг"), "removeItem"))
        tryCompare(dialog, "opened", true)
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog, "visible", false)
        compare(profilesManager.log.count("removeProfile"), 0)

        mouseClick(find(openMenu(window, "Юг"), "removeItem"))
        tryCompare(dialog, "opened", true)
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
        compare(profilesManager.log.args("removeProfile"), ["Юг"])
        compare(snackbar.texts, [data.message])
    }

    function test_exportAndImport_data() {
        return [
            { tag: "exported", result: true, typed: "a", file: "a.dgsm-profile", message: "Профиль 'Юг' экспортирован" },
            { tag: "refused", result: false, typed: "b.dgsm-profile", file: "b.dgsm-profile",
              message: "Не удалось экспортировать профиль 'Юг'" }
        ]
    }

    function test_exportAndImport(data) {
        profilesManager.results = { "exportProfile": data.result, "importProfile": data.result,
                                    "importError": "Файл не является файлом профиля" }
        const window = showPage()
        const list = find(window, "profilesList")
        const before = Qt.formatDateTime(new Date(), "yyyy_MM_dd_HHmmss")
        openMenu(window, "Юг").close()
        const name = list.profileMenu.suggestedFileName
        const match = /^Юг_(\d{4}_\d{2}_\d{2}_\d{6})\.dgsm-profile$/.exec(name)
        verify(match !== null, name)
        verify(match[1] >= before, match[1])

        list.exportTo("file:///tmp/out/" + data.typed)
        compare(profilesManager.log.args("exportProfile"), ["Юг", "file:///tmp/out/" + data.file])
        compare(snackbar.texts, [data.message])

        list.importFrom("file:///tmp/out/" + data.file)
        answer(window, "Импорт")
        compare(profilesManager.log.args("importProfile"), ["file:///tmp/out/" + data.file, "Импорт"])
        compare(snackbar.texts.slice(1),
                data.result ? [] : ["Импорт не удался: Файл не является файлом профиля"])
    }

    function test_leavingFoldsDrawerList() {
        leftSidebar.profilesExpanded = true
        const window = showPage()
        verify(leftSidebar.profilesExpanded)
        window.pageStack.push(otherPage, {}, QC2.StackView.Immediate)
        tryCompare(leftSidebar, "profilesExpanded", false)
    }

    function test_backKeyShowsStations() {
        const window = showPage()
        window.pageStack.currentItem.forceActiveFocus()
        fakes.sendKey(window, Qt.Key_Back)
        compare(nav.log.arg("show"), "stations")
    }
}
