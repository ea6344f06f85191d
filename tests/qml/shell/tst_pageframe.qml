import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import "qrc:/" as Main

// The frame every page has, on the placeholder page, in a window of its own over the fake drawer.
PageTestCase {
    name: "PageFrame"

    Component {
        id: shellWindow

        ShellWindow {
        }
    }

    Component {
        id: placeholder

        Main.PlaceholderPage {
            title: "Страница"
        }
    }

    function showPages(count) {
        const window = createWindow(shellWindow)
        for (let i = 0; i < count; ++i)
            window.pageStack.push(placeholder, {}, QC2.StackView.Immediate)
        waitForFrame(window.contentItem)
        return window
    }

    function test_menuAction_data() {
        return [
            { tag: "docked drawer", narrow: false, visible: false },
            { tag: "modal drawer", narrow: true, visible: true }
        ]
    }

    // With nothing to go back to, the left action opens the drawer, shown only while it is modal.
    function test_menuAction(data) {
        leftSidebar.mobileAspect = data.narrow
        const window = showPages(1)
        const action = window.pageStack.currentItem.leftAction
        compare(action.icon.name, "navigation/menu")
        compare(action.text, "Меню")
        compare(action.toolTip, "Меню навигации")
        compare(action.visible, data.visible)
        compare(find(window, "leftActionButton").visible, data.visible)
        if (!data.visible)
            return
        mouseClick(find(window, "leftActionButton"))
        compare(leftSidebar.log.count("open"), 1)
        compare(window.pageStack.depth, 1)
    }

    function test_backAction() {
        const window = showPages(2)
        const action = window.pageStack.currentItem.leftAction
        compare(action.icon.name, "navigation/arrow_back")
        compare(action.text, "Назад")
        verify(action.visible)
        mouseClick(find(window, "leftActionButton"))
        tryCompare(window.pageStack, "depth", 1)
        compare(leftSidebar.log.count("open"), 0)
    }

    function test_backKey_data() {
        return [
            { tag: "pops", pages: 2, depth: 1, opens: 0 },
            { tag: "opens the drawer", pages: 1, depth: 1, opens: 1 }
        ]
    }

    function test_backKey(data) {
        leftSidebar.mobileAspect = true
        const window = showPages(data.pages)
        window.pageStack.currentItem.forceActiveFocus()
        fakes.sendKey(window, Qt.Key_Back)
        tryCompare(window.pageStack, "depth", data.depth)
        compare(leftSidebar.log.count("open"), data.opens)
    }
}
