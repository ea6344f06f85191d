import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import QtQml.Models
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM

// A menu field for long lists: the rows open in a modal panel centred in the window, under a
// title and above a search field that keeps the rows containing the typed text (letter case
// ignored). A filtered row is still selected by its index among all rows.
MenuField {
    id: root

    property string dialogTitle: label
    // The text a row is searched by; by default the text the list shows for it.
    property var itemSearchText: function(model) { return root.extractText(model, root.usesModelData(model)) }

    signal filterChanged(string text)

    // The pattern of a search text: its characters match only themselves, in either case.
    function searchPattern(text) {
        return new RegExp(text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "i")
    }

    function applySearch(text) {
        filterChanged(text)
        if (text === "") {
            delegateModel.filterOnGroup = "items"
            clearSearchGroup()
            return
        }
        clearSearchGroup()
        const rows = delegateModel.items.count
        const pattern = searchPattern(text)
        // Consecutive matches join one run, so the group changes once per run.
        let runStart = -1
        for (let i = 0; i <= rows; ++i) {
            const matches = i < rows && pattern.test(String(itemSearchText(delegateModel.items.get(i).model)))
            if (matches && runStart < 0) {
                runStart = i
            } else if (!matches && runStart >= 0) {
                delegateModel.items.addGroups(runStart, i - runStart, "search")
                runStart = -1
            }
        }
        delegateModel.filterOnGroup = "search"
        // The matches are read from the first.
        list.positionViewAtBeginning()
    }

    function clearSearchGroup() {
        if (searchGroup.count > 0)
            searchGroup.remove(0, searchGroup.count)
    }

    delegateModel {
        groups: [ DelegateModelGroup { id: searchGroup; name: "search" } ]
    }

    popup.parent: QC2.Overlay.overlay
    popup.x: popup.parent ? Math.floor((popup.parent.width - popup.width) / 2) : 0
    popup.y: popup.parent ? Math.floor((popup.parent.height - popup.height) / 2) : 0
    popup.width: popup.parent ? Math.min(480, popup.parent.width - 2 * FLCore.Device.gridUnit) : 480
    popup.height: popup.parent ? Math.min(popup.implicitHeight, popup.parent.height - FLCore.Device.gridUnit)
                               : Math.min(popup.implicitHeight, 200)
    popup.modal: true
    popup.focus: true
    popup.closePolicy: QC2.Popup.CloseOnEscape | QC2.Popup.CloseOnPressOutside
    // The small rounded scale of the Material 3 panels.
    popup.background: Rectangle {
        radius: 8
        color: root.popup.Material.dialogColor
        layer.enabled: root.popup.Material.elevation > 0
        layer.effect: MaterialImpl.ElevationEffect {
            elevation: root.popup.Material.elevation
        }
    }
    Connections {
        target: root.popup
        function onOpened() {
            if (priv.searchField)
                priv.searchField.forceActiveFocus()
        }
        // Closing drops the search, which brings every row back.
        function onClosed() {
            if (priv.searchField) {
                priv.searchField.focus = false
                priv.searchField.text = ""
            }
        }
    }

    popupHeader: Item {
        implicitHeight: Math.max(root.list.currentItem ? root.list.currentItem.height : 0, 48)

        FLC.HeadlineLabel {
            objectName: "menuSearchTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            level: 0
            text: root.dialogTitle
            elide: Text.ElideRight
        }

        FLC.ThinDivider {
            anchors.bottom: parent.bottom
            visible: !root.list.atYBeginning
        }
    }

    popupFooter: Item {
        implicitHeight: searchField.height + 12

        FLC.ThinDivider {
            anchors.top: parent.top
            visible: !root.list.atYEnd
        }

        SearchField {
            id: searchField
            objectName: "menuSearchField"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.bottomMargin: 8
            containerStyle: EM.ContainerStyle.Outlined
            focus: true

            onTextChanged: root.applySearch(text)
            Component.onCompleted: priv.searchField = searchField
        }
    }

    HardMouseScroll {
        parent: root.popup.contentItem
        z: 1
        flickable: root.list
    }

    QtObject {
        id: priv
        property Item searchField: null
    }
}
