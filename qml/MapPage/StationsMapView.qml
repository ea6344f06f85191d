import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtPositioning
import MapLayer 1.0
import Fluid.Controls 1.1 as FLC
import StationsListModel 1.0

// The stations map: cable lines, lamps and poles, station labels and station markers on the
// tiles of the window's map plug-in, with drag, flick, wheel, pinch and keyboard zoom. It keeps
// no data and never changes the selection: the page sets the selection and the editing state
// and gets the clicks back through the signals.
Map {
    id: map

    // The station marker layer's model; after the first change of the filtered list's rows the
    // layer shows `filterModel` itself.
    property alias model: itemView.model
    property string selectedPhone: ""
    property string selectedLamp: ""
    // The uid of the lamp at which the next line starts; written only by the page.
    property string lineFrom: ""
    // Row in mapLinesListModel of the line highlighted while editing lines.
    property int selectedLine: -1
    // The filtered stations list (count, countChanged, get(row)).
    property var filterModel: null
    // The geographic point under the centre of a pinch when it started.
    property var startCentroid: QtPositioning.coordinate()

    // How far a label's bottom edge stands above its station's point: it clears the disc as the
    // disc grows with the zoom.
    readonly property real labelLift: (zoomLevel >= 10 ? 8 : 0) + 24 * Math.max(0, zoomLevel - 16)
    readonly property bool editing: state === "lamps" || state === "lines"
    // While the pointer, the wheel or a pinch drives the map, moves take effect at once.
    readonly property bool inputActive: gestures.inputActive
    readonly property color accentColor: Material.accent
    // The station whose own marker item is the pending start of a line; empty when none.
    readonly property string lineFromStation: {
        if (lineFrom === "")
            return ""
        const row = mapLampsListModel.indexByUid(lineFrom)
        const lamp = row >= 0 ? mapLampsListModel.get(row) : undefined
        return lamp && lamp.type === 2 ? lamp.stationPhone : ""
    }

    signal stationClicked(string phone)
    signal lampClicked(string uid)
    signal lampRightClicked(string uid)
    signal mapClicked(real x, real y)

    // A station is located when it has coordinates that are not both exactly 0.
    function isLocated(coordinates) {
        return coordinates !== undefined && coordinates !== null && coordinates.length === 2
                && !(coordinates[0] === 0 && coordinates[1] === 0)
    }

    function placeOf(coordinates) {
        const known = coordinates !== undefined && coordinates !== null && coordinates.length === 2
        return QtPositioning.coordinate(known ? coordinates[0] : 0, known ? coordinates[1] : 0)
    }

    // The rows of the filtered list changed: every station marker is made anew and the map fits
    // the located stations of the list. A search may change the rows many times in a row (each
    // run of rows that leaves or enters sends its own notification); the station layers are
    // emptied at the first and rebuilt and fitted once, when the changes are over.
    function filterRowsChanged() {
        itemView.model = []
        labelView.model = []
        Qt.callLater(map.followFilter)
    }

    function followFilter() {
        labelView.model = Qt.binding(() => map.filterModel)
        itemView.model = map.filterModel
        if (!map.filterModel)
            return
        const phones = []
        for (let row = 0; row < map.filterModel.count; ++row) {
            const station = map.filterModel.get(row).object
            if (station)
                phones.push(station.phone)
        }
        const region = StationsListModel.getFocusRegionFor(phones)
        if (region !== undefined)
            map.visibleRegion = region
    }

    plugin: mapPlugin
    activeMapType: supportedMapTypes.length > 0 ? supportedMapTypes[supportedMapTypes.length - 1] : null
    // Never turned: a turning map is harder to use.
    bearing: 0
    copyrightsVisible: true
    onCopyrightLinkActivated: link => Qt.openUrlExternally(link)

    // The editing states change nothing themselves: the layers test the state's name.
    states: [
        State { name: "lamps" },
        State { name: "lines" }
    ]

    Component.onCompleted: {
        if (StationsListModel.focusRegion)
            map.visibleRegion = StationsListModel.focusRegion
    }

    Connections {
        target: map.filterModel
        ignoreUnknownSignals: true
        function onCountChanged() { map.filterRowsChanged() }
    }

    Behavior on zoomLevel {
        enabled: !map.inputActive
        NumberAnimation { duration: 500; easing.type: Easing.InOutQuad }
    }
    Behavior on center {
        enabled: !map.inputActive && !gestures.flickRunning
        CoordinateAnimation { duration: 400; easing.type: Easing.InOutQuad }
    }

    // Window shortcuts, acting only while the map is on screen (its page is cached by the
    // navigator and stays alive beneath other pages).
    Shortcut {
        objectName: "zoomInShortcut"
        sequences: [StandardKey.ZoomIn]
        context: Qt.WindowShortcut
        enabled: map.visible && map.zoomLevel < map.maximumZoomLevel
        onActivated: map.zoomLevel = Math.min(map.maximumZoomLevel, Math.round(map.zoomLevel + 1))
    }
    Shortcut {
        objectName: "zoomOutShortcut"
        sequences: [StandardKey.ZoomOut]
        context: Qt.WindowShortcut
        enabled: map.visible && map.zoomLevel > map.minimumZoomLevel
        onActivated: map.zoomLevel = Math.max(map.minimumZoomLevel, Math.round(map.zoomLevel - 1))
    }

    MapGestureArea {
        id: gestures
        map: map
        onReleased: (button, x, y, wasHeld, absDrag) => {
            if (!wasHeld && absDrag < 32)
                map.mapClicked(x, y)
        }
    }

    // Cable lines: a wider, slightly transparent underlay beneath a narrow overlay.
    MapItemView {
        id: lineUnderlayView
        objectName: "lineUnderlayView"
        z: 1
        model: mapLinesListModel
        delegate: MapPolyline {
            objectName: "lineUnderlay"
            readonly property bool highlighted: map.state === "lines" && index === map.selectedLine
            opacity: map.editing && model.stationPhone !== map.selectedPhone ? 0.5 : 0.8
            line.width: highlighted ? 5 : 3
            line.color: model.color
            path: [model.fromPoint, model.toPoint]
        }
    }
    MapItemView {
        id: lineOverlayView
        objectName: "lineOverlayView"
        z: 2
        model: mapLinesListModel
        delegate: MapPolyline {
            objectName: "lineOverlay"
            readonly property bool highlighted: map.state === "lines" && index === map.selectedLine
            opacity: map.editing && model.stationPhone !== map.selectedPhone ? 0.5 : 1
            line.width: highlighted ? 4 : 2
            line.color: highlighted ? map.accentColor : model.color
            path: [model.fromPoint, model.toPoint]
        }
    }

    // Remove buttons at the centres of the selected station's lines while no start is pending;
    // drawn in the light theme like the labels, so that they stand out on the light tiles.
    MapItemView {
        id: lineRemoveView
        objectName: "lineRemoveView"
        z: 3
        model: map.state === "lines" ? mapLinesListModel : []
        Material.theme: Material.Light
        delegate: MapQuickItem {
            coordinate: model.centerPoint
            zoomLevel: 18
            anchorPoint: Qt.point(removeButton.width / 2, removeButton.height / 2)
            visible: model.stationPhone === map.selectedPhone && map.lineFrom === ""
            sourceItem: FLC.ToolButton {
                id: removeButton
                objectName: "lineRemoveButton"
                icon.name: "navigation/close"
                hoverEnabled: false
                onClicked: mapLinesListModel.removeLine(index)
            }
        }
    }

    // Lamps and poles; the stations' own marker items (type 2) are drawn by the marker layer.
    MapItemView {
        id: lampView
        objectName: "lampView"
        z: 20
        model: mapLampsListModel
        delegate: MapQuickItem {
            id: lampItem
            // In the editing states another station's lamps are dimmed and let clicks through.
            readonly property bool foreign: map.editing && model.stationPhone !== map.selectedPhone
            coordinate: QtPositioning.coordinate(model.latitude, model.longitude)
            zoomLevel: 19
            anchorPoint: Qt.point(lampCircle.width / 2, lampCircle.height / 2)
            visible: model.type !== 2
            opacity: foreign ? 0.5 : 1
            sourceItem: Rectangle {
                id: lampCircle
                objectName: "lampCircle"
                readonly property string uid: model.uid
                width: 16
                height: width
                radius: width / 2
                antialiasing: true
                color: model.color
                border.width: 1
                border.color: "black"

                Behavior on color {
                    ColorAnimation { duration: 200; alwaysRunToEnd: true }
                }

                states: [
                    State {
                        name: "lamps_selected"
                        when: (map.state === "" || map.state === "lamps") && map.selectedLamp === model.uid
                        PropertyChanges {
                            target: lampCircle
                            width: 30
                            border.color: map.accentColor
                            border.width: 2
                        }
                    },
                    State {
                        name: "lines"
                        when: map.state === "lines"
                        PropertyChanges {
                            target: lampCircle
                            width: 30
                            color: model.uid === map.lineFrom ? map.accentColor : model.color
                        }
                    }
                ]
                transitions: [
                    Transition {
                        to: "lamps_selected"
                        SequentialAnimation {
                            ColorAnimation { property: "border.color"; duration: 200 }
                            NumberAnimation { property: "width"; easing.type: Easing.InQuad; alwaysRunToEnd: true }
                        }
                    },
                    Transition {
                        from: "lamps_selected"
                        SequentialAnimation {
                            ColorAnimation { property: "border.color"; duration: 200 }
                            NumberAnimation { property: "width"; easing.type: Easing.OutQuad; alwaysRunToEnd: true }
                        }
                    },
                    Transition {
                        NumberAnimation { property: "width"; easing.type: Easing.InQuad; alwaysRunToEnd: true }
                    }
                ]

                MouseArea {
                    anchors.fill: parent
                    enabled: !lampItem.foreign
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: mouse => {
                        if (mouse.button === Qt.RightButton)
                            map.lampRightClicked(model.uid)
                        else
                            map.lampClicked(model.uid)
                    }
                }
            }
        }
    }

    // Station names and phones above the points, always in the light theme, at a constant size.
    MapItemView {
        id: labelView
        objectName: "labelView"
        z: 30
        model: map.filterModel
        Material.theme: Material.Light
        delegate: MapQuickItem {
            id: labelItem
            readonly property var coordinates: model.object ? model.object.coordinates : undefined
            readonly property bool selected: model.phone === map.selectedPhone
            coordinate: map.placeOf(coordinates)
            anchorPoint: Qt.point(mapLabelItem.width / 2, mapLabelItem.height + map.labelLift)
            visible: map.isLocated(coordinates)
            opacity: map.editing && !selected ? 0.5 : 1
            sourceItem: Item {
                id: mapLabelItem
                objectName: "mapLabelItem"
                width: labelColumn.width
                height: labelColumn.height

                Column {
                    id: labelColumn
                    FLC.SubheadingLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: model.name
                        textFormat: Text.PlainText
                        color: labelItem.selected ? labelItem.Material.accent : labelItem.Material.primaryTextColor
                        style: Text.Outline
                        styleColor: Material.color(Material.Grey, Material.Shade100)
                        antialiasing: true
                        Behavior on color { ColorAnimation { duration: 200 } }
                    }
                    FLC.CaptionLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: model.phone
                        textFormat: Text.PlainText
                        color: labelItem.selected ? labelItem.Material.accent : labelItem.Material.secondaryTextColor
                        style: Text.Outline
                        styleColor: Material.color(Material.Grey, Material.Shade100)
                        antialiasing: true
                        Behavior on color { ColorAnimation { duration: 200 } }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onClicked: mouse => {
                        if (mouse.button === Qt.LeftButton)
                            map.stationClicked(model.phone)
                    }
                }
            }
        }
    }

    // Station markers: a disc in the station's status colour, framed in the accent while selected.
    MapItemView {
        id: itemView
        objectName: "itemView"
        z: 31
        delegate: MapQuickItem {
            id: mapDelegate
            objectName: "mapDelegate"
            readonly property var station: model.object
            readonly property var coordinates: station ? station.coordinates : undefined
            readonly property bool selected: station !== null && station !== undefined
                                             && station.phone === map.selectedPhone

            coordinate: map.placeOf(coordinates)
            zoomLevel: 18
            anchorPoint: Qt.point(markerContent.width / 2, markerContent.height / 2)
            opacity: map.editing && !selected ? 0.5 : 1
            sourceItem: Item {
                id: markerContent
                width: Math.max(mapPoint.width, mapPoint.height)
                height: mapPoint.height
                visible: map.isLocated(mapDelegate.coordinates)

                Rectangle {
                    id: mapPoint
                    objectName: "mapPoint"
                    anchors.centerIn: parent
                    width: 48
                    height: 48
                    radius: width / 2
                    antialiasing: true
                    color: map.state === "lines" && map.lineFromStation !== "" && model.phone === map.lineFromStation
                           ? map.accentColor : model.statusColor
                    border.width: mapDelegate.selected ? 4 : 2
                    border.color: mapDelegate.selected ? map.accentColor : "black"

                    Behavior on color { ColorAnimation { duration: 200 } }
                    Behavior on border.color {
                        ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
                    }

                    Loader {
                        anchors.centerIn: parent
                        active: mapDelegate.station ? mapDelegate.station.unseenAlertsCount > 0 : false
                        sourceComponent: FLC.Icon {
                            objectName: "alertIcon"
                            name: "alert/warning"
                            size: 32
                            color: Material.color(Material.Yellow, Material.Shade600)
                        }
                    }

                    // A flat round button over the disc, made of plain items: a map holds
                    // thousands of markers.
                    MouseArea {
                        id: stationButton
                        objectName: "stationButton"
                        anchors.fill: parent
                        hoverEnabled: map.state === "" || mapDelegate.selected
                        onClicked: map.stationClicked(model.phone)

                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            antialiasing: true
                            color: stationButton.pressed ? Qt.rgba(0, 0, 0, 0.2)
                                                         : stationButton.containsMouse ? Qt.rgba(0, 0, 0, 0.1)
                                                                                       : "transparent"
                        }
                    }
                }
            }
        }
    }
}
