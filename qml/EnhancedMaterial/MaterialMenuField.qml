import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQml.Models
import Fluid.Controls 1.1 as FLC

// A drop-down choice: shows the text of the selected row of `model` (texts, objects or a
// model with roles) and opens a list of the rows under the field to pick another one.
// `itemSelected` tells of the user's picks only (a click or an arrow key).
MaterialFieldBase {
    id: root

    required property var model
    property alias delegate: delegateModel.delegate
    readonly property alias delegateModel: delegateModel
    // Rows the list shows.
    readonly property alias count: delegateModel.count
    // Index among all rows; -1: none.
    property int selectedIndex: 0
    property int maxVisibleItems: 4
    readonly property alias popup: popup
    readonly property alias list: list
    property alias popupHeader: headerLoader.sourceComponent
    property alias popupFooter: footerLoader.sourceComponent
    readonly property alias popupHeaderItem: headerLoader.item
    readonly property alias popupFooterItem: footerLoader.item
    readonly property alias scrollbar: scrollBar
    // Role (or object key) of a row's text, of its icon name and of its icon source.
    property string textRole
    property string iconNameRole
    property string iconSourceRole
    // The text and icon of the row at `selectedIndex`, kept current.
    property string selectedText
    property string selectedIcon
    readonly property alias fieldDisplayLabel: displayLabel
    property alias elide: displayLabel.elide

    signal itemSelected(int index)

    // The model object of the row at `index` among all rows.
    function get(index) {
        return index >= 0 && index < delegateModel.items.count ? delegateModel.items.get(index).model : undefined
    }

    // Selects the first row whose `role` loosely equals `value` (the selected row when it
    // does); none: -1.
    function select(role, value) {
        if (selectedIndex >= 0 && selectedIndex < delegateModel.items.count && roleValue(selectedIndex, role) == value)
            return
        for (let i = 0; i < delegateModel.items.count; ++i) {
            if (roleValue(i, role) == value) {
                selectedIndex = i
                return
            }
        }
        selectedIndex = -1
    }

    // Arrays and single-role models give their rows as `modelData`.
    function usesModelData(model) {
        return model !== undefined && model !== null && model.modelData !== undefined
    }

    function extractText(model, usesModelData) {
        return shownValue(textRole === "" ? (usesModelData ? model.modelData : undefined)
                                          : rowRole(model, usesModelData, textRole))
    }

    function extractIcon(model, usesModelData) {
        return iconSourceRole === "" ? "" : shownValue(rowRole(model, usesModelData, iconSourceRole))
    }

    function rowRole(model, usesModelData, role) {
        const data = usesModelData ? model.modelData : null
        // A single-role model gives its one value as modelData; its role is read by name.
        return data !== null && typeof data === "object" ? data[role] : model[role]
    }

    function roleValue(index, role) {
        const model = get(index)
        return rowRole(model, usesModelData(model), role)
    }

    function shownValue(value) {
        return value === undefined || value === null ? "" : String(value)
    }

    function pick(index) {
        popup.close()
        selectedIndex = index
        itemSelected(index)
    }

    function step(forward) {
        // Wraps at either end; from no selection (or one beyond the rows) Down gives the
        // first row and Up the last.
        const next = forward ? (selectedIndex < 0 || selectedIndex + 1 >= count ? 0 : selectedIndex + 1)
                             : (selectedIndex <= 0 || selectedIndex > count ? count - 1 : selectedIndex - 1)
        selectedIndex = next
        itemSelected(next)
    }

    floatingLabel: activeFocus || popup.visible || (selectedIndex >= 0 && count > 0) || selectedText !== ""
    background.controlHasText: selectedText !== "" || (selectedIndex >= 0 && count > 0)
    background.controlHasActiveFocus: popup.visible || activeFocus
    rightPadding: 12 + 24 + 16

    onSelectedIndexChanged: priv.syncCurrent()

    onClicked: {
        const wasOpen = popup.visible
        forceActiveFocus()
        if (wasOpen)
            popup.close()
        else if (count > 0 && !popup.visible)
            popup.open()
    }

    onActiveFocusChanged: {
        if (activeFocus) {
            if (count > 0 && !popup.visible)
                popup.open()
        } else if (popup.visible) {
            // The focus may have gone into the popup itself, which is known only afterwards.
            // Qt 6.4's type information declares Qt.callLater a property, not the method it is.
            Qt.callLater(priv.closeIfFocusLeft) // qmllint disable type
        }
    }

    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Up:
        case Qt.Key_Down:
            if (count > 0) {
                step(event.key === Qt.Key_Down)
                event.accepted = true
            }
            break
        case Qt.Key_Escape:
        case Qt.Key_Enter:
        case Qt.Key_Return:
            // A closed list leaves these keys to the page (a dialog closes on Escape).
            if (popup.visible) {
                popup.close()
                event.accepted = true
            }
            break
        }
    }

    displayItem: FLC.BodyLabel {
        id: displayLabel
        objectName: "menuFieldText"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: parent ? parent.width : 0
        level: 2
        text: root.selectedText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 16
        font.letterSpacing: 0.5
        font.family: "Roboto"
        font.weight: Font.Normal
        color: root.Material.primaryTextColor
    }

    FLC.Icon {
        objectName: "menuFieldArrow"
        anchors.right: root.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: root.background.verticalCenter
        name: "navigation/arrow_drop_down"
        size: 24
        rotation: popup.visible ? 180 : 0
        color: popup.visible ? root.Material.accentColor : root.Material.iconColor

        Behavior on rotation { RotationAnimation { duration: 200 } }
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    DelegateModel {
        id: delegateModel
        model: root.model
        delegate: FLC.ListItem {
            required property var model
            required property int index

            width: ListView.view ? ListView.view.width : implicitWidth
            text: root.extractText(model, root.usesModelData(model))
            icon.name: root.iconNameRole !== "" ? root.shownValue(root.rowRole(model, root.usesModelData(model),
                                                                               root.iconNameRole)) : ""
            icon.source: root.extractIcon(model, root.usesModelData(model))
            highlighted: index === root.selectedIndex
            // The field keeps the focus, and with it the arrow keys.
            focusPolicy: Qt.NoFocus
            Material.foreground: root.Material.primaryTextColor

            onClicked: root.pick(index)
        }
    }

    // The selected row alone, in the hidden group "current": its one hidden item keeps
    // selectedText and selectedIcon in step with edits of that row.
    DelegateModel {
        id: currentModel
        model: root.model
        groups: DelegateModelGroup { id: currentGroup; name: "current" }
        filterOnGroup: "current"
        delegate: Item {
            required property var model
            readonly property string rowText: root.extractText(model, root.usesModelData(model))
            readonly property string rowIcon: root.extractIcon(model, root.usesModelData(model))

            visible: false
            onRowTextChanged: root.selectedText = rowText
            onRowIconChanged: root.selectedIcon = rowIcon
            Component.onCompleted: {
                root.selectedText = rowText
                root.selectedIcon = rowIcon
            }
        }
    }

    Repeater {
        id: currentRepeater
        model: currentModel
    }

    Connections {
        // Rows inserted, removed, moved or replaced: the selection stays at its index, so
        // the row shown is the one now there.
        target: currentModel.items
        function onChanged() { priv.syncCurrent() }
    }

    QtObject {
        id: priv

        property bool placeAbove: false

        function syncCurrent() {
            if (currentGroup.count > 0)
                currentGroup.remove(0, currentGroup.count)
            if (root.selectedIndex >= 0 && root.selectedIndex < currentModel.items.count)
                currentModel.items.addGroups(root.selectedIndex, 1, "current")
            if (currentRepeater.count === 0) {
                root.selectedText = ""
                root.selectedIcon = ""
            }
        }

        function closeIfFocusLeft() {
            if (!root.activeFocus && !popup.activeFocus && popup.visible)
                popup.close()
        }

        // Below the field while there is room for twice the popup's height below it;
        // otherwise the popup covers the field and grows upward from its bottom.
        function updatePlacement() {
            const overlay = root.QC2.Overlay.overlay
            if (!overlay) {
                placeAbove = false
                return
            }
            const bottom = root.background.y + root.background.height
            const p = root.mapToItem(overlay, 0, bottom + popup.height).y
            placeAbove = p + popup.height > overlay.height
        }
    }

    QC2.Popup {
        id: popup
        objectName: "menuPopup"

        x: root.background.x
        y: root.background.y + root.background.height - (priv.placeAbove ? height : 0)
        width: root.width
        height: Math.min(root.maxVisibleItems * 56 + 24, popupContent.implicitHeight)
        padding: 0
        modal: false
        // A press on the field itself is its click, which closes the list.
        closePolicy: QC2.Popup.CloseOnEscape | QC2.Popup.CloseOnPressOutsideParent
        Material.primary: root.Material.primaryTextColor

        onHeightChanged: priv.updatePlacement()
        onAboutToShow: {
            list.forceLayout()
            list.positionViewAtIndex(root.selectedIndex, ListView.Center)
            priv.updatePlacement()
        }

        contentItem: popupContent
        // Made with the popup (its named parts would make it so anyway), then shown as its content.
        readonly property Item popupContent: Item {
            id: popupContent
            implicitHeight: list.contentHeight + headerLoader.implicitHeight + footerLoader.implicitHeight

            Loader {
                id: headerLoader
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
            }

            ListView {
                id: list
                objectName: "menuList"
                anchors.top: headerLoader.bottom
                anchors.bottom: footerLoader.top
                anchors.left: parent.left
                anchors.right: parent.right
                model: delegateModel
                currentIndex: root.selectedIndex
                boundsBehavior: Flickable.StopAtBounds
                interactive: true
                clip: true
                // Rows are made as they scroll into view: a long model costs nothing on opening.
                cacheBuffer: 0

                QC2.ScrollBar.vertical: scrollBar
            }

            // Beside the list rather than in it, so it spans the rows between header and footer.
            QC2.ScrollBar {
                id: scrollBar
                objectName: "menuScrollBar"
                width: 8
                anchors.top: list.top
                anchors.bottom: list.bottom
                anchors.right: list.right
            }

            Loader {
                id: footerLoader
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
            }
        }
    }
}
