import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Window
import QtPositioning
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM
import StationsListModel 1.0
import StationsPage 1.0 as Stations

// The stations map: the map at the left and the sidebar at the right, or in a drawer on narrow
// pages. The page owns the selection (a station, a lamp, a line) and its mode follows the
// sidebar's page: normal, lamp editing (a map click adds a lamp) or line editing (lamp clicks
// draw a chain of lines).
Stations.StationsBasePage {
    id: page

    property string selectedPhone: ""
    // Uid of the selected lamp or pole.
    property string selectedLamp: ""
    // Row in mapLinesListModel.
    property int selectedLine: -1
    readonly property var selectedStationObject: {
        if (selectedPhone === "")
            return null
        const stations = StationsListModel.getStationObjects([selectedPhone])
        return stations.length > 0 ? stations[0] : null
    }
    readonly property var selectedLampObject: {
        lampsRevision
        if (selectedLamp === "")
            return null
        const row = mapLampsListModel.indexByUid(selectedLamp)
        return row >= 0 ? mapLampsListModel.get(row) : null
    }
    readonly property bool mobileView: width < 960
    property var lastClickedCoordinate: QtPositioning.coordinate()
    // Bumped at every change of the lamps model, so that the selected lamp is read anew.
    property int lampsRevision: 0
    // What the sidebar and the map list: the search's rows while a search text is entered.
    readonly property var shownStations: searchField.text !== "" ? stationsFilterModel : StationsListModel

    function selectStation(phone) {
        selectedPhone = phone
        selectedLamp = ""
        selectedLine = -1
    }

    // The uid goes first, so that its station is read from the new lamp; an unknown lamp keeps
    // the station.
    function selectLamp(uid) {
        selectedLamp = uid
        selectedLine = -1
        if (selectedLampObject)
            selectedPhone = selectedLampObject.stationPhone
    }

    function deselect() {
        selectedPhone = ""
        selectedLamp = ""
        selectedLine = -1
    }

    function onStationsMenuClick() {
        if (mobileView)
            mobileSidebar.open()
        else
            stationsMenu.open()
    }

    // Centres the map on the point and raises the zoom to at least `minimumZoom`.
    function showOnMap(latitude, longitude, minimumZoom) {
        map.center = QtPositioning.coordinate(latitude, longitude)
        if (map.zoomLevel < minimumZoom)
            map.zoomLevel = minimumZoom
    }

    // Opens a menu asked for at a global point: its top right corner goes to the point.
    function openMenuAt(menu, x, y) {
        const point = menu.parent.mapFromGlobal(x, y)
        menu.x = point.x - menu.width
        menu.y = point.y
        menu.open()
    }

    title: qsTr("Карта")
    viewMode: "map"
    focus: true
    viewModeAction.visible: false

    // The sidebar's page sets the mode. Line editing starts with no pending lamp and no selected
    // lamp and gives both back when it ends.
    states: [
        State {
            name: "lamp_edit"
            when: mapControls.state === "lamps"
        },
        State {
            name: "line_edit"
            when: mapControls.state === "lines"
            PropertyChanges {
                target: map
                lineFrom: ""
            }
            PropertyChanges {
                target: page
                selectedLamp: ""
            }
        }
    ]

    onMobileViewChanged: mobileSidebar.close()

    Connections {
        target: mapLampsListModel
        function onRowsInserted() { ++page.lampsRevision }
        function onRowsRemoved() { ++page.lampsRevision }
        function onDataChanged() { ++page.lampsRevision }
        function onModelReset() { ++page.lampsRevision }
        // The model has taken the edit back: the map shows what is stored.
        function onWriteFailed(message) { showError(qsTr("Ошибка сохранения"), message) }
    }
    Connections {
        target: mapLinesListModel
        function onWriteFailed(message) { showError(qsTr("Ошибка сохранения"), message) }
    }

    EM.ColorPickerDialog {
        id: colorDialog
        objectName: "colorDialog"
    }

    MapLampEditDialog {
        id: lampEditDialog
        objectName: "lampEditDialog"
        coordinates: page.lastClickedCoordinate
    }

    QC2.Menu {
        id: lampMenu
        objectName: "lampMenu"

        // Row of mapLampsListModel.
        property int modelIndex: 0

        QC2.MenuItem {
            objectName: "lampMenuEdit"
            text: qsTr("Редактировать")
            onTriggered: lampEditDialog.openEditDialog(lampMenu.modelIndex)
        }
        QC2.MenuItem {
            objectName: "lampMenuRemove"
            text: qsTr("Удалить")
            onTriggered: mapLampsListModel.remove(lampMenu.modelIndex)
        }
    }

    StationsMapView {
        id: map
        objectName: "map"

        // A click on a lamp (or a station's own marker) while lines are drawn: the first lamp
        // starts a line, a second click on it cancels, any other ends the line and starts the
        // next one there.
        function lineEditClickHandler(lampUid) {
            if (lampUid === lineFrom) {
                lineFrom = ""
            } else if (lineFrom === "") {
                lineFrom = lampUid
            } else {
                mapLinesListModel.addLine(page.selectedPhone, lineFrom, lampUid)
                lineFrom = lampUid
            }
        }

        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: desktopSidebar.left
        anchors.rightMargin: 2
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        state: page.state === "lamp_edit" ? "lamps" : page.state === "line_edit" ? "lines" : ""
        filterModel: page.stationsFilterModel
        model: page.shownStations
        selectedPhone: page.selectedPhone
        selectedLamp: page.selectedLamp
        selectedLine: page.selectedLine

        onStationClicked: phone => {
            if (page.state !== "" && page.selectedPhone !== phone)
                return
            if (page.state === "line_edit") {
                map.lineEditClickHandler(mapLampsListModel.lampUidForStation(phone))
                return
            }
            page.selectStation(phone)
            mapControls.state = "station"
            if (page.mobileView)
                mobileSidebar.open()
            const coordinates = page.selectedStationObject ? page.selectedStationObject.coordinates : undefined
            if (map.zoomLevel < 14 && coordinates !== undefined && coordinates !== null && coordinates.length === 2) {
                map.center = QtPositioning.coordinate(coordinates[0], coordinates[1])
                map.zoomLevel = 17
            }
        }
        onLampClicked: uid => {
            if (page.state === "line_edit") {
                map.lineEditClickHandler(uid)
                return
            }
            page.selectLamp(uid)
            if (page.state === "")
                mapControls.state = "lamps"
            if (page.mobileView)
                mobileSidebar.open()
        }
        onLampRightClicked: uid => {
            page.selectLamp(uid)
            const row = mapLampsListModel.indexByUid(uid)
            if (row < 0)
                return
            lampMenu.modelIndex = row
            const lamp = mapLampsListModel.get(row)
            const point = map.fromCoordinate(QtPositioning.coordinate(lamp.latitude, lamp.longitude))
            const corner = map.mapToItem(lampMenu.parent, point.x, point.y)
            lampMenu.x = corner.x
            lampMenu.y = corner.y
            lampMenu.open()
        }
        onMapClicked: (x, y) => {
            page.lastClickedCoordinate = map.toCoordinate(Qt.point(x, y), false)
            if (page.state === "lamp_edit") {
                console.debug("Adding a lamp at", page.lastClickedCoordinate)
                lampEditDialog.openAddDialog(page.selectedPhone, page.lastClickedCoordinate)
            }
        }
    }

    Rectangle {
        id: desktopSidebar
        objectName: "desktopSidebar"

        property bool extended: true

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.rightMargin: extended ? 0 : -width
        width: Math.min(mapControls.implicitWidth, page.width - FLCore.Device.gridUnit)
        visible: anchors.rightMargin !== -width
        border.width: Math.round(4 / Screen.devicePixelRatio) / 4
        border.color: Material.dividerColor
        color: Material.theme === Material.Dark ? "#1c1b1f" : "#edf0f3"

        Behavior on anchors.rightMargin {
            SmoothedAnimation { duration: 200; velocity: -1 }
        }

        MapSidebarContent {
            id: mapControls
            objectName: "mapControls"
            stationsModel: page.shownStations
            stationObject: page.selectedStationObject ? page.selectedStationObject : StationsListModel.getDummyStation()
            selectedPhone: page.selectedPhone
            selectedLamp: page.selectedLamp
            selectedLine: page.selectedLine

            onStationSelected: (phone, latitude, longitude) => {
                if (page.state !== "" && page.selectedPhone !== phone)
                    return
                page.selectStation(phone)
                if (latitude === 0 && longitude === 0) {
                    showError(qsTr("Не заданы координаты"),
                              qsTr("Шкаф управления '%1' не имеет координат и не может быть отображен на карте")
                              .arg(page.selectedStationObject ? page.selectedStationObject.name : phone))
                    return
                }
                page.showOnMap(latitude, longitude, 17)
            }
            onLampSelected: (phone, uid, latitude, longitude) => {
                if (page.state === "lamp_edit" || page.state === "")
                    page.selectLamp(uid)
                page.showOnMap(latitude, longitude, 17)
            }
            onLineSelected: (index, latitude, longitude) => {
                page.selectedLine = index
                page.showOnMap(latitude, longitude, 14)
            }
            onDeselectAll: page.deselect()
            onOpenLampMenu: (index, x, y) => {
                lampMenu.modelIndex = index
                console.debug("Lamp menu for row", index)
                page.openMenuAt(lampMenu, x, y)
            }
            onOpenStationMenu: (phone, x, y) => {
                delegateMenu.object = page.selectedStationObject
                page.openMenuAt(delegateMenu, x, y)
            }
            onStationAddClicked: page.stationAddAction.trigger()
        }

        states: State {
            name: "mobile"
            when: page.mobileView
            ParentChange {
                target: mapControls
                parent: mobileSidebar.contentItem
            }
            PropertyChanges {
                target: desktopSidebar
                extended: false
            }
        }
    }

    QC2.Drawer {
        id: mobileSidebar
        objectName: "mobileSidebar"
        edge: Qt.RightEdge
        width: Math.min(mapControls.implicitWidth, (parent ? parent.width : page.width) - FLCore.Device.gridUnit)
        height: {
            const window = page.QC2.ApplicationWindow.window
            if (!window)
                return (parent ? parent.height : page.height) - y
            return (window.header ? window.header.height : 0) + window.contentItem.height - y
        }
        modal: true
        closePolicy: QC2.Popup.CloseOnPressOutside | QC2.Popup.CloseOnEscape
        dragMargin: 0
        Material.elevation: 16
        background: Rectangle {
            color: page.Material.primary
        }
    }
}
