import QtQuick
import EnhancedMaterial 1.0 as EM

// A number field (no arrow buttons): a decimal point whatever the locale, bounds that typed
// numbers are clamped to, and an error line that names the bounds. While the field is not
// being edited it shows `value` through format().
TextField {
    id: root

    // The largest integer a double holds exactly; beyond it a bound counts as not set.
    readonly property double unboundedLimit: 9007199254740991

    property real value: numberValidator.bottom
    property int decimals: 0
    property double minimumValue: -unboundedLimit
    property double maximumValue: unboundedLimit
    // The step of arrow keys and buttons that pages may set; the field has no such buttons.
    property real step: 1

    // The text shown for a number: whole numbers as they are, others with `decimals` places
    // and trailing zeros dropped.
    function format(number) {
        if (number === Math.floor(number))
            return String(number)
        const fixed = number.toFixed(decimals)
        if (fixed.indexOf(".") < 0)
            return fixed
        return fixed.replace(/0+$/, "")
    }

    validator: DoubleValidator {
        id: numberValidator
        decimals: root.decimals
        bottom: root.minimumValue
        top: root.maximumValue
        notation: DoubleValidator.StandardNotation
        locale: "en_GB"
    }
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    errorText: {
        const minimumSet = minimumValue > -unboundedLimit
        const maximumSet = maximumValue < unboundedLimit
        if (!minimumSet && !maximumSet)
            return qsTr("Числовое значение")
        let text = qsTr("Значение")
        if (minimumSet)
            text += " " + qsTr("от") + " " + minimumValue
        if (maximumSet)
            text += " " + qsTr("до") + " " + maximumValue
        return text
    }

    Component.onCompleted: textInput.text = format(value)

    Binding {
        target: root.textInput
        property: "text"
        value: root.format(root.value)
        when: !root.textInput.activeFocus
        restoreMode: Binding.RestoreNone
    }

    Connections {
        target: root.textInput
        function onTextEdited() {
            const typed = root.textInput.text
            if (typed === "")
                return
            const number = parseFloat(typed)
            if (isNaN(number) || number === root.value)
                return
            root.value = number > root.maximumValue ? root.maximumValue
                       : number < root.minimumValue ? root.minimumValue : number
        }
    }
}
