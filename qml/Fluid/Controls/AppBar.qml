import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Layouts

// The app bar of one page: the page's left action, its title (or `content`, an item that
// takes the title's place), and its visible actions, the first `maxActionCount` as buttons
// and the rest in an overflow menu. The window's header shows the bar of its current page.
Item {
    id: appBar

    // The page whose bar this is; it gives the title and the actions.
    property Item page: null
    property string title
    property Action leftAction: null
    property var actions: []
    property int maxActionCount: 3
    property real elevation: 2
    property Item content: null

    readonly property var visibleActions: {
        const shown = []
        for (let i = 0; i < actions.length; ++i) {
            const action = actions[i]
            if (action && action.visible !== false)
                shown.push(action)
        }
        return shown
    }
    readonly property var barActions: visibleActions.slice(0, Math.max(0, maxActionCount))
    readonly property var overflowActions: visibleActions.slice(Math.max(0, maxActionCount))

    implicitHeight: 56
    visible: false

    onContentChanged: {
        if (!content)
            return
        content.parent = contentSlot
        content.anchors.fill = contentSlot
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: leftButton.visible ? 4 : 16
        anchors.rightMargin: 4
        spacing: 0

        ToolButton {
            id: leftButton
            objectName: "leftActionButton"
            action: appBar.leftAction
            visible: appBar.leftAction !== null && appBar.leftAction.visible
            Layout.alignment: Qt.AlignVCenter
        }

        Item {
            id: contentSlot
            clip: appBar.content !== null
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: leftButton.visible ? 20 : 0

            TitleLabel {
                objectName: "titleLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: appBar.content === null
                level: 2
                text: appBar.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }

        Repeater {
            model: appBar.barActions

            ToolButton {
                objectName: "actionButton"
                required property var modelData
                action: modelData
                Layout.alignment: Qt.AlignVCenter
            }
        }

        ToolButton {
            id: overflowButton
            objectName: "overflowButton"
            visible: appBar.overflowActions.length > 0
            icon.name: "navigation/more_vert"
            toolTip: qsTr("Ещё")
            Layout.alignment: Qt.AlignVCenter
            onClicked: overflowMenu.open()
        }
    }

    QC2.Menu {
        id: overflowMenu
        parent: overflowButton
        x: overflowButton.width - width
        y: 0

        Instantiator {
            model: appBar.overflowActions
            delegate: QC2.MenuItem {
                required property var modelData
                action: modelData
            }
            onObjectAdded: (index, object) => overflowMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => overflowMenu.removeItem(object)
        }
    }
}
