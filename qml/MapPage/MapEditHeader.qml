import QtQuick
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore

// The card heading an editing page of the map sidebar: the mode's title over the station's name,
// and a hint below on how to edit on the map.
FLC.Card {
    id: card

    property var stationObject: null
    property string title
    property string hint

    signal close()

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    z: 10
    height: header.height + hintColumn.height + 8 + 16

    MapCardHeader {
        id: header
        x: 16
        width: card.width - 32
        title: card.title
        subtitle: card.stationObject ? card.stationObject.name : ""
        onBack: card.close()
    }

    Column {
        id: hintColumn
        x: 16
        y: header.height + 8
        width: card.width - 32
        height: implicitHeight
        clip: true
        spacing: 0

        Behavior on height {
            NumberAnimation { duration: FLCore.Units.mediumDuration; easing.type: Easing.InOutCirc }
        }

        FLC.DialogLabel {
            objectName: "hintLabel"
            width: hintColumn.width
            wrapMode: Text.Wrap
            text: card.hint
        }
    }
}
