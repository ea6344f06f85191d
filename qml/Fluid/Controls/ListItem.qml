import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import QtQuick.Layouts

// A list row: an icon or `leftItem` at the left, `text` over `subText`, a `valueText` and a
// `rightItem` at the right, and an optional divider along its bottom. A one-line row is 48 px
// high, a two-line one 64 px; it grows for wrapped text (up to `maximumLineCount` lines).
// `leftItem` and `rightItem` are re-parented into their slots, so any item can be given.
QC2.ItemDelegate {
    id: listItem

    property string subText
    property string valueText
    // Of the three texts; plain, since rows show names and messages from outside.
    property int textFormat: Text.PlainText
    property int maximumLineCount: 2
    property Item leftItem: null
    property Item rightItem: null
    property bool showDivider: false
    property real dividerLeftInset: 0
    property real dividerRightInset: 0
    property real radius: 0

    readonly property bool hasIcon: icon.name !== "" || String(icon.source) !== ""
    readonly property Item leftSlot: leftSlot
    readonly property Item rightSlot: rightSlot

    hoverEnabled: true
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    spacing: 16
    icon.width: 24
    icon.height: 24

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(subText !== "" ? 64 : 48, implicitContentHeight + topPadding + bottomPadding)

    onLeftItemChanged: place(leftItem, leftSlot)
    onRightItemChanged: place(rightItem, rightSlot)
    Component.onCompleted: {
        place(leftItem, leftSlot)
        place(rightItem, rightSlot)
    }

    function place(item, slot) {
        if (!item)
            return
        item.parent = slot
        item.anchors.verticalCenter = slot.verticalCenter
        item.anchors.horizontalCenter = slot === rightSlot ? slot.horizontalCenter : undefined
    }

    // Named parts are built with the control, so the content is a child made the content item.
    contentItem: contentRow

    RowLayout {
        id: contentRow
        spacing: listItem.spacing

        Item {
            id: leftSlot
            visible: listItem.leftItem !== null || listItem.hasIcon
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: Math.max(40, listItem.leftItem ? listItem.leftItem.width : 0)
            Layout.preferredHeight: Math.max(listItem.hasIcon ? listItem.icon.height : 0,
                                             listItem.leftItem ? listItem.leftItem.height : 0)

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: listItem.leftItem === null && listItem.hasIcon
                width: listItem.icon.width
                height: listItem.icon.height
                size: Math.min(width, height)
                name: listItem.icon.name
                source: listItem.icon.source
                color: listItem.icon.color.a > 0 ? listItem.icon.color
                                                 : listItem.enabled ? Material.iconColor : Material.iconDisabledColor
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter

            QC2.Label {
                text: listItem.text
                visible: text !== ""
                textFormat: listItem.textFormat
                font.pixelSize: 16
                wrapMode: Text.Wrap
                maximumLineCount: listItem.maximumLineCount
                elide: Text.ElideRight
                color: listItem.enabled ? Material.foreground : Material.hintTextColor
                Layout.fillWidth: true
            }
            QC2.Label {
                text: listItem.subText
                visible: text !== ""
                textFormat: listItem.textFormat
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: listItem.maximumLineCount
                elide: Text.ElideRight
                color: listItem.enabled ? Material.secondaryTextColor : Material.hintTextColor
                Layout.fillWidth: true
            }
        }

        QC2.Label {
            text: listItem.valueText
            visible: text !== ""
            textFormat: listItem.textFormat
            font.pixelSize: 14
            color: Material.secondaryTextColor
            Layout.alignment: Qt.AlignVCenter
        }

        Item {
            id: rightSlot
            visible: listItem.rightItem !== null
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: listItem.rightItem ? listItem.rightItem.width : 0
            Layout.preferredHeight: listItem.rightItem ? listItem.rightItem.height : 0
        }
    }

    background: Rectangle {
        implicitHeight: 48
        radius: listItem.radius
        color: listItem.highlighted || listItem.checked ? listItem.Material.listHighlightColor : "transparent"

        MaterialImpl.Ripple {
            width: parent.width
            height: parent.height
            clip: visible
            clipRadius: listItem.radius
            pressed: listItem.pressed
            anchor: listItem
            active: listItem.enabled && (listItem.down || listItem.visualFocus || listItem.hovered)
            color: listItem.Material.rippleColor
        }

        ThinDivider {
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: listItem.dividerLeftInset
            anchors.rightMargin: listItem.dividerRightInset
            visible: listItem.showDivider
        }
    }
}
