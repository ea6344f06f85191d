import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import SortFilterProxyModel 0.2
import StationObject 1.0

// One station's log entries that the operator has not dismissed yet, each with a button that
// marks it as seen, then a banner with the station's synchronisation state while it is not OK.
// A plain column: the host gives the width and takes the implicit height (0 when there is
// nothing to show).
Column {
    id: root

    required property var object
    property bool showAlerts: true
    property bool showErrors: true
    property bool showSuccesses: true
    readonly property int count: entries.count
    readonly property bool hasContent: count > 0
    readonly property int syncState: object ? object.syncState : StationObject.StateOk

    // Icon and Material colour of the banner for each synchronisation state.
    readonly property var bannerLooks: {
        const looks = {}
        looks[StationObject.StateErrorStatus] = { icon: "alert/error", color: Material.Red }
        looks[StationObject.StateErrorTime] = { icon: "alert/error", color: Material.Red }
        looks[StationObject.StateErrorTimeSkew] = { icon: "alert/error", color: Material.Red }
        looks[StationObject.StateWaiting] = { icon: "device/access_time", color: Material.Blue }
        looks[StationObject.StateNotResponding] = { icon: "alert/error", color: Material.Red }
        looks[StationObject.StateNeedsUpdate] = { icon: "alert/error_outline", color: Material.Yellow }
        looks[StationObject.StateModemUnavailable] = { icon: "alert/warning", color: Material.Grey }
        looks[StationObject.StateEmptyLocalStation] = { icon: "alert/error_outline", color: Material.Yellow }
        looks[StationObject.StateDisabled] = { icon: "notification/sync_disabled", color: Material.Grey }
        return looks
    }
    readonly property var bannerLook: bannerLooks[syncState]

    // Icon and Material colour of an entry by its kind.
    function entryLook(type) {
        switch (type) {
        case "error": return { icon: "alert/error", color: Material.Red }
        case "alert": return { icon: "alert/warning", color: Material.Yellow }
        default: return { icon: "action/check_circle", color: Material.Green }
        }
    }

    spacing: 0

    SortFilterProxyModel {
        id: entries
        sourceModel: logListModel

        ValueFilter {
            roleName: "phone"
            value: root.object ? root.object.phone : ""
        }
        ValueFilter {
            roleName: "seen"
            value: false
        }
        AnyOf {
            ValueFilter {
                roleName: "type"
                value: "alert"
                enabled: root.showAlerts
            }
            ValueFilter {
                roleName: "type"
                value: "error"
                enabled: root.showErrors
            }
            ValueFilter {
                roleName: "type"
                value: "success"
                enabled: root.showSuccesses
            }
        }
    }

    Repeater {
        objectName: "entries"
        model: entries

        delegate: Item {
            id: entry

            required property var model
            required property string type
            required property var message
            required property var time
            readonly property var look: root.entryLook(type)

            objectName: "entry"
            width: root.width
            height: content.implicitHeight + 8

            // The fade always runs to its end; only then the entry is marked and leaves the view.
            function dismiss() {
                if (!fade.running)
                    fade.start()
            }

            SequentialAnimation {
                id: fade
                NumberAnimation {
                    target: content
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: 200
                }
                ScriptAction {
                    script: entry.model.seen = true
                }
            }

            RowLayout {
                id: content
                objectName: "entryContent"
                width: parent.width
                spacing: 16

                FLC.Icon {
                    objectName: "entryIcon"
                    size: 40
                    name: entry.look.icon
                    color: Material.color(entry.look.color, Material.Shade600)
                    Layout.alignment: Qt.AlignVCenter
                }

                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Layout.topMargin: 4

                    FLC.SubheadingLabel {
                        objectName: "entryMessage"
                        text: entry.message ? String(entry.message) : ""
                        wrapMode: Text.Wrap
                        maximumLineCount: 5
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    FLC.CaptionLabel {
                        objectName: "entryTime"
                        text: Qt.formatDateTime(entry.time ? entry.time : new Date(), "yyyy-MM-dd HH:mm:ss")
                        color: Material.secondaryTextColor
                        Layout.fillWidth: true
                    }
                    Item {
                        implicitHeight: 4
                    }
                }

                FLC.ToolButton {
                    objectName: "entryCloseButton"
                    icon.name: "navigation/close"
                    flat: true
                    Layout.alignment: Qt.AlignVCenter
                    onClicked: entry.dismiss()
                }
            }

            FLC.ThinDivider {
                anchors.bottom: parent.bottom
                width: parent.width
            }
        }
    }

    Item {
        id: banner
        objectName: "banner"
        visible: root.object !== null && root.object !== undefined && root.syncState !== StationObject.StateOk
        width: root.width
        height: bannerRow.implicitHeight + 24

        RowLayout {
            id: bannerRow
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 16

            FLC.Icon {
                objectName: "bannerIcon"
                size: 40
                name: root.bannerLook ? root.bannerLook.icon : ""
                visible: root.bannerLook !== undefined
                color: root.bannerLook ? Material.color(root.bannerLook.color, Material.Shade600) : Material.iconColor
                Layout.alignment: Qt.AlignVCenter
            }
            FLC.SubheadingLabel {
                objectName: "bannerText"
                text: root.object ? root.object.syncStateText : ""
                wrapMode: Text.Wrap
                maximumLineCount: 5
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
        }

        FLC.ThinDivider {
            anchors.bottom: parent.bottom
            width: parent.width
        }
    }
}
