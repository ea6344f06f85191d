import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQml.Models
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// Master and detail: a narrow list of items at the left and, beside it, the editor that
// `delegate` builds for the selected row (only for that row). Narrower than 500 (`mobile`),
// the list takes the whole width and the editor opens as a page pushed onto the window's
// page stack; going back from it clears the selection.
FocusScope {
    id: view

    property alias model: listView.model
    property alias currentIndex: listView.currentIndex
    property alias listDelegate: listView.delegate
    property alias delegate: delegateModel.delegate
    property alias header: headerColumn.children
    property alias footer: footerColumn.children
    property var currentItem: null
    property alias list: listView
    property real listWidth: 200
    property bool mobile: width < 500
    property alias page: pageView
    // How the editor page is pushed: onto the page stack of the window that holds the view,
    // unless it is on top already.
    property var stackPush: function(item, properties, operation) {
        const stack = pageStack()
        if (stack && stack.currentItem !== item)
            stack.push(item, properties, operation)
    }

    implicitWidth: viewLoader.implicitWidth
    implicitHeight: viewLoader.implicitHeight

    function deactivateView() {
        currentIndex = -1
    }

    function pageStack() {
        const window = ApplicationWindow.window as FLC.ApplicationWindow
        return window ? window.pageStack : null
    }

    // Puts the selected row, and only it, into the group the editor repeater shows.
    function showCurrent() {
        const items = delegateModel.items
        const row = currentIndex
        if (row < 0 || row >= items.count)
            return
        items.addGroups(row, 1, "display")
        if (row > 0)
            items.removeGroups(0, row, "display")
        if (row < items.count - 1)
            items.removeGroups(row + 1, items.count - row - 1, "display")
    }

    // The editor page waits on the window's overlay while it is not pushed. It is put there
    // rather than bound there: a binding would keep it from moving onto the page stack.
    function parkPage() {
        if (pageView.StackView.view === null)
            pageView.parent = Overlay.overlay
    }

    Window.onWindowChanged: parkPage()

    function closeLeftPage() {
        const stack = pageView.StackView.view
        if (mobile && (stack === null || pageView.StackView.index < 0 || pageView.StackView.index >= stack.depth))
            currentIndex = -1
    }

    Component.onCompleted: {
        parkPage()
        internal.completed = true
        currentIndex = mobile ? -1 : 0
        showCurrent()
    }

    onMobileChanged: {
        if (!internal.completed)
            return
        if (mobile)
            currentIndex = -1
        else if (currentIndex < 0)
            currentIndex = 0
    }

    QtObject {
        id: internal
        // The list picks a row of its own while the view is being built; only the row chosen at
        // completion counts.
        property bool completed: false
    }

    DelegateModel {
        id: delegateModel

        groups: DelegateModelGroup {
            id: displayGroup
            name: "display"
            includeByDefault: false

            // Never more than one editor: a new member pushes the others out.
            onChanged: (removed, inserted) => {
                if (inserted.length === 0 || count <= 1)
                    return
                const position = inserted[0].index
                if (position === 0) {
                    remove(1, count - 1)
                } else {
                    remove(0, position)
                    if (count > 1)
                        remove(1, count - 1)
                }
            }
        }
        filterOnGroup: "display"
    }

    Item {
        id: viewLoader
        objectName: "editorArea"
        z: 1
        // Beside the list, or filling the editor page it is moved onto in mobile mode.
        anchors.left: parent === view ? divider.right : parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        implicitWidth: view.currentItem ? view.currentItem.implicitWidth : 0
        implicitHeight: view.currentItem ? view.currentItem.implicitHeight : 0

        Repeater {
            id: editorRepeater
            model: delegateModel

            onItemAdded: (index, item) => {
                item.anchors.fill = viewLoader
                view.currentItem = item
            }
            onItemRemoved: (index, item) => {
                if (count === 0)
                    view.currentItem = null
            }
        }
    }

    ListView {
        id: listView
        objectName: "editorList"

        readonly property alias compact: view.mobile

        z: 2
        width: view.listWidth
        anchors.top: headerColumn.bottom
        anchors.bottom: footerColumn.top
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        delegate: EM.EditorViewDelegate {}

        ScrollBar.vertical: ScrollBar {
            parent: listView.parent
            width: 6
            anchors.top: listView.top
            anchors.bottom: listView.bottom
            anchors.left: listView.right
        }

        onCurrentIndexChanged: {
            if (!internal.completed)
                return
            if (currentIndex >= 0) {
                if (view.mobile) {
                    view.stackPush(pageView)
                    // Retried only when it did not take, so that a Back soon after cannot
                    // be undone by a late retry.
                    const stack = view.pageStack()
                    if (stack && stack.currentItem !== pageView)
                        pushCheck.restart()
                }
                view.showCurrent()
            } else if (displayGroup.count > 0) {
                displayGroup.remove(0, displayGroup.count)
            }
        }
        onModelChanged: {
            delegateModel.model = model
            view.showCurrent()
        }
        // A model that fills later gets its editor once rows arrive.
        onCountChanged: {
            if (count > 0 && editorRepeater.count === 0)
                view.showCurrent()
        }
    }

    EM.HardMouseScroll {
        z: 4
        anchors.fill: listView
        flickable: listView
    }

    Rectangle {
        id: divider
        z: 3
        width: 1
        height: parent.height
        anchors.left: listView.right
        anchors.leftMargin: 6
        color: Material.dividerColor
    }

    Column {
        id: headerColumn
        anchors.left: listView.left
        anchors.right: listView.right
        anchors.top: parent.top
    }

    Column {
        id: footerColumn
        anchors.left: listView.left
        anchors.right: listView.right
        anchors.bottom: parent.bottom
    }

    // Pushing can fail while another page is being pushed: try again until the editor page is
    // on top, or the view has left mobile mode or lost its selection.
    Timer {
        id: pushCheck
        interval: 100
        repeat: true
        onTriggered: {
            const stack = view.pageStack()
            if (stack && view.mobile && view.currentIndex >= 0) {
                if (stack.currentItem !== pageView)
                    view.stackPush(pageView)
                else
                    stop()
            } else if (!view.mobile || view.currentIndex < 0) {
                stop()
            }
        }
    }

    FLC.Page {
        id: pageView
        objectName: "editorPage"
        visible: false
        // The text of the selected row, where the rows are list items (as the default row is).
        title: {
            const row = listView.currentItem as FLC.ListItem
            return row ? row.text : ""
        }
        leftAction: FLC.Action {
            icon.name: "navigation/arrow_back"
            text: qsTr("Назад")
            toolTip: qsTr("Назад")
            shortcut: StandardKey.Back
            visible: pageView.canGoBack
            onTriggered: pageView.pop()
        }

        // Leaving the page (by Back or otherwise) closes its editor; a page pushed over it does
        // not. A page pushed as an item is never reported as removed, so once the stack has
        // settled its place is looked at.
        StackView.onDeactivated: {
            pushCheck.stop()
            // Qt 6.4's type information declares Qt.callLater a property, not the method it is.
            Qt.callLater(view.closeLeftPage) // qmllint disable type
        }
    }

    states: State {
        name: "mobile"
        when: view.mobile || pageView.visible

        ParentChange {
            target: viewLoader
            parent: pageView.contentItem
        }
        PropertyChanges {
            target: listView
            x: 6
            width: view.width - 12
        }
        PropertyChanges {
            target: divider
            visible: false
        }
    }
}
