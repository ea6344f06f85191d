import QtQuick
import QtQuick.Controls
import QtTest
import Fluid.Controls 1.1 as FLC

// The window's app bar shows the current page's title, left action and actions; the page
// stack tells pages whether they can go back.
TestCase {
    id: testCase
    name: "ApplicationWindow"
    when: windowShown

    Component {
        id: windowComponent
        FLC.ApplicationWindow {
            width: 640
            height: 400
            visible: true
        }
    }

    Component {
        id: pageComponent
        FLC.Page {
            id: page
            property int triggers: 0
            title: "Журнал"
            leftAction: FLC.Action {
                icon.name: page.canGoBack ? "navigation/arrow_back" : "navigation/menu"
                text: page.canGoBack ? "Назад" : "Меню"
                onTriggered: page.pop()
            }
            actions: [
                FLC.Action { text: "Поиск"; icon.name: "action/search"; onTriggered: page.triggers++ },
                FLC.Action { text: "Скрытое"; icon.name: "content/clear"; visible: false },
                FLC.Action { text: "Очистить журнал"; icon.name: "action/delete" },
                FLC.Action { text: "Экспорт"; icon.name: "content/save" },
                FLC.Action { text: "Обновить"; icon.name: "action/cached" },
                FLC.Action { text: "Настройки"; icon.name: "action/settings" }
            ]
        }
    }

    function shownButtons(appBar, name) {
        const found = []
        const visit = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name && child.visible)
                    found.push(child)
                visit(child)
            }
        }
        visit(appBar)
        return found
    }

    function test_appBarShowsTheCurrentPage() {
        const window = createTemporaryObject(windowComponent, testCase)
        const first = window.pageStack.push(pageComponent)
        const appBar = first.appBar
        compare(window.appBar.appBar, appBar)
        verify(appBar.visible)
        tryCompare(window.appBar, "height", appBar.height, 10000)
        compare(findChild(appBar, "titleLabel").text, "Журнал")

        // Six actions, one hidden, at most three as buttons: the other two in the overflow menu.
        const buttons = shownButtons(appBar, "actionButton")
        compare(buttons.length, 3)
        compare(buttons[0].action.text, "Поиск")
        compare(buttons[0].toolTip, "Поиск")
        compare(appBar.overflowActions.length, 2)
        verify(findChild(appBar, "overflowButton").visible)
        mouseClick(buttons[0])
        compare(first.triggers, 1)

        appBar.maxActionCount = 5
        compare(shownButtons(appBar, "actionButton").length, 5)
        verify(!findChild(appBar, "overflowButton").visible)
    }

    function test_canGoBackAndPop() {
        const window = createTemporaryObject(windowComponent, testCase)
        const first = window.pageStack.push(pageComponent)
        compare(first.canGoBack, false)
        compare(first.pop(), false)
        compare(first.leftAction.text, "Меню")

        const second = window.pageStack.push(pageComponent, { title: "Шкаф 1" })
        compare(second.canGoBack, true)
        compare(second.leftAction.text, "Назад")
        compare(window.appBar.appBar, second.appBar)
        verify(!first.appBar.visible)
        compare(findChild(second.appBar, "titleLabel").text, "Шкаф 1")

        tryCompare(window.pageStack, "busy", false, 10000)
        mouseClick(findChild(second.appBar, "leftActionButton"))
        tryCompare(window.pageStack, "depth", 1, 10000)
        compare(window.appBar.appBar, first.appBar)
        verify(first.appBar.visible)
    }

    function test_backKeyPops() {
        const window = createTemporaryObject(windowComponent, testCase)
        window.pageStack.push(pageComponent)
        const second = window.pageStack.push(pageComponent)
        window.requestActivate()
        tryCompare(window, "active", true, 10000)
        second.forceActiveFocus()
        keyClick(Qt.Key_Back)
        tryCompare(window.pageStack, "depth", 1, 10000)
    }

    function test_barHeightPaddingAndAnimationSwitch() {
        const window = createTemporaryObject(windowComponent, testCase)
        window.appBar.animated = false
        const page = window.pageStack.push(pageComponent)
        page.appBar.height = 64
        compare(window.appBar.height, 64)
        page.appBar.height = 48
        compare(window.appBar.height, 48)
        page.appBar.elevation = 0
        compare(window.appBar.Material.elevation, 0)

        window.appBar.leftPadding = 120
        window.pageStack.anchors.leftMargin = 120
        waitForItemPolished(window.appBar)
        compare(page.appBar.mapToItem(window.contentItem, 0, 0).x, 120)
        compare(window.pageStack.x, 120)
    }

    function test_attachedWindowReachesThePageStack() {
        const window = createTemporaryObject(windowComponent, testCase)
        const page = window.pageStack.push(pageComponent)
        compare(page.ApplicationWindow.window.pageStack, window.pageStack)
    }

    function test_contentReplacesTheTitle() {
        const window = createTemporaryObject(windowComponent, testCase)
        const page = window.pageStack.push(pageComponent)
        const field = createTemporaryQmlObject("import QtQuick.Controls\nTextField {}", testCase)
        page.appBar.content = field
        verify(!findChild(page.appBar, "titleLabel").visible)
        verify(field.width > 100)
        compare(field.height, page.appBar.height)
    }
}
