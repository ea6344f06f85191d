import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM
import SortFilterProxyModel 0.2
import StationsListModel 1.0

// The map page's sidebar: the stations list, the chosen station's card with its lamps, and the
// lamp and line editing pages, one at a time by `state`. It shows the page's selection and reports
// choices as signals; it only removes lines itself.
EM.SwipelikeView {
    id: sidebar

    // Rows with the roles name, phone, statusText, statusColor and object.
    property var stationsModel: null
    property var stationObject: null
    property string selectedPhone: ""
    property string selectedLamp: ""
    // Row in mapLinesListModel.
    property int selectedLine: -1

    // The station the card and the headers show: the chosen one or the list's placeholder.
    readonly property var shownStation: stationObject ? stationObject : StationsListModel.getDummyStation()

    // A station without coordinates is reported at (0, 0).
    signal stationSelected(string phone, real latitude, real longitude)
    signal lampSelected(string phone, string uid, real latitude, real longitude)
    // `index` is a row of mapLinesListModel, -1 to drop the selected line.
    signal lineSelected(int index, real latitude, real longitude)
    signal deselectAll()
    // `index` is a row of mapLampsListModel; (x, y) in global coordinates.
    signal openLampMenu(int index, real x, real y)
    signal openStationMenu(string phone, real x, real y)
    signal stationAddClicked()

    // A number as QString::arg(double) writes it: six significant digits, no trailing zeros,
    // exponent form below 1e-4 and from 1e6 on, and a point whatever the locale.
    function argText(number) {
        if (!isFinite(number))
            return isNaN(number) ? "nan" : number < 0 ? "-inf" : "inf"
        if (number === 0)
            return "0"
        const exponential = number.toExponential(5)
        const exponent = Number(exponential.slice(exponential.indexOf("e") + 1))
        const trim = text => text.indexOf(".") < 0 ? text : text.replace(/0+$/, "").replace(/\.$/, "")
        if (exponent < -4 || exponent >= 6) {
            const digits = String(Math.abs(exponent)).padStart(2, "0")
            return trim(exponential.slice(0, exponential.indexOf("e"))) + "e" + (exponent < 0 ? "-" : "+") + digits
        }
        return trim(number.toFixed(5 - exponent))
    }

    interactive: false
    implicitWidth: 400
    anchors.fill: parent
    z: 1
    clip: true
    currentIndex: Array.from(["", "station", "lamps", "lines"]).indexOf(state)

    onStationSelected: state = "station"

    states: [
        State { name: "station" },
        State { name: "lamps" },
        State { name: "lines" }
    ]
    // The selection is cleared once the slide back to the list is over; leaving the list again
    // before that stops the transition, so a fresh selection is kept.
    transitions: Transition {
        to: ""
        SequentialAnimation {
            PauseAnimation { duration: FLCore.Units.mediumDuration }
            ScriptAction { script: sidebar.deselectAll() }
        }
    }

    // The stations list.
    Component {
        Item {
            objectName: "stationsListPage"
            Material.primary: Material.primaryTextColor

            ListView {
                id: stationsList
                objectName: "stationsList"
                anchors.fill: parent
                model: sidebar.stationsModel
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                header: FLC.Subheader {
                    width: stationsList.width
                    text: qsTr("Шкафы управления")
                }

                delegate: FLC.ListItem {
                    objectName: "stationRow"
                    width: stationsList.width
                    text: model.name
                    subText: model.statusText
                    onClicked: {
                        const coordinates = model.object ? model.object.coordinates : undefined
                        const known = coordinates !== undefined && coordinates !== null && coordinates.length === 2
                        sidebar.stationSelected(model.phone, known ? coordinates[0] : 0, known ? coordinates[1] : 0)
                    }

                    Rectangle {
                        objectName: "statusStrip"
                        width: 4
                        height: parent.height
                        color: model.statusColor
                    }
                }

                footer: Item {
                    width: stationsList.width
                    height: addButton.height + 16

                    QC2.Button {
                        id: addButton
                        objectName: "stationAddButton"
                        anchors.centerIn: parent
                        flat: true
                        highlighted: true
                        icon.source: FLCore.Utils.iconUrl("content/add")
                        text: qsTr("Добавить")
                        onClicked: sidebar.stationAddClicked()
                    }
                }
            }
        }
    }

    // The chosen station and its lamps.
    Component {
        MapSidebarPane {
            objectName: "stationPane"

            StationMapDelegate {
                objectName: "stationCard"
                stationObject: sidebar.shownStation
                onOpenMenu: (x, y) => sidebar.openStationMenu(stationObject.phone, x, y)
                onEditStation: nav.show("station", {"object": sidebar.stationObject})
                onClose: sidebar.state = ""
            }
            Item {
                width: 1
                height: 8
            }
            FLC.ListItem {
                objectName: "editLampsItem"
                width: parent.width
                icon.source: FLCore.Utils.iconUrl("editor/mode_edit")
                text: qsTr("Редактировать светильники")
                subText: qsTr("Перейти в режим добавления и редактирования светильников")
                onClicked: {
                    if (sidebar.state !== "lamps")
                        sidebar.state = "lamps"
                }
            }
            FLC.ListItem {
                objectName: "editLinesItem"
                width: parent.width
                icon.source: FLCore.Utils.iconUrl("editor/mode_edit")
                text: qsTr("Редактировать линии")
                subText: qsTr("Перейти в режим добавления и удаления линий между светильниками")
                onClicked: {
                    if (sidebar.state !== "lines")
                        sidebar.state = "lines"
                }
            }
            MapLampList {
                selectedPhone: sidebar.selectedPhone
                selectedLamp: sidebar.selectedLamp
                stationName: sidebar.shownStation.name
                onLampSelected: (phone, uid, latitude, longitude) => sidebar.lampSelected(phone, uid, latitude, longitude)
                onOpenLampMenu: (index, x, y) => sidebar.openLampMenu(index, x, y)
            }
        }
    }

    // Lamp editing.
    Component {
        MapSidebarPane {
            objectName: "lampsPane"

            MapLampEditHeader {
                objectName: "lampEditHeader"
                stationObject: sidebar.shownStation
                onClose: sidebar.state = "station"
            }
            Item {
                width: 1
                height: 8
            }
            MapLampList {
                selectedPhone: sidebar.selectedPhone
                selectedLamp: sidebar.selectedLamp
                stationName: sidebar.shownStation.name
                onLampSelected: (phone, uid, latitude, longitude) => sidebar.lampSelected(phone, uid, latitude, longitude)
                onOpenLampMenu: (index, x, y) => sidebar.openLampMenu(index, x, y)
            }
        }
    }

    // Line editing.
    Component {
        MapSidebarPane {
            objectName: "linesPane"

            MapLineEditHeader {
                objectName: "lineEditHeader"
                stationObject: sidebar.shownStation
                onClose: sidebar.state = "station"
            }
            Item {
                width: 1
                height: 8
            }
            FLC.Subheader {
                objectName: "linesSubheader"
                width: parent.width
                text: qsTr("Линии")
            }
            Repeater {
                objectName: "lineRows"
                model: SortFilterProxyModel {
                    id: lineFilter
                    sourceModel: mapLinesListModel
                    ValueFilter {
                        roleName: "stationPhone"
                        value: sidebar.selectedPhone
                    }
                }

                delegate: FLC.ListItem {
                    id: lineRow
                    objectName: "lineRow"
                    readonly property int sourceRow: lineFilter.mapToSource(index)
                    width: parent ? parent.width : 0
                    text: String(index)
                    subText: qsTr("%1 м").arg(sidebar.argText(model.distance))
                    highlighted: sidebar.selectedLine === sourceRow
                    onClicked: sidebar.lineSelected(highlighted ? -1 : sourceRow,
                                                    model.centerPoint.latitude, model.centerPoint.longitude)
                    rightItem: FLC.ToolButton {
                        objectName: "lineRemoveButton"
                        icon.source: FLCore.Utils.iconUrl("navigation/close")
                        onClicked: mapLinesListModel.removeLine(lineRow.sourceRow)
                    }
                }
            }
        }
    }
}
