import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtPositioning
import MapLayer 1.0
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import StationsListModel 1.0

// The stations map: cable lines, lamps and poles, station labels and station markers on the
// tiles of the window's map plug-in, with drag, flick, wheel, pinch and keyboard zoom. It keeps
// no data and never changes the selection: the page sets the selection and the editing state
// and gets the clicks back through the signals.
Map {
    id: map

    // The stations list as the page shows it; the station layers draw the rows of `filterModel`
    // (the same stations while no search text is entered), and only this while there is none.
    property var model: null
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
    // How long programmatic moves glide, in ms; tests set them to settle the view at once or to
    // act during a glide.
    property int zoomGlideMs: 500
    property int centerGlideMs: 400

    // How far a label's bottom edge stands above its station's point: it clears the disc as the
    // disc grows with the zoom.
    readonly property real labelLift: (zoomLevel >= 10 ? 8 : 0) + 24 * Math.max(0, zoomLevel - 16)
    readonly property bool editing: state === "lamps" || state === "lines"
    // While the pointer, the wheel or a pinch drives the map, moves take effect at once.
    readonly property bool inputActive: gestures.inputActive
    readonly property color accentColor: Material.accent
    // What the station layers draw.
    readonly property var stations: filterModel ? filterModel : model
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

    // The rows of the filtered list changed: the station layers have followed them row by row;
    // the map fits the located stations of the list. A search may change the rows many times in
    // a row (each run of rows that leaves or enters sends its own notification); the map is
    // fitted once, when the changes are over.
    function filterRowsChanged() {
        // Qt 6.4's type information declares the method Qt.callLater a property.
        Qt.callLater(map.followFilter) // qmllint disable type
    }

    function followFilter() {
        if (!map.filterModel)
            return
        const region = markerLayer.placesRegion()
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
        NumberAnimation { duration: map.zoomGlideMs; easing.type: Easing.InOutQuad }
    }
    Behavior on center {
        enabled: !map.inputActive && !gestures.flickRunning
        CoordinateAnimation { duration: map.centerGlideMs; easing.type: Easing.InOutQuad }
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

    // Cable lines, all in one layer: a wider, slightly transparent underlay beneath a narrow
    // overlay for each.
    MapLineLayer {
        id: lineLayer
        objectName: "lineLayer"
        z: 1
        model: mapLinesListModel
        fromRole: "fromPoint"
        toRole: "toPoint"
        colorRole: "color"
        groupRole: "stationPhone"
        activeGroup: map.selectedPhone
        dimmed: map.editing
        highlightRow: map.state === "lines" ? map.selectedLine : -1
        highlightColor: map.accentColor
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

    // Lamps and poles, all in one layer; the stations' own marker items (type 2) are drawn by the
    // marker layer. In the editing states another station's lamps are dimmed and let clicks
    // through to the map.
    MapCircleLayer {
        id: lampLayer
        objectName: "lampLayer"
        z: 20
        model: mapLampsListModel
        keyRole: "uid"
        groupRole: "stationPhone"
        latitudeRole: "latitude"
        longitudeRole: "longitude"
        colorRole: "color"
        excludeRole: "type"
        excludeValue: 2
        naturalZoom: 19
        diameter: map.state === "lines" ? 30 : 16
        borderWidth: 1
        borderColor: "black"
        selectedKey: map.state === "" || map.state === "lamps" ? map.selectedLamp : ""
        selectedDiameter: 30
        selectedBorderWidth: 2
        selectedBorderColor: map.accentColor
        accentKey: map.state === "lines" ? map.lineFrom : ""
        accentColor: map.accentColor
        activeGroup: map.selectedPhone
        dimmed: map.editing
        dimmedTakeInput: false
        rightButton: true
        hoverShading: false
        onClicked: uid => map.lampClicked(uid)
        onRightClicked: uid => map.lampRightClicked(uid)
    }

    // Station names and phones above the points, always in the light theme, at a constant size;
    // a label that would overlap one placed before it is left out, the selected one never.
    MapLabelLayer {
        id: labelLayer
        objectName: "labelLayer"
        z: 30
        Material.theme: Material.Light
        model: map.stations
        keyRole: "phone"
        groupRole: "phone"
        textRole: "name"
        subtextRole: "phone"
        placeRole: "object"
        placeProperty: "coordinates"
        font: nameStyle.font
        subfont: phoneStyle.font
        color: labelLayer.Material.primaryTextColor
        subcolor: labelLayer.Material.secondaryTextColor
        selectedColor: labelLayer.Material.accent
        outlineColor: Material.color(Material.Grey, Material.Shade100)
        selectedKey: map.selectedPhone
        lift: map.labelLift
        activeGroup: map.selectedPhone
        dimmed: map.editing
        onClicked: phone => map.stationClicked(phone)

        // The label styles, never shown: the layer draws with their fonts.
        FLC.SubheadingLabel { id: nameStyle; visible: false }
        FLC.CaptionLabel { id: phoneStyle; visible: false }
    }

    // Station markers, all in one layer: a disc in the station's status colour, framed in the
    // accent while selected, with the alert sign while the station has unseen alerts.
    MapCircleLayer {
        id: markerLayer
        objectName: "markerLayer"
        z: 31
        model: map.stations
        keyRole: "phone"
        groupRole: "phone"
        placeRole: "object"
        placeProperty: "coordinates"
        colorRole: "statusColor"
        badgeRole: "unseenAlertsCount"
        naturalZoom: 18
        diameter: 48
        // A station stays a dot however far out the map is zoomed.
        minimumDiameter: 0
        borderWidth: 2
        borderColor: "black"
        selectedKey: map.selectedPhone
        selectedDiameter: 48
        selectedBorderWidth: 4
        selectedBorderColor: map.accentColor
        accentKey: map.state === "lines" ? map.lineFromStation : ""
        accentColor: map.accentColor
        badgeSource: FLCore.Utils.iconUrl("alert/warning")
        badgeColor: Material.color(Material.Yellow, Material.Shade600)
        badgeSize: 32
        activeGroup: map.selectedPhone
        dimmed: map.editing
        hoverShading: map.state === ""
        onClicked: phone => map.stationClicked(phone)
    }
}
