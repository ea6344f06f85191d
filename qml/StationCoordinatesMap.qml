import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtPositioning
import MapLayer 1.0
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM
import SortFilterProxyModel 0.2
import StationObject 1.0
import StationsListModel 1.0
import MapPage 1.0

// Sets one station's position by a click on the map. Every pick goes to `coordinatesCallback`;
// the opener decides what to keep and its Save stores it. The other stations are shown faintly
// in their status colours, and the operator's own position when the device knows it.
FLC.Page {
    id: page

    property var object: StationsListModel.getDummyStation()
    // [latitude, longitude] of the station marker, undefined while unknown; each pick replaces it.
    property var coordinates: object ? object.coordinates : undefined
    property var coordinatesCallback: function(value) {}
    // The next short click on the map picks the position.
    property bool settingCoordinates: false
    property bool askedLocationPermission: false

    // The fill of a station marker for a sync state: the settings' colour of the state, or the
    // page's background for the states that have none.
    function syncStateColor(state) {
        switch (state) {
        case StationObject.StateNeedsUpdate:
            return pirunSettings.colorNeedsUpdate
        case StationObject.StateErrorStatus:
        case StationObject.StateErrorTime:
            return pirunSettings.colorError
        case StationObject.StateNotResponding:
            return pirunSettings.colorNotResponding
        case StationObject.StateOk:
            return pirunSettings.colorOk
        case StationObject.StateWaiting:
            return pirunSettings.colorWaiting
        default:
            return page.Material.background
        }
    }

    function isLocated(coordinates) {
        return coordinates !== undefined && coordinates !== null && coordinates.length === 2
    }

    // Asked once per page, the first time it shows; the answer is not waited for: the position
    // source serves whatever it gets.
    function askLocationPermission() {
        if (!visible || askedLocationPermission)
            return
        askedLocationPermission = true
        permissionsManager.getLocationPermission()
    }

    // A short, unheld click in setting mode: the left button picks the point, the right one only
    // ends the mode. The map stays where it is; only the marker moves.
    function pickAt(button, x, y, wasHeld, absDrag) {
        if (wasHeld || absDrag >= 32 || !settingCoordinates)
            return
        if (button === Qt.LeftButton) {
            map.center = map.center
            const picked = map.toCoordinate(Qt.point(x, y), false)
            coordinates = [picked.latitude, picked.longitude]
            if (coordinatesCallback !== undefined && coordinatesCallback !== null)
                coordinatesCallback(coordinates)
        }
        settingCoordinates = false
    }

    title: object ? object.name : ""

    onVisibleChanged: askLocationPermission()
    Component.onCompleted: askLocationPermission()

    leftAction: FLC.Action {
        readonly property bool back: page.canGoBack
        icon.name: back ? "navigation/arrow_back" : "navigation/menu"
        text: back ? qsTr("Назад") : qsTr("Меню")
        toolTip: back ? qsTr("Назад") : qsTr("Меню навигации")
        visible: back || leftSidebar.mobileAspect
        shortcut: StandardKey.Back
        onTriggered: {
            if (!page.pop())
                leftSidebar.open()
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: page.visible && page.settingCoordinates
        onActivated: page.settingCoordinates = false
    }

    PositionSource {
        id: positionSource
        preferredPositioningMethods: PositionSource.AllPositioningMethods
        updateInterval: 5000
        active: page.visible
    }

    Map {
        id: map
        objectName: "map"

        // The geographic point under the centre of a pinch when it started.
        property var startCentroid: QtPositioning.coordinate()

        anchors.fill: parent
        plugin: mapPlugin
        activeMapType: supportedMapTypes.length > 0 ? supportedMapTypes[supportedMapTypes.length - 1] : null
        bearing: 0
        copyrightsVisible: true
        onCopyrightLinkActivated: link => Qt.openUrlExternally(link)
        // Until the operator moves the map, it follows the marker.
        center: stationItem.coordinate
        Material.theme: Material.Light

        Behavior on zoomLevel {
            enabled: !gestures.inputActive
            NumberAnimation { duration: 500; easing.type: Easing.InOutQuad }
        }
        Behavior on center {
            enabled: !gestures.inputActive && !gestures.flickRunning
            CoordinateAnimation { duration: 400; easing.type: Easing.InOutQuad }
        }

        MapGestureArea {
            id: gestures
            map: map
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onReleased: (button, x, y, wasHeld, absDrag) => page.pickAt(button, x, y, wasHeld, absDrag)
        }

        // The other stations, faint, in their status colours.
        MapItemView {
            id: otherStations
            objectName: "otherStations"
            z: 1
            model: SortFilterProxyModel {
                sourceModel: StationsListModel
                ValueFilter {
                    roleName: "object"
                    value: page.object
                    inverted: true
                }
            }
            delegate: MapQuickItem {
                readonly property var station: model.object
                readonly property var place: station ? station.coordinates : undefined
                coordinate: page.isLocated(place) ? QtPositioning.coordinate(place[0], place[1])
                                                  : QtPositioning.coordinate()
                anchorPoint: Qt.point(12, 12)
                visible: page.isLocated(place)
                opacity: 0.5
                sourceItem: Rectangle {
                    objectName: "otherStationMarker"
                    readonly property string phone: model.phone
                    width: 24
                    height: 24
                    radius: 12
                    antialiasing: true
                    border.width: 2
                    border.color: "black"
                    color: station ? page.syncStateColor(station.syncState) : page.Material.background
                }
            }
        }

        MapQuickItem {
            id: stationItem
            objectName: "stationItem"
            z: 2
            coordinate: page.isLocated(page.coordinates) ? QtPositioning.coordinate(page.coordinates[0], page.coordinates[1])
                                                         : QtPositioning.coordinate()
            visible: coordinate.isValid
            anchorPoint: Qt.point(stationColumn.width / 2, stationColumn.height - 24)
            sourceItem: Column {
                id: stationColumn

                FLC.SubheadingLabel {
                    text: page.object ? page.object.name : ""
                    style: Text.Outline
                    styleColor: Material.color(Material.Grey, Material.Shade100)
                }
                FLC.CaptionLabel {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.object ? page.object.phone : ""
                    color: Material.secondaryTextColor
                    style: Text.Outline
                    styleColor: Material.color(Material.Grey, Material.Shade100)
                }
                Rectangle {
                    objectName: "stationMarker"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    radius: 24
                    antialiasing: true
                    border.width: 2
                    border.color: "black"
                    color: page.object ? page.syncStateColor(page.object.syncState) : page.Material.background
                }
            }
        }

        MapQuickItem {
            id: positionItem
            objectName: "positionItem"
            z: 20
            coordinate: positionSource.position.coordinate
            visible: coordinate.isValid
            sourceItem: FLC.Icon {
                width: 24
                height: 24
                source: FLCore.Utils.iconUrl("maps/my_location")
                color: Material.accent

                SequentialAnimation on scale {
                    running: positionItem.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: 1; to: 1.2; duration: 100; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.2; to: 1; duration: 100; easing.type: Easing.InOutQuad }
                }
            }
        }
    }

    // Setting mode: a tint over the map and the hint; clicks pass through to the map.
    Rectangle {
        id: overlayBackground
        objectName: "overlayBackground"
        anchors.fill: parent
        visible: page.settingCoordinates
        color: Qt.rgba(page.Material.accent.r, page.Material.accent.g, page.Material.accent.b, 0.12)

        Rectangle {
            objectName: "coordinatesHintBox"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 64
            width: Math.min(coordinatesHintLabel.implicitWidth + 32, page.width - 32)
            height: coordinatesHintLabel.implicitHeight + 32
            radius: 4
            color: Qt.rgba(0x1c / 255, 0x1b / 255, 0x1f / 255, 0.8)
            Material.theme: Material.Dark

            QC2.Label {
                id: coordinatesHintLabel
                objectName: "coordinatesHintLabel"
                anchors.centerIn: parent
                width: parent.width - 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1
                text: qsTr("Нажмите на карту для установки новых координат")
            }
        }
    }

    EM.ExtendedFAB {
        id: positionButton
        objectName: "positionButton"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 88
        mini: true
        visible: !page.settingCoordinates
        enabled: !isNaN(positionSource.position.coordinate.latitude)
        extended: enabled && page.width > 480
        icon.source: FLCore.Utils.iconUrl("maps/my_location")
        text: qsTr("Мое местоположение")
        QC2.ToolTip.visible: !extended && (hovered || pressed)
        QC2.ToolTip.text: text
        QC2.ToolTip.delay: Application.styleHints.mousePressAndHoldInterval
        onClicked: {
            const position = positionSource.position.coordinate
            console.debug("Position source error:", positionSource.sourceError)
            console.debug("Position:", position.latitude, position.longitude)
            map.center = position
        }
    }

    EM.ExtendedFAB {
        id: coordinatesButton
        objectName: "coordinatesButton"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        highlighted: true
        enabled: page.object ? page.object.enabled : false
        extended: enabled && page.width > 480
        icon.source: FLCore.Utils.iconUrl(page.settingCoordinates ? "navigation/close" : "maps/place")
        text: page.settingCoordinates ? qsTr("Отменить") : qsTr("Установить координаты")
        QC2.ToolTip.visible: !extended && (hovered || pressed)
        QC2.ToolTip.text: text
        QC2.ToolTip.delay: Application.styleHints.mousePressAndHoldInterval
        onClicked: page.settingCoordinates = !page.settingCoordinates
    }
}
