import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import StationsListModel 1.0

// A one-line strip of what the modems do with the outgoing messages: the model's brief line
// with its state icon and, folded out by a click while two or more messages are queued, the
// rest of the listed queue and the number of messages beyond it. Hosts size it by
// `implicitHeight`: 32 px folded in, its content folded out.
ListView {
    id: statusStrip

    property bool expanded: false

    readonly property var modemStatus: StationsListModel.modemStatus
    readonly property var queue: modemStatus && modemStatus.queue ? modemStatus.queue : []
    readonly property int omittedCount: modemStatus && modemStatus.omittedCount ? modemStatus.omittedCount : 0
    readonly property string briefText: modemStatus && modemStatus.briefText ? modemStatus.briefText : ""
    readonly property int briefState: modemStatus && modemStatus.briefState !== undefined
                                      ? modemStatus.briefState : StationsListModel.ModemInQueue
    readonly property bool canExpand: queue.length > 1

    function colorForState(state) {
        switch (state) {
        case StationsListModel.ModemSending:
            return Material.color(Material.Blue, Material.Shade500)
        case StationsListModel.ModemInternalError:
            return Material.color(Material.Orange, Material.Shade500)
        case StationsListModel.ModemSent:
        case StationsListModel.ModemReceivedReply:
            return Material.color(Material.Green, Material.Shade500)
        case StationsListModel.ModemReceivedPart:
            return Material.color(Material.Green, Material.Shade200)
        case StationsListModel.ModemPartTimeout:
            return Material.color(Material.Red, Material.Shade200)
        case StationsListModel.ModemTimeout:
            return Material.color(Material.Red, Material.Shade500)
        default:
            return Material.accent
        }
    }

    function iconForState(state) {
        switch (state) {
        case StationsListModel.ModemSending:
        case StationsListModel.ModemSent:
            return "navigation/arrow_forward"
        case StationsListModel.ModemInternalError:
            return "action/restore"
        case StationsListModel.ModemReceivedPart:
            return "content/add_circle_outline"
        case StationsListModel.ModemPartTimeout:
            return "content/remove_circle_outline"
        case StationsListModel.ModemReceivedReply:
            return "action/done"
        case StationsListModel.ModemTimeout:
            return "navigation/close"
        default:
            return ""
        }
    }

    interactive: false
    implicitHeight: expanded ? contentHeight : 32
    height: implicitHeight
    model: expanded ? queue : []

    header: QC2.ItemDelegate {
        id: headerRow
        objectName: "modemStatusHeader"
        width: statusStrip.width
        height: 32
        padding: 0
        enabled: statusStrip.canExpand
        onClicked: statusStrip.expanded = !statusStrip.expanded

        // The text lies between the state icon at the left and the arrow at the right, each
        // 20 px wide (the arrow 16 px in from the edge), whether they show or not.
        contentItem: Item {
            FLC.Icon {
                objectName: "modemStatusBriefIcon"
                anchors.verticalCenter: parent.verticalCenter
                size: 20
                name: statusStrip.iconForState(statusStrip.briefState)
                color: statusStrip.colorForState(statusStrip.briefState)
                visible: name !== ""
            }
            FLC.CaptionLabel {
                objectName: "modemStatusBriefText"
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 20 + 12
                anchors.right: parent.right
                anchors.rightMargin: 16 + 20 + 16
                text: statusStrip.briefText
                color: Material.secondaryTextColor
                elide: Text.ElideRight
            }
            FLC.Icon {
                objectName: "modemStatusArrow"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 16
                size: 20
                name: statusStrip.expanded ? "navigation/expand_less" : "navigation/expand_more"
                color: Material.iconColor
                visible: statusStrip.canExpand
            }
        }
    }

    delegate: Item {
        id: row
        required property var modelData
        required property int index

        objectName: "modemStatusRow" + index
        width: ListView.view.width
        // The first entry is the header's line already.
        height: index === 0 ? 0 : 32
        visible: index !== 0

        FLC.Icon {
            id: rowIcon
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            name: statusStrip.iconForState(row.modelData.state)
            color: statusStrip.colorForState(row.modelData.state)
            visible: name !== ""
        }
        FLC.CaptionLabel {
            objectName: "modemStatusRowText"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: rowIcon.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            text: row.modelData.text
            color: Material.secondaryTextColor
            elide: Text.ElideRight
        }
    }

    footer: Item {
        readonly property bool shown: statusStrip.expanded && statusStrip.omittedCount > 0

        width: statusStrip.width
        height: shown ? footerText.implicitHeight + 8 : 0
        visible: shown

        FLC.CaptionLabel {
            id: footerText
            objectName: "modemStatusFooter"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("... И еще %1 в очереди").arg(statusStrip.omittedCount)
            color: Material.secondaryTextColor
            elide: Text.ElideRight
        }
    }
}
