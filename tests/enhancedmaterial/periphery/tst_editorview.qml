import QtQuick
import QtQuick.Controls as QC2
import QtTest
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// EditorView: one editor for the selected row beside the list when wide; below 500 wide the
// list alone, the editor on a page pushed onto the window's page stack and Back closing it.
Item {
    id: root
    width: 900
    height: 500

    property var destroyedEditors: []

    ListModel {
        id: stations
        ListElement { name: "Северная" }
        ListElement { name: "Южная" }
        ListElement { name: "Восточная" }
        ListElement { name: "Западная подстанция с очень длинным названием у самой реки" }
    }

    ListModel {
        id: otherStations
        ListElement { name: "Первая" }
        ListElement { name: "Вторая" }
    }

    Component {
        id: editorComponent

        Rectangle {
            required property int index
            required property string name
            objectName: "editor"
            color: "lightsteelblue"
            implicitWidth: 300
            implicitHeight: 200
            Component.onDestruction: root.destroyedEditors = root.destroyedEditors.concat([name])
        }
    }

    Component {
        id: rowComponent
        EM.EditorViewDelegate {
            required property int index
            required property string name
            text: name
        }
    }

    Component {
        id: viewComponent
        EM.EditorView {
            width: 800
            height: 400
            delegate: editorComponent
            listDelegate: rowComponent
        }
    }

    Component {
        id: windowComponent

        FLC.ApplicationWindow {
            readonly property alias view: editorView
            width: 450
            height: 500
            visible: true
            appBar.animated: false

            initialPage: FLC.Page {
                title: "Станции"

                EM.EditorView {
                    id: editorView
                    anchors.fill: parent
                    model: stations
                    delegate: editorComponent
                    listDelegate: rowComponent
                }
            }
        }
    }

    TestCase {
        id: testCase
        name: "EditorView"
        when: windowShown

        function init() {
            root.destroyedEditors = []
        }

        function rowItem(view, index) {
            view.list.forceLayout()
            const item = view.list.itemAtIndex(index)
            verify(item, "row " + index + " is built")
            return item
        }

        function test_wideViewShowsTheSelectedRowsEditor() {
            const view = createTemporaryObject(viewComponent, root, { model: stations })
            compare(view.mobile, false)
            compare(view.currentIndex, 0)
            const first = view.currentItem
            verify(first !== null)
            compare(first.name, "Северная")
            compare(first.index, 0)
            // The editor fills the area right of the list, its scroll bar and the divider.
            const area = first.parent
            compare(area.objectName, "editorArea")
            compare(first.width, area.width)
            compare(first.height, view.height)
            compare(area.x, view.listWidth + 6 + 1)
            compare(area.width, view.width - area.x)
            compare(view.implicitWidth, 300)
            verify(rowItem(view, 0).highlighted)

            mouseClick(rowItem(view, 2))
            compare(view.currentIndex, 2)
            verify(view.currentItem !== first)
            compare(view.currentItem.name, "Восточная")
            tryCompare(root, "destroyedEditors", ["Северная"], 10000)
            compare(Array.from(area.children).filter(child => child.objectName === "editor").length, 1)
            verify(rowItem(view, 2).highlighted)
            compare(rowItem(view, 0).highlighted, false)

            view.deactivateView()
            compare(view.currentIndex, -1)
            compare(view.currentItem, null)
            tryCompare(root, "destroyedEditors", ["Северная", "Восточная"], 10000)
        }

        function test_modelFilledLaterGetsItsEditor() {
            const model = createTemporaryQmlObject("import QtQuick\nListModel {}", root)
            const view = createTemporaryObject(viewComponent, root, { model: model })
            compare(view.currentIndex, 0)
            compare(view.currentItem, null)
            model.append({ name: "Новая" })
            tryVerify(() => view.currentItem !== null, 10000)
            compare(view.currentItem.name, "Новая")
            model.append({ name: "Ещё одна" })
            compare(view.currentItem.name, "Новая")
        }

        function test_replacedModelRebuildsTheEditor() {
            const view = createTemporaryObject(viewComponent, root, { model: stations })
            view.currentIndex = 1
            compare(view.currentItem.name, "Южная")
            view.model = otherStations
            // The list starts the new model at its first row; its editor comes from the new model.
            tryVerify(() => view.currentItem !== null && view.currentIndex >= 0
                            && view.currentItem.name === otherStations.get(view.currentIndex).name, 10000)
        }

        function test_headerAndFooterFrameTheList() {
            const view = createTemporaryObject(viewComponent, root, { model: stations })
            const header = createTemporaryQmlObject("import QtQuick\nRectangle { width: 200; height: 40 }", root)
            const footer = createTemporaryQmlObject("import QtQuick\nRectangle { width: 200; height: 30 }", root)
            view.header = [header]
            view.footer = [footer]
            tryCompare(view.list, "y", 40, 10000)
            compare(view.list.height, view.height - 40 - 30)
            compare(footer.mapToItem(view, 0, 0).y, view.height - 30)
        }

        function test_elidedRowsHaveATooltip() {
            const view = createTemporaryObject(viewComponent, root, { model: stations })
            const longRow = rowItem(view, 3)
            verify(longRow.label !== null)
            verify(longRow.label.width < longRow.label.implicitWidth, "the long name is elided")
            const shortRow = rowItem(view, 0)
            compare(shortRow.label.width >= shortRow.label.implicitWidth, true)
        }

        function test_narrowViewPushesTheEditorPage() {
            const window = createTemporaryObject(windowComponent, testCase)
            verify(window)
            const view = window.view
            const stack = window.pageStack
            tryCompare(window, "active", true, 10000)
            compare(view.mobile, true)
            compare(view.currentIndex, -1)
            compare(view.currentItem, null)
            compare(view.list.x, 6)
            compare(view.list.width, view.width - 12)
            verify(view.list.compact)
            verify(rowItem(view, 0).showDivider)

            mouseClick(rowItem(view, 1))
            compare(view.currentIndex, 1)
            tryCompare(stack, "currentItem", view.page, 10000)
            compare(stack.depth, 2)
            compare(view.page.title, "Южная")
            verify(view.page.leftAction.visible)
            compare(view.page.leftAction.icon.name, "navigation/arrow_back")
            compare(view.page.leftAction.text, "Назад")
            const editor = view.currentItem
            compare(editor.name, "Южная")
            verify(editor.parent.parent === view.page.contentItem || editor.parent.parent === view.page,
                   "the editor lies on the page")
            tryVerify(() => editor.width === view.page.width, 10000)

            view.page.leftAction.trigger()
            tryCompare(stack, "depth", 1, 10000)
            tryCompare(view, "currentIndex", -1, 10000)
            compare(view.currentItem, null)
            tryCompare(root, "destroyedEditors", ["Южная"], 10000)
            compare(stack.currentItem.title, "Станции")

            // Another row opens the page again.
            mouseClick(rowItem(view, 2))
            tryCompare(stack, "currentItem", view.page, 10000)
            compare(view.currentItem.name, "Восточная")
            view.page.leftAction.trigger()
            tryCompare(view, "currentIndex", -1, 10000)
        }

        function test_failedPushIsRetried() {
            const window = createTemporaryObject(windowComponent, testCase)
            const view = window.view
            tryCompare(window, "active", true, 10000)
            let attempts = 0
            // The first two pushes come while the stack is busy with another page.
            view.stackPush = function(item, properties, operation) {
                if (++attempts > 2)
                    window.pageStack.push(item)
            }
            mouseClick(rowItem(view, 0))
            tryCompare(window.pageStack, "currentItem", view.page, 10000)
            compare(attempts, 3)
            wait(300)
            compare(attempts, 3, "no pushes once the page is on top")
            compare(window.pageStack.depth, 2)
        }

        function test_widthSwitchesBetweenModes() {
            const window = createTemporaryObject(windowComponent, testCase)
            const view = window.view
            tryCompare(window, "active", true, 10000)
            compare(view.currentIndex, -1)

            window.width = 800
            tryCompare(view, "mobile", false, 10000)
            compare(view.currentIndex, 0, "widening with no selection opens row 0")
            compare(view.currentItem.name, "Северная")
            compare(window.pageStack.depth, 1)
            compare(view.list.x, 0)
            compare(view.list.width, view.listWidth)

            view.currentIndex = 2
            window.width = 450
            tryCompare(view, "mobile", true, 10000)
            compare(view.currentIndex, -1, "narrowing clears the selection")
            compare(view.currentItem, null)
            compare(window.pageStack.depth, 1)
        }
    }
}
