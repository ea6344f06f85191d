import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore

// The large tile of one station: name and address on a header in the colour of its
// synchronisation state, an alert badge, the menu button and the station's status row, which
// is built after the tile is shown (a busy indicator holds its place meanwhile).
StationTile {
    id: tile

    readonly property var station: model.object
    readonly property color headerColor: model.statusColor
    readonly property bool statusRowReady: statusRowLoader.status === Loader.Ready
    property alias dragableItem: body

    height: body.height
    body: body

    Rectangle {
        id: body
        objectName: "tileBody"

        readonly property int modelIndex: tile.index
        readonly property bool dark: Material.theme === Material.Dark

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        width: tile.width
        height: 72 + statusArea.height + 8 + 2 * FLCore.Units.smallSpacing
        radius: tile.held ? 12 : 4
        color: dark ? Qt.tint("#1c1b1f", Qt.rgba(1, 1, 1, tile.held ? 0.14 : 0.012)) : "white"
        border.width: tile.hairline
        border.color: Material.dividerColor
        clip: false

        Drag.active: tile.drag.active
        Drag.source: body
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        layer.enabled: tile.held
        layer.effect: MaterialImpl.ElevationEffect {
            elevation: 12
        }

        Behavior on radius {
            NumberAnimation { duration: 120 }
        }

        Rectangle {
            id: header
            objectName: "tileHeader"
            width: parent.width
            height: 72
            radius: body.radius
            color: tile.headerColor
            Material.theme: FLCore.Color.isDarkColor(color) ? Material.Dark : Material.Light

            Behavior on color {
                ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }

            // Square lower corners.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.height / 2
                color: parent.color
            }

            FLC.Icon {
                objectName: "alertBadge"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                name: "alert/warning"
                color: Material.color(Material.Yellow, Material.Shade600)
                visible: tile.station !== null && tile.station !== undefined && tile.station.unseenAlertsCount > 0
            }

            FLC.TitleLabel {
                id: nameLabel
                objectName: "nameLabel"
                x: tile.station && tile.station.unseenAlertsCount > 0 ? 72 : 16
                width: menuButton.x - x
                y: 34 - baselineOffset
                text: tile.station ? tile.station.name : ""
                elide: Text.ElideRight
                color: Material.primaryTextColor
            }

            FLC.DialogLabel {
                objectName: "phoneLabel"
                x: nameLabel.x
                width: nameLabel.width
                y: 56 - baselineOffset
                text: tile.station ? tile.station.phone : ""
                elide: Text.ElideRight
                color: Material.secondaryTextColor
            }

            FLC.ToolButton {
                id: menuButton
                objectName: "menuButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon.name: "navigation/more_vert"
                onClicked: tile.openMenu(menuButton)
            }
        }

        FLC.ThinDivider {
            anchors.top: header.bottom
            width: parent.width
        }

        Item {
            id: statusArea
            objectName: "statusArea"
            x: 4
            y: header.height + 8
            width: parent.width - 4 - 16
            height: tile.statusRowReady ? (statusRowLoader.item as Item).height : 148

            Loader {
                id: statusRowLoader
                width: parent.width
                asynchronous: true
                opacity: tile.statusRowReady ? 1 : 0
                sourceComponent: StatusRow {
                    objectName: "statusRow"
                    stationObject: tile.station
                    width: statusArea.width
                    height: implicitHeight
                }

                Behavior on opacity {
                    NumberAnimation { duration: 200 }
                }
            }

            QC2.BusyIndicator {
                objectName: "busyIndicator"
                anchors.centerIn: parent
                running: !tile.statusRowReady
                visible: running
            }
        }

        MaterialImpl.Ripple {
            objectName: "ripple"
            anchors.fill: parent
            clipRadius: body.radius
            clip: true
            pressed: tile.pressed
            active: tile.containsMouse
            anchor: tile
            color: Material.rippleColor
        }
    }
}
