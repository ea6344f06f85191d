import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import "qrc:/" as Main

// The navigation drawer in a window of its own, over the fake navigator and profiles.
PageTestCase {
    name: "LeftSidebar"

    Component {
        id: windowWithDrawer

        ShellWindow {
            readonly property alias drawer: drawer

            Main.LeftSidebar {
                id: drawer
                objectName: "leftSidebar"
            }
        }
    }

    Component {
        id: page

        Item {
        }
    }

    function createDrawer(width) {
        const window = createWindow(windowWithDrawer, { "width": width === undefined ? 1000 : width })
        verify(window !== null)
        waitForFrame(window.contentItem)
        return window.drawer
    }

    function rowTexts(drawer) {
        const list = find(drawer, "profileList")
        const texts = []
        for (let i = 0; i < list.count; ++i)
            texts.push(find(list, "profileRow" + i).text)
        return texts
    }

    function test_width_data() {
        return [
            { tag: "wide", width: 1000, expected: 320 },
            { tag: "narrow", width: 364, expected: 300 }
        ]
    }

    function test_width(data) {
        const drawer = createDrawer(data.width)
        tryCompare(drawer, "width", data.expected)
    }

    // Below 960 px of content the drawer turns modal and closed; back above, docked again.
    function test_dockedAndModal() {
        const drawer = createDrawer(1000)
        verify(!drawer.mobileAspect)
        verify(!drawer.modal)
        verify(!drawer.interactive)
        tryCompare(drawer, "position", 1)
        verify(drawer.visible)

        drawer.appWindow.width = 900
        tryCompare(drawer, "mobileAspect", true)
        verify(drawer.modal)
        verify(drawer.interactive)
        tryCompare(drawer, "position", 0)
        tryCompare(drawer, "visible", false)

        drawer.open()
        tryCompare(drawer, "position", 1)
        verify(drawer.visible)

        drawer.appWindow.width = 1000
        tryCompare(drawer, "modal", false)
        tryCompare(drawer, "position", 1)
        verify(drawer.visible)
    }

    // The docked drawer gives way while a third page lies on the stack.
    function test_hiddenOverThirdPage() {
        const drawer = createDrawer(1000)
        const stack = drawer.appWindow.pageStack
        stack.push(page, {}, QC2.StackView.Immediate)
        stack.push(page, {}, QC2.StackView.Immediate)
        verify(drawer.visible)
        stack.push(page, {}, QC2.StackView.Immediate)
        tryCompare(drawer, "visible", false)
        stack.pop(QC2.StackView.Immediate)
        tryCompare(drawer, "visible", true)
    }

    function test_header() {
        const drawer = createDrawer()
        compare(find(drawer, "drawerTitle").text, "ПИРУН")
        compare(find(drawer, "drawerProductName").text, "Dravin Skelvar")
        const current = find(drawer, "currentProfileItem")
        compare(current.text, "Текущий профиль")
        compare(current.subText, "По-умолчанию")
        profilesManager.profiles = [{ "name": "default", "description": "" }, { "name": "Север", "description": "" }]
        profilesManager.currentProfile = "Север"
        compare(current.subText, "Север")
    }

    // Seven entries; a link is highlighted while its page shows.
    function test_links() {
        const drawer = createDrawer()
        const expected = [["stations", "Шкафы управления"], ["map", "Карта"], ["mass_operations", "Массовые операции"],
                          ["log", "Журнал"], ["settings", "Настройки"], ["about", "О программе"]]
        nav.currentLink = "stations"
        for (let i = 0; i < expected.length; ++i) {
            const entry = find(drawer, "link_" + expected[i][0])
            compare(entry.text, expected[i][1])
            compare(entry.highlighted, i === 0)
        }
        compare(find(drawer, "exitItem").text, "Выход")
        nav.currentLink = "log"
        verify(find(drawer, "link_log").highlighted)
        verify(!find(drawer, "link_stations").highlighted)
    }

    function test_chooseLink_data() {
        return [
            { tag: "docked", width: 1000, closes: false },
            { tag: "modal", width: 900, closes: true }
        ]
    }

    // A link shows its page; a modal drawer then closes.
    function test_chooseLink(data) {
        const drawer = createDrawer(data.width)
        if (data.closes) {
            drawer.open()
            tryCompare(drawer, "opened", true)
        }
        mouseClick(find(drawer, "link_map"))
        compare(nav.log.count("show"), 1)
        compare(nav.log.arg("show"), "map")
        tryCompare(drawer, "visible", !data.closes)
    }

    function test_backKeyClosesModal() {
        const drawer = createDrawer(900)
        drawer.open()
        tryCompare(drawer, "opened", true)
        fakes.sendKey(drawer.appWindow, Qt.Key_Back, "release")
        tryCompare(drawer, "visible", false)
    }

    function test_profileList() {
        profilesManager.profiles = [{ "name": "default", "description": "" }, { "name": "Север", "description": "" },
                                    { "name": "Юг", "description": "Южный район" }]
        profilesManager.currentProfile = "Юг"
        const drawer = createDrawer()
        const list = find(drawer, "profileList")
        compare(list.height, 0)

        mouseClick(find(drawer, "currentProfileItem"))
        verify(drawer.profilesExpanded)
        tryCompare(list, "height", drawer.height - 128)
        compare(rowTexts(drawer), ["По-умолчанию", "Север", "Юг"])
        verify(!find(list, "profileRow0").highlighted)
        verify(find(list, "profileRow2").highlighted)
        verify(find(list, "profileRow1").enabled)

        mouseClick(find(list, "collapseProfilesItem"))
        verify(!drawer.profilesExpanded)
        tryCompare(list, "height", 0)
    }

    // A profile fixed at start-up cannot be switched: one row says so, disabled, not highlighted.
    function test_fixedProfile() {
        profilesManager.canChangeProfile = false
        const drawer = createDrawer()
        drawer.profilesExpanded = true
        const list = find(drawer, "profileList")
        compare(rowTexts(drawer), ["Выбран параметром запуска"])
        const row = find(list, "profileRow0")
        verify(!row.enabled)
        verify(!row.highlighted)
    }

    function test_switchProfile_data() {
        return [
            { tag: "from the station page", link: "station", leaves: true },
            { tag: "from the log", link: "log", leaves: false }
        ]
    }

    // Leaving the station page comes before the switch; any other page stays.
    function test_switchProfile(data) {
        profilesManager.profiles = [{ "name": "default", "description": "" }, { "name": "Север", "description": "" }]
        const drawer = createDrawer()
        nav.currentLink = data.link
        drawer.profilesExpanded = true
        const list = find(drawer, "profileList")
        tryCompare(list, "height", drawer.height - 128)
        mouseClick(find(list, "profileRow1"))

        compare(profilesManager.log.count("setCurrentProfile"), 1)
        compare(profilesManager.log.arg("setCurrentProfile"), "Север")
        compare(profilesManager.currentProfile, "Север")
        if (data.leaves) {
            compare(nav.log.count("show"), 1)
            compare(nav.log.arg("show"), "stations")
            verify(nav.log.seq("show") < profilesManager.log.seq("setCurrentProfile"))
        } else {
            compare(nav.log.count("show"), 0)
        }
        verify(drawer.profilesExpanded)
        verify(find(list, "profileRow1").highlighted)
    }

    function test_manageProfiles() {
        const drawer = createDrawer(900)
        drawer.open()
        drawer.profilesExpanded = true
        tryCompare(drawer, "opened", true)
        const list = find(drawer, "profileList")
        tryCompare(list, "height", drawer.height - 128)
        const manage = find(list, "manageProfilesItem")
        verify(!manage.highlighted)
        mouseClick(manage)
        compare(nav.log.arg("show"), "profiles")
        verify(manage.highlighted)
        tryCompare(drawer, "visible", false)
    }

    function test_collapseLeavesProfilesPage_data() {
        return [
            { tag: "on the profiles page", link: "profiles", shows: ["stations"] },
            { tag: "elsewhere", link: "log", shows: [] }
        ]
    }

    // Folding the list in while the profiles page shows leaves that page.
    function test_collapseLeavesProfilesPage(data) {
        const drawer = createDrawer()
        drawer.profilesExpanded = true
        nav.currentLink = data.link
        drawer.profilesExpanded = false
        compare(nav.log.count("show"), data.shows.length)
        if (data.shows.length > 0)
            compare(nav.log.arg("show"), data.shows[0])
    }
}
