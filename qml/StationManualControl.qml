import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import StationObject 1.0
import colors 1.0

// The mode switch and one row per lighting line of a station (or of several): on/off switches
// for relay lines, eight-position sliders for dimmed ones. It only shows what the host hands it
// and reports the operator's changes; the host decides what to keep and what to write.
Column {
    id: root

    required property bool dimmingEnabled
    required property var status
    required property int mode
    required property bool statusModified
    required property bool modeModified
    property string noneModeString: qsTr("Состояние неопределено")

    readonly property var indexLabels: ["Выкл", "0%", "50%", "60%", "70%", "80%", "90%", "100%"]
    // The state of each dimming position; positions are ordered by brightness, state values are not.
    readonly property var positionStates: [StationEnums.State.Off, StationEnums.State.Power0, StationEnums.State.Power50,
        StationEnums.State.Power60, StationEnums.State.Power70, StationEnums.State.Power80, StationEnums.State.Power90, StationEnums.State.On]
    // Lines take input only while the automatic mode is off; a hidden control counts as automatic.
    readonly property bool linesEnabled: visible && !priv.autoMode

    signal lineStateChanged(int index, int state)
    signal autoModeChanged(int mode)

    function indexToState(position) {
        return position >= 0 && position < positionStates.length ? positionStates[position] : StationEnums.State.Off
    }

    function stateToIndex(state) {
        const position = positionStates.indexOf(Number(state))
        return position < 0 ? 0 : position
    }

    // The colour of the filled track at a visual position (0..1) of the slider.
    function fillColorAt(visualPosition) {
        const k = Math.round(visualPosition * 8)
        return Colors.brightnessToColor(k < 2 ? 0 : 50 + (k - 3) * 10)
    }

    function withAlpha(color, alpha) {
        return Qt.rgba(color.r, color.g, color.b, alpha)
    }

    function applyMode() {
        priv.autoMode = mode === StationEnums.Mode.Auto
    }

    // The operator switches the automatic mode from the switch or from anywhere on its row.
    function toggleAutoMode() {
        priv.autoMode = !priv.autoMode
        autoModeChanged(priv.autoMode ? StationEnums.Mode.Auto : StationEnums.Mode.Manual)
    }

    width: parent ? parent.width : implicitWidth
    spacing: 0

    onModeChanged: applyMode()
    Component.onCompleted: applyMode()

    QtObject {
        id: priv
        // What the mode switch shows: the host's mode, or the operator's change of it.
        property bool autoMode: false
    }

    QC2.ItemDelegate {
        id: modeRow
        objectName: "modeRow"
        width: root.width
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        implicitHeight: Math.max(root.mode === StationEnums.Mode.None ? 64 : 48, implicitContentHeight + topPadding + bottomPadding)

        onClicked: root.toggleAutoMode()

        contentItem: RowLayout {
            spacing: 16

            FLC.Icon {
                objectName: "modeSaveIcon"
                name: "content/save"
                visible: root.modeModified || root.statusModified
                Layout.alignment: Qt.AlignVCenter
            }

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter

                QC2.Label {
                    text: qsTr("Автоматический режим")
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                QC2.Label {
                    objectName: "noneModeLabel"
                    text: root.noneModeString
                    visible: root.mode === StationEnums.Mode.None
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    color: Material.color(Material.Red, Material.Shade500)
                    Layout.fillWidth: true
                }
            }

            QC2.Switch {
                objectName: "modeSwitch"
                checked: priv.autoMode
                Layout.alignment: Qt.AlignVCenter
                onToggled: root.toggleAutoMode()
            }
        }

        FLC.ThinDivider {
            anchors.bottom: parent.bottom
            width: parent.width
        }
    }

    Repeater {
        id: lines
        objectName: "lineRows"
        model: root.status

        delegate: root.dimmingEnabled ? dimmingRow : relayRow
    }

    Component {
        id: relayRow

        QC2.ItemDelegate {
            id: row
            required property int index
            required property var modelData
            readonly property int lineIndex: index
            readonly property bool on: Number(modelData) > 0
            objectName: "relayRow" + lineIndex
            width: root.width
            enabled: root.linesEnabled
            leftPadding: 16
            // The switch lies right of the text.
            rightPadding: 16 + lineSwitch.width + 16
            implicitHeight: 48

            onClicked: {
                lineSwitch.toggle()
                lineSwitch.toggled()
            }

            contentItem: QC2.Label {
                text: qsTr("Линия №%1 включена").arg(row.lineIndex + 1)
                font.pixelSize: 16
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: row.enabled ? Material.foreground : Material.hintTextColor
            }

            QC2.Switch {
                id: lineSwitch
                objectName: "lineSwitch"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                checked: row.on
                onToggled: root.lineStateChanged(row.lineIndex, checked ? StationEnums.State.On : StationEnums.State.Off)
            }

            FLC.ThinDivider {
                anchors.bottom: parent.bottom
                width: parent.width
                visible: row.lineIndex < root.status.length - 1
            }
        }
    }

    Component {
        id: dimmingRow

        Item {
            id: row
            required property int index
            required property var modelData
            readonly property int lineIndex: index
            readonly property int lineState: Number(modelData)
            objectName: "dimmingRow" + lineIndex
            width: root.width
            enabled: root.linesEnabled
            implicitHeight: 48

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 16

                QC2.Label {
                    text: qsTr("Линия №%1").arg(row.lineIndex + 1)
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    color: row.enabled ? Material.foreground : Material.hintTextColor
                    Layout.fillWidth: true
                }
                QC2.Label {
                    objectName: "positionLabel"
                    text: root.indexLabels[Math.round(slider.position * 7)]
                    font.pixelSize: 14
                    color: Material.secondaryTextColor
                    Layout.alignment: Qt.AlignVCenter
                }
                DimmingSlider {
                    id: slider
                    objectName: "lineSlider"
                    value: root.stateToIndex(row.lineState)
                    Layout.preferredWidth: Math.max(100, row.width / 3)
                    Layout.alignment: Qt.AlignVCenter
                    onValueChanged: {
                        const state = root.indexToState(Math.round(value))
                        if (state !== row.lineState)
                            root.lineStateChanged(row.lineIndex, state)
                    }
                }
            }
        }
    }

    // A slider over the eight dimming positions, styled after the Material switch: its filled
    // part takes the colour of the brightness under the handle.
    component DimmingSlider: QC2.Slider {
        id: control

        readonly property real trackHeight: 14
        readonly property real handleSize: 20
        readonly property color fillColor: root.fillColorAt(visualPosition)
        // The filled part of the track (the background spans the slider, which has no padding):
        // up to the handle's middle between the ends.
        readonly property real fillWidth: Math.min(width, width * visualPosition
                                                   + (visualPosition > 0 && visualPosition < 1 ? handleSize / 2 + 2 : 0))

        from: 0
        to: 7
        stepSize: 1
        snapMode: QC2.Slider.SnapAlways
        live: false
        padding: 0
        implicitHeight: 32

        background: Item {
            implicitWidth: 100
            implicitHeight: control.trackHeight

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: control.trackHeight
                radius: height / 2
                color: control.enabled ? root.withAlpha(control.Material.accentColor, 0.33)
                                       : control.Material.sliderDisabledColor
            }

            Rectangle {
                objectName: "sliderFill"
                anchors.verticalCenter: parent.verticalCenter
                width: control.fillWidth
                height: control.trackHeight
                radius: height / 2
                color: control.fillColor
                opacity: control.enabled ? 1 : 0.12
                Behavior on color {
                    ColorAnimation {
                        duration: 200
                    }
                }
            }

            Repeater {
                model: 6
                Rectangle {
                    required property int index
                    readonly property real dotX: control.width / 7 * (index + 1)
                    x: dotX - width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: 4
                    height: 4
                    radius: 2
                    color: dotX < control.fillWidth ? Qt.rgba(0, 0, 0, 0.3)
                                             : root.withAlpha(control.Material.primaryTextColor, 0.3)
                }
            }
        }

        handle: Item {
            x: control.leftPadding + 2 + control.visualPosition * (control.availableWidth - width - 4)
            y: control.topPadding + (control.availableHeight - height) / 2
            implicitWidth: control.handleSize
            implicitHeight: control.handleSize

            Behavior on x {
                enabled: !control.pressed
                SmoothedAnimation {
                    duration: 300
                }
            }

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                scale: control.pressed ? 1.2 : 1
                color: control.enabled ? control.Material.switchCheckedHandleColor
                                       : control.Material.switchDisabledHandleColor
                Behavior on scale {
                    NumberAnimation {
                        duration: 100
                    }
                }
            }

            MaterialImpl.Ripple {
                x: (parent.width - width) / 2
                y: (parent.height - height) / 2
                width: 28
                height: 28
                pressed: control.pressed
                active: control.pressed || control.visualFocus
                color: control.Material.highlightedRippleColor
            }
        }
    }
}
