import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import StationObject 1.0
import colors 1.0
import "LineStates.js" as LineStates

// The compact 160 px tile of one station: on the colour of its synchronisation state, its name
// and address (built at once), then its clock, mode with one dot per line, power and energy
// (built after the tile is shown, a busy indicator holding their place meanwhile).
StationTile {
    id: tile

    readonly property var station: model.object
    readonly property color offColor: Material.color(Material.Grey, Material.Shade700)
    readonly property color onColor: Material.color(Material.Green, Material.Shade600)
    readonly property bool lowerPartReady: lowerPart.status === Loader.Ready
    property alias dragableItem: background

    function colorForState(state) {
        if (!station)
            return background.color
        return LineStates.colorOf(state, station.powerControl, {
            "none": background.color,
            "off": offColor,
            "on": onColor,
            "zero": Material.color(Material.Red, Material.Shade600),
            "brightness": level => Colors.brightnessToColor(level)
        })
    }

    width: 160
    height: 160
    body: background

    Rectangle {
        id: background
        objectName: "tileBackground"

        readonly property int modelIndex: tile.index
        readonly property bool dark: FLCore.Color.isDarkColor(color)

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        width: 160
        height: 160
        z: tile.held ? 10 : 1
        scale: tile.held ? (160 + 8) / 160 : 1
        radius: tile.held ? 12 : 4
        color: tile.model.statusColor
        border.width: tile.hairline
        border.color: Material.theme === Material.Dark ? Qt.lighter(Material.dividerColor, 3) : Material.dividerColor
        Material.theme: dark ? Material.Dark : Material.Light

        Drag.active: tile.drag.active
        Drag.source: background
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        layer.enabled: tile.held
        layer.effect: MaterialImpl.ElevationEffect {
            elevation: 12
        }

        Behavior on color {
            ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
        Behavior on radius {
            NumberAnimation { duration: 100 }
        }
        Behavior on scale {
            NumberAnimation { duration: 100 }
        }

        Column {
            id: upperPart
            objectName: "upperPart"
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 4

            Row {
                width: parent.width
                spacing: 4

                FLC.Icon {
                    objectName: "alertIcon"
                    name: "alert/warning"
                    size: 18
                    color: Material.color(Material.Yellow, Material.Shade600)
                    visible: tile.model.unseenAlertsCount > 0
                    anchors.verticalCenter: parent.verticalCenter
                }
                FLC.SubheadingLabel {
                    objectName: "nameLabel"
                    width: parent.width - (x > 0 ? x : 0)
                    text: tile.model.name
                    lineHeight: 1
                    elide: Text.ElideRight
                    color: Material.primaryTextColor
                }
            }
            FLC.BodyLabel {
                objectName: "phoneLabel"
                width: parent.width
                text: tile.model.phone
                elide: Text.ElideRight
                color: Material.primaryTextColor
            }
        }

        QC2.BusyIndicator {
            objectName: "busyIndicator"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: (upperPart.height + 8) / 2
            running: !tile.lowerPartReady
            visible: running
        }

        Loader {
            id: lowerPart
            anchors.fill: parent
            asynchronous: true
            opacity: tile.lowerPartReady ? 1 : 0

            Behavior on opacity {
                NumberAnimation { duration: 200 }
            }

            sourceComponent: Item {
                id: lower
                objectName: "lowerPart"

                readonly property var station: tile.station
                readonly property bool modeKnown: station !== null && station !== undefined
                                                  && station.mode !== StationEnums.Mode.None
                readonly property var states: station && station.state ? station.state : []

                MaterialImpl.Ripple {
                    objectName: "ripple"
                    anchors.fill: parent
                    clipRadius: background.radius
                    clip: true
                    visible: !tile.held
                    pressed: tile.pressed
                    active: tile.containsMouse
                    anchor: tile
                    color: Material.rippleColor
                }

                FLC.ToolButton {
                    id: menuButton
                    objectName: "menuButton"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    icon.name: "navigation/more_vert"
                    onClicked: tile.openMenu(menuButton)
                }

                Column {
                    x: 8
                    y: 12 + upperPart.height
                    width: parent.width - 16
                    spacing: 4

                    FLC.BodyLabel {
                        id: clockLine
                        objectName: "clockLabel"

                        readonly property bool hasZone: lower.station !== null && lower.station !== undefined
                                                        && lower.station.timezoneHours !== undefined && lower.station.timezoneHours !== null
                        readonly property bool timeWrong: lower.station !== null && lower.station !== undefined
                                                          && (lower.station.syncState === StationObject.StateErrorTime
                                                              || lower.station.syncState === StationObject.StateErrorTimeSkew)

                        width: parent.width
                        elide: Text.ElideRight
                        color: Material.primaryTextColor
                        text: clockLine.hasZone ? Qt.formatDateTime(lower.station.currentTime, "yyyy-MM-dd HH:mm") : qsTr("Нет времени")

                        Rectangle {
                            objectName: "timePatch"
                            z: -1
                            x: -4
                            y: -4
                            width: Math.min(clockLine.contentWidth, clockLine.width) + 8
                            height: clockLine.height + 8
                            radius: 4
                            visible: clockLine.timeWrong
                            color: background.dark ? Material.color(Material.Red, Material.Shade200)
                                                   : Material.color(Material.Red, Material.Shade700)

                            Behavior on color {
                                ColorAnimation { duration: 200 }
                            }
                        }
                    }

                    Row {
                        id: modeRow
                        width: parent.width
                        spacing: 4

                        FLC.BodyLabel {
                            id: modeLabel
                            objectName: "modeLabel"
                            visible: lower.modeKnown
                            text: lower.station && lower.station.mode === StationEnums.Mode.Auto ? qsTr("Авто") : qsTr("Ручной")
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            width: Math.min(implicitWidth, modeRow.width / 2)
                            color: Material.primaryTextColor
                        }

                        Repeater {
                            objectName: "dots"
                            model: lower.states.length

                            Rectangle {
                                required property int index
                                objectName: "dot" + index
                                width: Math.max(0, (modeRow.width - (modeLabel.visible ? modeLabel.width : 0) - 16) / 4)
                                height: 10
                                radius: height / 2
                                anchors.verticalCenter: parent.verticalCenter
                                color: tile.colorForState(lower.states[index])
                            }
                        }
                    }

                    FLC.BodyLabel {
                        id: powerLine
                        objectName: "powerLabel"
                        // A station that reports fewer than three phases has no total.
                        readonly property real total: LineStates.powerSum(lower.station ? lower.station.electricalData : undefined)
                        width: parent.width
                        visible: lower.modeKnown && lower.station.electricalData !== undefined && lower.station.electricalData !== null
                        text: isNaN(powerLine.total) ? qsTr("P: Н/Д") : qsTr("P: %1 Вт").arg(LineStates.formatNumber(powerLine.total))
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        color: Material.primaryTextColor
                    }

                    FLC.BodyLabel {
                        id: energyLine
                        objectName: "energyLabel"
                        readonly property var summary: lower.station ? lower.station.electricalSummary : undefined
                        width: parent.width
                        visible: lower.modeKnown && energyLine.summary !== undefined && energyLine.summary !== null
                        text: energyLine.summary ? qsTr("W: %1 кВт-ч").arg(LineStates.formatNumber(energyLine.summary.P)) : ""
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        color: Material.primaryTextColor
                    }
                }
            }
        }
    }
}
