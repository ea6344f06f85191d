import QtQuick
import QtQuick.Layouts
import EnhancedMaterial 1.0 as EM

// An interval of whole minutes entered as a number and a unit (minutes, hours or days) whose
// name agrees with the number: 2 "Часа" rather than 120 "Минут".
RowLayout {
    id: root

    // EM.ContainerStyle.Filled or Outlined, passed on to both fields.
    property int containerStyle: EM.ContainerStyle.Filled
    readonly property int intervalMinutes: Math.round(spinbox.value * unitMenu.multiplier)
    // The unit name for a number; unit keys "m", "h" and "d".
    property var l10nFunction: function(value, unit) { return root.russianPlural(value, unit) }
    // The three unit names for the number shown: minutes, hours, days.
    readonly property alias l10nModel: priv.names
    readonly property alias spinbox: spinbox
    readonly property alias unitMenu: unitMenu

    // Shows the minutes in the largest unit that divides them.
    function setInterval(minutes) {
        const index = minutes % 1440 === 0 ? 2 : minutes % 60 === 0 ? 1 : 0
        unitMenu.selectedIndex = index
        spinbox.value = minutes / [1, 60, 1440][index]
    }

    function russianPlural(value, unit) {
        const forms = {
            "m": ["Минута", "Минуты", "Минут"],
            "h": ["Час", "Часа", "Часов"],
            "d": ["День", "Дня", "Дней"]
        }[unit]
        if (forms === undefined)
            return unit
        let n = value
        if (n > 100)
            n = n % 100
        if (n > 20)
            n = n % 10
        return n === 1 ? forms[0] : n >= 2 && n < 5 ? forms[1] : forms[2]
    }

    QtObject {
        id: priv
        property var names: []

        // New names for the number keep the unit chosen.
        function rename() {
            unitMenu.savedIndex = unitMenu.selectedIndex
            names = Array.from(["m", "h", "d"], unit => root.l10nFunction(spinbox.value, unit))
        }
    }

    Component.onCompleted: priv.rename()
    onL10nFunctionChanged: priv.rename()

    EM.Spinbox {
        id: spinbox
        objectName: "intervalValue"
        minimumValue: 0
        value: 0
        containerStyle: root.containerStyle
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop

        onValueChanged: priv.rename()
    }

    EM.MenuField {
        id: unitMenu
        objectName: "intervalUnit"

        property int savedIndex: -1
        readonly property int multiplier: [1, 60, 1440][selectedIndex] || 1

        model: root.l10nModel
        containerStyle: root.containerStyle
        // Wide enough for the longest unit name beside the arrow.
        Layout.preferredWidth: Math.max(implicitWidth, Math.ceil(widestName.advanceWidth) + leftPadding + rightPadding)
        Layout.alignment: Qt.AlignLeft | Qt.AlignTop

        TextMetrics {
            id: widestName
            font.family: "Roboto"
            font.pixelSize: 16
            font.letterSpacing: 0.5
            // Every form the names take: the numbers 1, 2 and 5 stand for all of them.
            text: {
                let longest = ""
                for (const n of [1, 2, 5]) {
                    for (const unit of ["m", "h", "d"]) {
                        const name = root.l10nFunction(n, unit)
                        if (name.length > longest.length)
                            longest = name
                    }
                }
                return longest
            }
        }
    }
}
