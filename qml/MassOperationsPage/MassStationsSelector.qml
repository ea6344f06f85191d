import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import StationsListModel 1.0

// The checklist of every station of the profile, in the stations list's order, under a header
// whose three-state box ticks or clears them all. `selectedStations` is what the mass pages act
// on: the phones of the ticked stations that are enabled. A disabled station cannot be ticked;
// one that becomes disabled while ticked stays ticked on screen but drops out of the list at
// the next change of any box.
Column {
    id: selector

    // Phones of the ticked, enabled stations, in the stations list's order.
    property var selectedStations: []
    // Whole 300 px columns that fit, at least one; every cell gets an equal whole-pixel share.
    readonly property int columns: Math.max(1, Math.floor(width / 300))
    readonly property int cellWidth: Math.floor(width / columns)
    // Qt.Unchecked, Qt.PartiallyChecked or Qt.Checked.
    readonly property alias headerState: headerBox.checkState
    readonly property alias cells: cells

    // Held while the header ticks or clears the cells, so the list is worked out once after it.
    property bool cascading: false

    // Works out the list of ticked, enabled phones and the header mark that goes with it.
    function recompute() {
        if (cascading)
            return
        const phones = []
        let disabled = 0
        for (let i = 0; i < cells.count; ++i) {
            const cell = cells.itemAt(i)
            if (!cell)
                continue
            if (!cell.stationEnabled)
                ++disabled
            else if (cell.checked)
                phones.push(cell.phone)
        }
        if (phones.length === 0)
            headerBox.checkState = Qt.Unchecked
        else if (phones.length === cells.count - disabled)
            headerBox.checkState = Qt.Checked
        else
            headerBox.checkState = Qt.PartiallyChecked
        selectedStations = phones
    }

    // The header's own change of state: ticked ticks every enabled cell (and clears the disabled
    // ones), clear clears every cell, partly ticked leaves the cells alone.
    function setHeaderState(state) {
        headerBox.checkState = state
        if (state === Qt.PartiallyChecked)
            return
        cascading = true
        for (let i = 0; i < cells.count; ++i) {
            const cell = cells.itemAt(i)
            if (cell)
                cell.checked = state === Qt.Checked && cell.stationEnabled
        }
        cascading = false
        recompute()
    }

    // A click on the box steps through all three marks: clear, partly ticked, ticked.
    function clickHeaderBox() {
        if (headerState === Qt.Unchecked)
            setHeaderState(Qt.PartiallyChecked)
        else if (headerState === Qt.PartiallyChecked)
            setHeaderState(Qt.Checked)
        else
            setHeaderState(Qt.Unchecked)
    }

    // A click elsewhere on the header selects all from nothing, and nothing from anything else.
    function clickHeaderRow() {
        setHeaderState(headerState === Qt.Unchecked ? Qt.Checked : Qt.Unchecked)
    }

    FLC.ListItem {
        objectName: "selectorHeader"
        width: selector.width
        text: qsTr("Шкафы управления")
        maximumLineCount: 1
        leftItem: Item {
            width: 24
            height: 24

            QC2.CheckBox {
                id: headerBox
                objectName: "selectorHeaderBox"
                anchors.centerIn: parent
                tristate: true
                hoverEnabled: false
                Material.accent: selector.Material.theme === Material.Dark ? selector.Material.switchCheckedHandleColor
                                                                           : selector.Material.accent
                // The selector decides the next mark; the box only shows it.
                nextCheckState: function() { return checkState }
                onClicked: selector.clickHeaderBox()
            }
        }

        onClicked: selector.clickHeaderRow()
    }

    Flow {
        width: selector.width

        Repeater {
            id: cells
            model: StationsListModel

            delegate: Item {
                id: cell

                required property int index
                required property var object
                required property string name
                required property string phone
                required property string statusText
                required property color statusColor

                property alias checked: box.checked
                readonly property bool stationEnabled: object ? object.enabled === true : false

                objectName: "stationCell_" + phone
                width: selector.cellWidth
                height: box.implicitHeight + 8

                onCheckedChanged: selector.recompute()

                EM.CheckBox {
                    id: box
                    objectName: "stationCheck"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    leftCheckbox: true
                    maximumLineCount: 1
                    enabled: cell.stationEnabled
                    text: cell.name
                    subText: cell.statusText !== "" ? cell.statusText : cell.phone
                }

                // The station's state colour, just left of its text.
                Rectangle {
                    objectName: "stationStatusBar"
                    x: box.leftPadding + box.leftSlot.width + box.spacing - 2 - width
                    width: 4
                    height: box.height - box.topPadding - box.bottomPadding
                    anchors.verticalCenter: parent.verticalCenter
                    color: cell.statusColor
                    border.width: 1
                    border.color: Material.dividerColor
                }
            }

            onCountChanged: selector.recompute()
        }
    }
}
