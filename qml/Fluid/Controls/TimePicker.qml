import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Core

// A 24-hour clock for picking a time of day: a header with hours, minutes and seconds, and a
// dial for the part being picked (hours on two rings: 1-12 outside, 13-23 and 0 inside).
// Only the parts in `selectableModes` can be picked; a pick on the dial moves on to the next
// selectable part. The date of `selectedTime` never changes.
QC2.Control {
    id: picker

    enum Mode { Hour, Minute, Second }

    // Qt.Horizontal: the header stands at the left of the dial; Qt.Vertical: above it.
    property int orientation: Qt.Horizontal
    property date selectedTime: new Date()
    property var selectableModes: [TimePicker.Hour, TimePicker.Minute, TimePicker.Second]
    // The part the dial shows; always one of `selectableModes`.
    property int currentMode: TimePicker.Hour

    readonly property alias dial: dial

    onSelectableModesChanged: {
        if (!isSelectable(currentMode) && selectableModes.length > 0)
            currentMode = selectableModes[0]
    }
    Component.onCompleted: selectableModesChanged()

    function isSelectable(mode) {
        return selectableModes.indexOf(mode) >= 0
    }

    function showMode(mode) {
        if (isSelectable(mode))
            currentMode = mode
    }

    function valueOf(mode) {
        switch (mode) {
        case TimePicker.Hour: return selectedTime.getHours()
        case TimePicker.Minute: return selectedTime.getMinutes()
        default: return selectedTime.getSeconds()
        }
    }

    // Sets one part of the time; the other parts and the date stay.
    function setValue(mode, value) {
        if (!isSelectable(mode))
            return
        const time = new Date(selectedTime.getTime())
        if (mode === TimePicker.Hour)
            time.setHours(value)
        else if (mode === TimePicker.Minute)
            time.setMinutes(value)
        else
            time.setSeconds(value)
        selectedTime = time
    }

    // After a pick on the dial: the next selectable part, if any.
    function advance() {
        for (let mode = currentMode + 1; mode <= TimePicker.Second; ++mode) {
            if (isSelectable(mode)) {
                currentMode = mode
                return
            }
        }
    }

    // Qt 6.4's type information lacks QLocale, the type of a control's locale.
    function number(value) {
        return Number(value).toLocaleString(picker.locale, "f", 0) // qmllint disable type
    }

    function twoDigits(value) {
        return (value < 10 ? picker.locale.zeroDigit : "") + number(value) // qmllint disable type
    }

    // Text on the accent colour: white on a dark accent, black on a light one (the dark
    // theme's accents are light).
    readonly property color onAccentColor: Color.isDarkColor(Material.accentColor) ? "white" : Qt.rgba(0, 0, 0, 0.87)

    padding: 0
    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    component HeaderPart: QC2.Label {
        id: part
        required property int mode
        readonly property bool selectable: picker.isSelectable(mode)

        objectName: ["hourLabel", "minuteLabel", "secondLabel"][mode]
        text: picker.twoDigits(picker.valueOf(mode))
        color: picker.onAccentColor
        opacity: picker.currentMode === mode ? 1 : selectable ? 0.7 : 0.4
        font.pixelSize: 48

        TapHandler {
            enabled: part.selectable
            onTapped: picker.showMode(part.mode)
        }
    }

    component Separator: QC2.Label {
        text: ":"
        color: picker.onAccentColor
        opacity: 0.7
        font.pixelSize: 48
    }

    // Named parts are built with the control, so the content is a child made the content item.
    contentItem: layout

    GridLayout {
        id: layout
        columns: picker.orientation === Qt.Vertical ? 1 : 2
        rowSpacing: 0
        columnSpacing: 0

        Rectangle {
            objectName: "timePickerHeader"
            color: picker.Material.accentColor
            implicitWidth: headerRow.implicitWidth + 48
            implicitHeight: headerRow.implicitHeight + 32
            Layout.fillWidth: picker.orientation === Qt.Vertical
            Layout.fillHeight: picker.orientation !== Qt.Vertical

            Row {
                id: headerRow
                anchors.centerIn: parent

                HeaderPart { mode: TimePicker.Hour }
                Separator {}
                HeaderPart { mode: TimePicker.Minute }
                Separator {}
                HeaderPart { mode: TimePicker.Second }
            }
        }

        Item {
            implicitWidth: dial.width + 48
            implicitHeight: dial.height + 48
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                id: dial
                objectName: "timePickerDial"

                readonly property real outerRadius: width / 2 - 24
                readonly property real innerRadius: width / 2 - 60
                readonly property bool hours: picker.currentMode === TimePicker.Hour
                readonly property int value: picker.valueOf(picker.currentMode)
                // Hours 1-12 stand on the outer ring, 0 and 13-23 on the inner one.
                readonly property bool onInnerRing: hours && (value === 0 || value > 12)
                readonly property real handAngle: hours ? (value % 12) * 30 : value * 6
                readonly property real handLength: onInnerRing ? innerRadius : outerRadius

                // The dial's centre point of a value at the given angle (degrees clockwise
                // from 12 o'clock) and distance from the centre.
                function pointAt(angle, distance) {
                    const radians = angle * Math.PI / 180
                    return Qt.point(width / 2 + distance * Math.sin(radians),
                                    height / 2 - distance * Math.cos(radians))
                }

                // The value under a point of the dial in the current mode.
                function valueAt(x, y) {
                    const dx = x - width / 2
                    const dy = y - height / 2
                    let angle = Math.atan2(dx, -dy) * 180 / Math.PI
                    if (angle < 0)
                        angle += 360
                    if (!hours)
                        return Math.round(angle / 6) % 60
                    const step = Math.round(angle / 30) % 12
                    const inner = Math.sqrt(dx * dx + dy * dy) < (outerRadius + innerRadius) / 2
                    if (inner)
                        return step === 0 ? 0 : step + 12
                    return step === 0 ? 12 : step
                }

                anchors.centerIn: parent
                width: 256
                height: 256
                radius: width / 2
                antialiasing: true
                color: picker.Material.theme === Material.Dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)

                Rectangle {
                    id: hand
                    x: dial.width / 2 - 1
                    y: dial.height / 2 - height
                    width: 2
                    height: dial.handLength
                    antialiasing: true
                    color: picker.Material.accentColor
                    transformOrigin: Item.Bottom
                    rotation: dial.handAngle
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 8
                    height: 8
                    radius: 4
                    color: picker.Material.accentColor
                }
                Rectangle {
                    objectName: "dialSelection"
                    readonly property point centre: dial.pointAt(dial.handAngle, dial.handLength)
                    x: centre.x - width / 2
                    y: centre.y - height / 2
                    width: 36
                    height: 36
                    radius: 18
                    antialiasing: true
                    color: picker.Material.accentColor
                }

                Repeater {
                    // Labels: 12 per ring; hours fill two rings, minutes and seconds show
                    // every fifth value.
                    model: dial.hours ? 24 : 12

                    QC2.Label {
                        required property int index
                        readonly property bool inner: index >= 12
                        readonly property int labelValue: dial.hours ? (inner ? (index === 12 ? 0 : index)
                                                                              : (index === 0 ? 12 : index))
                                                                     : index * 5
                        readonly property real angle: dial.hours ? (index % 12) * 30 : index * 30
                        readonly property point centre: dial.pointAt(angle, inner ? dial.innerRadius : dial.outerRadius)

                        x: centre.x - width / 2
                        y: centre.y - height / 2
                        width: 32
                        height: 32
                        text: dial.hours ? picker.number(labelValue) : picker.twoDigits(labelValue)
                        font.pixelSize: inner ? 12 : 14
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: labelValue === dial.value ? picker.onAccentColor
                             : inner ? picker.Material.secondaryTextColor : picker.Material.foreground
                    }
                }

                MouseArea {
                    objectName: "dialMouseArea"
                    anchors.fill: parent
                    preventStealing: true

                    onPressed: mouse => picker.setValue(picker.currentMode, dial.valueAt(mouse.x, mouse.y))
                    onPositionChanged: mouse => picker.setValue(picker.currentMode, dial.valueAt(mouse.x, mouse.y))
                    onReleased: picker.advance()
                }
            }
        }
    }
}
