import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import StationsPage 1.0 as Stations

// The chosen station at the top of the map sidebar: name and address, a warning mark while it
// has unseen alerts, its status row, "Подробнее" and the station menu button. Everything is bound
// to the station; the actions go out as signals.
FLC.Card {
    id: card

    property var stationObject: null

    signal close()
    // Where the station menu is to open, in global coordinates.
    signal openMenu(real x, real y)
    signal editStation(string phone)

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    z: 10
    height: header.height + 8 + statusRow.height + 8 + footer.height

    MapCardHeader {
        id: header
        x: 16
        width: card.width - 32
        title: card.stationObject ? card.stationObject.name : ""
        subtitle: card.stationObject ? card.stationObject.phone : ""
        trailingWidth: warningMark.width
        onBack: card.close()

        FLC.Icon {
            id: warningMark
            objectName: "warningMark"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: FLCore.Utils.iconUrl("alert/warning")
            color: Material.color(Material.Yellow, Material.Shade600)
            visible: card.stationObject ? card.stationObject.unseenAlertsCount > 0 : false
        }
    }

    Stations.StatusRow {
        id: statusRow
        objectName: "statusRow"
        x: 16
        y: header.height + 8
        width: card.width - 32
        height: implicitHeight
        stationObject: card.stationObject
    }

    Item {
        id: footer
        x: 8
        y: statusRow.y + statusRow.height + 8
        width: card.width - 16
        height: Math.max(moreButton.height, menuButton.height)

        QC2.Button {
            id: moreButton
            objectName: "moreButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            highlighted: true
            text: qsTr("Подробнее")
            onClicked: card.editStation(card.stationObject ? card.stationObject.phone : "")
        }

        FLC.ToolButton {
            id: menuButton
            objectName: "menuButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon.source: FLCore.Utils.iconUrl("navigation/more_vert")
            onClicked: {
                const point = menuButton.mapToGlobal(menuButton.width - 16, 16)
                card.openMenu(point.x, point.y)
            }
        }
    }
}
