import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import StationObject 1.0
import colors 1.0
import "LineStates.js" as LineStates

// One station's live state at a glance: power, energy, mode, clock, last reply, power-on time,
// SMS count, unseen alerts or the synchronisation message in a text column, and four bars with
// the lines' states and phase powers. The user gives it a station object and a width.
Item {
    id: row

    property var stationObject: null
    readonly property color offColor: Material.color(Material.Grey, Material.Shade700)
    readonly property color onColor: Material.color(Material.Green, Material.Shade600)
    readonly property color errorColor: Material.theme === Material.Dark ? Material.color(Material.Red, Material.Shade200)
                                                                         : Material.color(Material.Red, Material.Shade700)

    readonly property real textColumnWidth: width > 600 ? 248 : width < 384 ? 132 : 192
    readonly property var states: stationObject && stationObject.state ? stationObject.state : []
    readonly property bool statusShown: stationObject !== null && stationObject.syncState !== StationObject.StateOk
    readonly property var electricalData: stationObject ? stationObject.electricalData : undefined
    readonly property var electricalSummary: stationObject ? stationObject.electricalSummary : undefined

    function colorForState(state) {
        if (!stationObject)
            return Material.background
        return LineStates.colorOf(state, stationObject.powerControl, {
            "none": Material.background,
            "off": offColor,
            "on": onColor,
            "zero": Material.color(Material.Red, Material.Shade600),
            "brightness": level => Colors.brightnessToColor(level)
        })
    }

    function percentForState(state) {
        return LineStates.levelOf(state)
    }

    // What bar `index` says: the line's state when the bar is wide enough, then its phase power.
    function barText(index, labelWidth) {
        let text = ""
        if (labelWidth > 112 && index < states.length) {
            const state = states[index]
            if (stationObject.powerControl === StationEnums.PowerControl.ControlNone || state === StationEnums.State.Off)
                text += state > 0 ? qsTr("Вкл") : qsTr("Выкл")
            else
                text += percentForState(state) + "%"
        }
        const key = "p" + (index + 1)
        if (electricalData !== undefined && electricalData !== null && electricalData[key] !== undefined) {
            if (text !== "")
                text += ": "
            text += String(Number(electricalData[key])) + " " + qsTr("Вт")
        }
        return text
    }

    function dateText(date) {
        return date ? Qt.formatDateTime(date, "yyyy-MM-dd HH:mm") : ""
    }

    // Four 32 px bars 4 px apart, and 8 px below.
    implicitHeight: 4 * 32 + 3 * 4 + 8
    implicitWidth: 600
    opacity: stationObject && !stationObject.enabled ? 0.5 : 1

    // A 12 px icon beside a caption, the rows of the text column.
    component IconCaption: Row {
        property alias iconName: icon.name
        property alias text: caption.text
        property color color: Material.secondaryTextColor
        property int lines: 2

        spacing: 2
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: row.textColumnWidth

        FLC.Icon {
            id: icon
            size: 12
            color: parent.color
            anchors.verticalCenter: caption.verticalCenter
        }
        FLC.CaptionLabel {
            id: caption
            width: Math.min(implicitWidth, row.textColumnWidth - 14)
            color: parent.color
            wrapMode: Text.Wrap
            maximumLineCount: parent.lines
            elide: Text.ElideRight
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.bottomMargin: 8
        spacing: 8

        ColumnLayout {
            id: textColumn
            objectName: "textColumn"
            spacing: 0
            Layout.preferredWidth: row.textColumnWidth
            Layout.maximumWidth: row.textColumnWidth
            Layout.preferredHeight: bars.implicitHeight
            Layout.alignment: Qt.AlignVCenter

            FLC.DisplayLabel {
                objectName: "powerLabel"
                level: 2
                // A station that reports fewer than three phases has no total.
                readonly property real total: LineStates.powerSum(row.electricalData)
                text: isNaN(total) ? qsTr("Н/Д") : qsTr("%1 Вт").arg(LineStates.formatNumber(total))
                color: row.statusShown ? Material.secondaryTextColor : Material.primaryTextColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignTop
                fontSizeMode: Text.Fit
                minimumPixelSize: 14
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 14
                Layout.maximumHeight: row.statusShown ? 57 : Infinity
            }
            FLC.DialogLabel {
                objectName: "energyLabel"
                text: row.electricalSummary === undefined || row.electricalSummary === null
                      ? qsTr("Н/Д") : qsTr("%1 кВт-ч").arg(LineStates.formatNumber(row.electricalSummary.P))
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: row.textColumnWidth
                elide: Text.ElideRight
            }
            FLC.DialogLabel {
                objectName: "modeLabel"
                readonly property bool auto: row.stationObject !== null && row.stationObject.mode === StationEnums.Mode.Auto
                text: auto ? qsTr("Авто-режим") : qsTr("Ручной режим")
                color: auto ? Material.secondaryTextColor : row.errorColor
                visible: !row.statusShown || !auto
                Layout.alignment: Qt.AlignHCenter
            }
            IconCaption {
                objectName: "clockRow"
                readonly property bool noZone: !row.stationObject || row.stationObject.timezoneHours === undefined
                                               || row.stationObject.timezoneHours === null
                iconName: "device/access_time"
                text: row.stationObject ? row.dateText(row.stationObject.currentTime) : ""
                color: noZone ? row.errorColor : Material.secondaryTextColor
                visible: !row.statusShown
            }
            IconCaption {
                objectName: "replyRow"
                readonly property var reply: row.stationObject ? row.stationObject.lastStatusReply : undefined
                iconName: "action/cached"
                text: reply ? row.dateText(reply) : qsTr("Н/Д")
                color: row.stationObject && row.stationObject.syncState === StationObject.StateNeedsUpdate
                       ? row.errorColor : Material.secondaryTextColor
            }
            IconCaption {
                objectName: "powerOnRow"
                readonly property var powerOn: row.stationObject ? row.stationObject.poweronTime : undefined
                iconName: "action/power_settings_new"
                text: powerOn ? row.dateText(powerOn) : ""
                visible: !!powerOn && !row.statusShown
            }
            IconCaption {
                objectName: "smsRow"
                readonly property int sent: row.stationObject ? row.stationObject.sentMessagesByInterval : 0
                iconName: "notification/sms"
                text: String(sent)
                color: pirunSettings.useSmsCounterLimit && sent >= pirunSettings.smsCounterLimit
                       ? pirunSettings.colorError : Material.secondaryTextColor
                visible: pirunSettings.showSmsCounter && !row.statusShown
            }
            Row {
                objectName: "alertsRow"
                readonly property int unseen: row.stationObject ? row.stationObject.unseenAlertsCount : 0
                spacing: 2
                visible: unseen > 0
                Layout.alignment: Qt.AlignHCenter

                FLC.Icon {
                    name: "alert/warning"
                    size: 12
                    color: Material.color(Material.Yellow, Material.Shade900)
                    anchors.verticalCenter: alertsCaption.verticalCenter
                }
                FLC.CaptionLabel {
                    id: alertsCaption
                    text: String(parent.unseen)
                    color: Material.secondaryTextColor
                    maximumLineCount: 1
                }
            }
            Item {
                objectName: "filler"
                visible: row.statusShown
                Layout.fillHeight: true
            }
            FLC.BodyLabel {
                objectName: "statusMessage"
                text: row.stationObject ? row.stationObject.syncStateText : ""
                color: Material.primaryTextColor
                visible: row.statusShown
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
        }

        Column {
            id: bars
            objectName: "bars"
            spacing: 4
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter

            Repeater {
                model: 4

                Rectangle {
                    id: bar
                    required property int index
                    readonly property var lineState: row.states[index]

                    objectName: "bar" + index
                    width: bars.width
                    height: 32
                    radius: 16
                    clip: true
                    color: row.colorForState(lineState)
                    border.width: lineState === undefined ? 1 : 0
                    border.color: Material.dividerColor
                    Material.theme: FLCore.Color.isDarkColor(color) ? Material.Dark : Material.Light

                    FLC.BodyLabel {
                        objectName: "barLabel"
                        anchors.centerIn: parent
                        width: parent.width - 12
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        color: Material.primaryTextColor
                        text: row.stationObject ? row.barText(bar.index, width) : ""
                    }
                }
            }
        }
    }
}
