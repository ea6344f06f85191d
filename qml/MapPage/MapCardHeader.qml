import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore

// The 72-px row along the top of the sidebar's cards: a back button, a title and a second line
// under it, both cut at the right. `trailingWidth` keeps room at the right edge for the card's
// own mark, whether or not the mark is shown, so the texts never grow into it.
Item {
    id: header

    property alias title: titleLabel.text
    property alias subtitle: subtitleLabel.text
    property real trailingWidth: 0

    signal back()

    height: 72

    FLC.ToolButton {
        objectName: "backButton"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        icon.source: FLCore.Utils.iconUrl("navigation/arrow_back")
        onClicked: header.back()
    }

    FLC.TitleLabel {
        id: titleLabel
        objectName: "headerTitle"
        anchors.left: parent.left
        anchors.leftMargin: 56
        anchors.right: parent.right
        anchors.rightMargin: header.trailingWidth
        anchors.baseline: parent.top
        anchors.baselineOffset: 34
        elide: Text.ElideRight
    }

    FLC.DialogLabel {
        id: subtitleLabel
        objectName: "headerSubtitle"
        anchors.left: titleLabel.left
        anchors.right: titleLabel.right
        anchors.baseline: parent.top
        anchors.baselineOffset: 56
        elide: Text.ElideRight
    }

    FLC.ThinDivider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
