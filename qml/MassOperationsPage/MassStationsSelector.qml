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
//
// A profile can hold many thousands of stations, so the checklist is as high as all its rows
// but makes cells only for the rows in and near the viewport of `flickable`, the page's
// scrolling area; the ticks are kept here by phone, so a cell scrolled away and back keeps its
// mark, and the list is worked out from the stations list, not from the cells.
Column {
    id: selector

    // Phones of the ticked, enabled stations, in the stations list's order.
    property var selectedStations: []
    // The scrolling area the checklist sits in; without one every cell is made.
    property Flickable flickable: null
    // Whole 300 px columns that fit, at least one; every cell gets an equal whole-pixel share.
    readonly property int columns: Math.max(1, Math.floor(width / 300))
    readonly property int cellWidth: Math.floor(width / columns)
    // A cell is 8 px higher than its check box.
    readonly property int cellHeight: probe.implicitHeight + 8
    // Qt.Unchecked, Qt.PartiallyChecked or Qt.Checked.
    readonly property alias headerState: headerBox.checkState
    readonly property alias cells: cells

    // Held while the header ticks or clears the cells, so the list is worked out once after it.
    property bool cascading: false
    // The ticked stations: phone → true. Changed only through setTicked and replaceTicks, which
    // raise ticksRevision so that the cells on screen follow.
    property var ticks: ({})
    property int ticksRevision: 0
    // The ticked phones among rows about to go, read while the rows are still there.
    property var tickedLeaving: []

    function isTicked(phone) {
        return ticks[phone] === true
    }

    function setTicked(phone, on) {
        if (isTicked(phone) === on)
            return
        if (on)
            ticks[phone] = true
        else
            delete ticks[phone]
        ++ticksRevision
        recompute()
    }

    function replaceTicks(newTicks) {
        ticks = newTicks
        ++ticksRevision
    }

    // Works out the list of ticked, enabled phones and the header mark that goes with it.
    function recompute() {
        if (cascading)
            return
        const phones = []
        // With nothing ticked there is nothing to look for among the stations.
        if (Object.keys(ticks).length > 0) {
            const enabled = StationsListModel.enabledPhones()
            for (let i = 0; i < enabled.length; ++i) {
                if (ticks[enabled[i]] === true)
                    phones.push(enabled[i])
            }
        }
        showHeaderFor(phones.length)
        selectedStations = phones
    }

    // The header mark for this many selected stations.
    function showHeaderFor(selected) {
        if (selected === 0)
            headerBox.checkState = Qt.Unchecked
        else if (selected === StationsListModel.enabledCount())
            headerBox.checkState = Qt.Checked
        else
            headerBox.checkState = Qt.PartiallyChecked
    }

    // The header's own change of state: ticked ticks every enabled station (and clears the
    // disabled ones), clear clears every station, partly ticked leaves the ticks alone.
    function setHeaderState(state) {
        headerBox.checkState = state
        if (state === Qt.PartiallyChecked)
            return
        cascading = true
        const all = {}
        if (state === Qt.Checked) {
            const enabled = StationsListModel.enabledPhones()
            for (let i = 0; i < enabled.length; ++i)
                all[enabled[i]] = true
        }
        replaceTicks(all)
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

    // Rows come and go by the thousand at 50,000 stations (an import adds them a chunk at a
    // time): each change costs its own rows and the ticked stations, never a walk over every
    // station. New rows come unticked, so only the header may change; a row that comes with
    // the phone of a ticked station is ticked too, and the list is worked out again.
    function rowsInserted(first, last) {
        const added = StationsListModel.phonesOfRows(first, last)
        for (let i = 0; i < added.length; ++i) {
            if (ticks[added[i]] === true) {
                recompute()
                return
            }
        }
        showHeaderFor(selectedStations.length)
    }

    function rowsAboutToBeRemoved(first, last) {
        const leaving = StationsListModel.phonesOfRows(first, last)
        for (let i = 0; i < leaving.length; ++i) {
            if (ticks[leaving[i]] === true)
                tickedLeaving.push(leaving[i])
        }
    }

    // The ticks of the stations gone are dropped, and they leave the list. A phone that another
    // station still has keeps its tick, and the list is worked out again.
    function rowsRemoved() {
        const leaving = tickedLeaving
        tickedLeaving = []
        const gone = {}
        let shared = false
        for (let i = 0; i < leaving.length; ++i) {
            if (StationsListModel.indexByPhone(leaving[i]) >= 0) {
                shared = true
            } else {
                delete ticks[leaving[i]]
                gone[leaving[i]] = true
            }
        }
        if (leaving.length > 0)
            ++ticksRevision
        if (shared) {
            recompute()
            return
        }
        if (leaving.length > 0)
            selectedStations = selectedStations.filter(phone => gone[phone] !== true)
        showHeaderFor(selectedStations.length)
    }

    Component.onCompleted: recompute()

    Connections {
        target: StationsListModel

        function onRowsInserted(parent, first, last) {
            selector.rowsInserted(first, last)
        }

        function onRowsAboutToBeRemoved(parent, first, last) {
            selector.rowsAboutToBeRemoved(first, last)
        }

        function onRowsRemoved() {
            selector.rowsRemoved()
        }

        // A reloaded list starts with nothing ticked.
        function onModelReset() {
            selector.replaceTicks({})
            selector.tickedLeaving = []
            // Qt 6.4's type information declares the method Qt.callLater a property.
            Qt.callLater(selector.recompute) // qmllint disable type
        }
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

    // A cell's box as every cell has it, measured once for the height of all the rows.
    EM.CheckBox {
        id: probe
        visible: false
        width: selector.cellWidth
        leftCheckbox: true
        maximumLineCount: 1
        text: "Ш"
        subText: "+7"
    }

    // As high as all the rows; the grid inside covers only the part that can be seen.
    Item {
        id: rows
        objectName: "selectorRows"
        width: selector.width
        height: Math.ceil(cells.count / selector.columns) * selector.cellHeight

        // Where the rows start in the scrolling area's content, read again whenever the
        // selector or the rows move.
        readonly property real topInContent: {
            selector.y
            rows.y
            return selector.flickable ? rows.mapToItem(selector.flickable.contentItem, 0, 0).y : 0
        }
        readonly property real shownTop: selector.flickable
                                         ? Math.max(0, Math.min(height, selector.flickable.contentY - topInContent))
                                         : 0
        readonly property real shownBottom: selector.flickable
                                            ? Math.max(0, Math.min(height, selector.flickable.contentY
                                                                           + selector.flickable.height - topInContent))
                                            : height
        // From one reading of the scroll position: as shownBottom - shownTop, a long jump upward
        // would for a moment (the one updated, not yet the other) span every row jumped over,
        // and the grid would make a cell for each.
        readonly property real shownHeight: {
            if (!selector.flickable)
                return height
            const top = selector.flickable.contentY - topInContent
            const within = y => Math.max(0, Math.min(height, y))
            return within(top + selector.flickable.height) - within(top)
        }

        // Does not scroll by itself: it stands over the part of the rows that is on screen and
        // shows that part of its content, so each cell lands on its own row.
        GridView {
            id: cells
            objectName: "selectorCells"
            y: rows.shownTop
            width: selector.columns * selector.cellWidth
            height: rows.shownHeight
            contentY: rows.shownTop
            interactive: false
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            currentIndex: -1
            cellWidth: selector.cellWidth
            cellHeight: selector.cellHeight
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
                readonly property bool ticked: selector.ticksRevision >= 0 && selector.isTicked(phone)

                objectName: "stationCell_" + phone
                width: selector.cellWidth
                height: selector.cellHeight

                Component.onCompleted: box.checked = ticked
                onTickedChanged: box.checked = ticked
                onCheckedChanged: selector.setTicked(phone, checked)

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
        }
    }
}
