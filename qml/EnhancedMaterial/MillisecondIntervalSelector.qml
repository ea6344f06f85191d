import QtQuick
import QtQuick.Layouts
import EnhancedMaterial 1.0 as EM

// An interval of milliseconds entered as a unit (milliseconds up to days, as far as `maxMs`
// reaches) and a number. A value set from outside shows in the largest offered unit in which
// it is whole; a change of unit rounds the interval to the new unit.
RowLayout {
    id: root

    property real milliseconds: 0
    property real minMs: 0
    // The largest integer a double holds exactly.
    property real maxMs: 9007199254740991
    property alias label: unitMenu.label
    readonly property alias unitField: unitMenu
    readonly property alias valueField: spinbox
    property alias hasError: spinbox.hasError
    property var unitNames: [qsTr("Миллисекунды"), qsTr("Секунды"), qsTr("Минуты"), qsTr("Часы"), qsTr("Дни")]
    // EM.ContainerStyle.Filled or Outlined, passed on to both fields.
    property int containerStyle: EM.ContainerStyle.Filled

    // Shows `value` (floored) in the largest unit that divides it, among the units offered.
    function setIntervalMs(value) {
        const floored = Math.floor(value)
        const wasInternal = spinbox.internalChange
        spinbox.internalChange = true
        let index = 4
        while (index > 0 && floored % unitMenu.multiplier(index) !== 0)
            --index
        index = Math.min(index, priv.unitCount - 1)
        unitMenu.selectedIndex = index
        spinbox.value = floored / unitMenu.multiplier(index)
        spinbox.internalChange = wasInternal
    }

    // Whether a number lies within the interval's bounds in the unit chosen.
    function withinBounds(number) {
        const factor = unitMenu.multiplier(unitMenu.selectedIndex)
        return number >= Math.ceil(minMs / factor) && number <= Math.floor(maxMs / factor)
    }

    function updateMilliseconds() {
        const wasInternal = spinbox.internalChange
        spinbox.internalChange = true
        milliseconds = Math.floor(spinbox.value * unitMenu.multiplier(unitMenu.selectedIndex))
        spinbox.internalChange = wasInternal
    }

    baselineOffset: Math.round((unitMenu.baselineOffset + spinbox.baselineOffset) / 2)

    onMillisecondsChanged: {
        if (!spinbox.internalChange)
            setIntervalMs(milliseconds)
    }
    Component.onCompleted: setIntervalMs(milliseconds)

    QtObject {
        id: priv

        readonly property var builtInNames: ["Миллисекунды", "Секунды", "Минуты", "Часы", "Дни"]
        // Milliseconds always; each larger unit once `maxMs` holds one of it.
        readonly property int unitCount: {
            let count = 1
            while (count < 5 && root.maxMs >= unitMenu.multiplier(count))
                ++count
            return count
        }
        readonly property var names: {
            const names = []
            for (let i = 0; i < unitCount; ++i)
                names.push(root.unitNames[i] !== undefined ? root.unitNames[i] : builtInNames[i])
            return names
        }

        // A shorter menu that has lost the unit shown: the value chooses again.
        onUnitCountChanged: {
            if (unitMenu.selectedIndex >= unitCount)
                root.setIntervalMs(root.milliseconds)
        }
    }

    EM.MenuField {
        id: unitMenu
        objectName: "millisecondsUnit"

        // Milliseconds in one of the unit at `index`.
        function multiplier(index) {
            return [1, 1000, 60 * 1000, 60 * 60 * 1000, 24 * 60 * 60 * 1000][index] || 1
        }

        model: priv.names
        helperText: qsTr("Единица измерения")
        containerStyle: root.containerStyle
        // Wide enough for the longest unit name beside the arrow.
        Layout.preferredWidth: Math.max(implicitWidth, Math.ceil(widestName.advanceWidth) + leftPadding + rightPadding)
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop

        TextMetrics {
            id: widestName
            font.family: "Roboto"
            font.pixelSize: 16
            font.letterSpacing: 0.5
            text: priv.names.reduce((longest, name) => name.length > longest.length ? name : longest, "")
        }

        // A unit chosen: the interval rounded to it, within `maxMs`.
        onSelectedIndexChanged: {
            if (spinbox.internalChange)
                return
            const factor = multiplier(selectedIndex)
            const number = Math.round(root.milliseconds / factor)
            const hadFocus = spinbox.textInput.activeFocus
            if (hadFocus)
                spinbox.textInput.focus = false
            spinbox.value = number * factor <= root.maxMs ? number : Math.floor(root.maxMs / factor)
            if (hadFocus)
                spinbox.textInput.forceActiveFocus()
        }
    }

    EM.Spinbox {
        id: spinbox
        objectName: "millisecondsValue"

        // Set while the selector itself writes the number or the interval.
        property bool internalChange: false

        minimumValue: Math.ceil(root.minMs / unitMenu.multiplier(unitMenu.selectedIndex))
        maximumValue: Math.floor(root.maxMs / unitMenu.multiplier(unitMenu.selectedIndex))
        containerStyle: root.containerStyle
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop

        onValueChanged: {
            if (!internalChange && root.withinBounds(value))
                root.updateMilliseconds()
        }
    }
}
