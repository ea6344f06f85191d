import QtQuick
import QtTest
import EnhancedMaterial 1.0 as EM

// The number field: clamping while typing, the shown text, its error line and format().
Item {
    id: root
    width: 600
    height: 400

    Item {
        id: elsewhere
    }

    Component {
        id: spinboxComponent
        EM.Spinbox { width: 300; label: "Число" }
    }

    TestCase {
        name: "Spinbox"
        when: windowShown

        function type(text) {
            for (const character of text)
                keyClick(character)
        }

        function clearAndType(field, text) {
            field.textInput.forceActiveFocus()
            field.textInput.selectAll()
            keyClick(Qt.Key_Backspace)
            type(text)
        }

        // The text the user types stays while the field has the focus (in the error style when
        // it is out of range); the clamped value shows once the focus leaves.
        function test_typing_data() {
            return [
                { tag: "above the maximum", min: 1, max: 10, value: 3, typed: "25", value2: 10, error: true },
                { tag: "below the minimum", min: 10, max: 100, value: 50, typed: "5", value2: 10, error: true },
                { tag: "within the bounds", min: 1, max: 10, value: 3, typed: "7", value2: 7, error: false },
                { tag: "negative within", min: -5, max: 5, value: 2, typed: "-4", value2: -4, error: false },
                { tag: "a lone minus", min: -5, max: 5, value: 2, typed: "-", value2: 2, error: true },
                { tag: "an emptied text", min: 0, max: 100, value: 42, typed: "", value2: 42, error: true },
                { tag: "decimal point, Russian locale", min: 0, max: 10, decimals: 1, value: 1, typed: "2.5",
                  value2: 2.5, error: false },
                { tag: "unbounded", value: 0, typed: "123456", value2: 123456, error: false },
                { tag: "too many decimals are refused", decimals: 1, value: 0, typed: "1.25", shown: "1.2",
                  value2: 1.2, error: false }
            ]
        }

        function test_typing(data) {
            const properties = { value: data.value }
            if (data.min !== undefined)
                properties.minimumValue = data.min
            if (data.max !== undefined)
                properties.maximumValue = data.max
            if (data.decimals !== undefined)
                properties.decimals = data.decimals
            const field = createTemporaryObject(spinboxComponent, root, properties)
            compare(field.text, String(data.value))

            clearAndType(field, data.typed)
            const shown = data.shown !== undefined ? data.shown : data.typed
            compare(field.text, shown)
            compare(field.value, data.value2)
            compare(field.hasError, data.error)
            if (data.error)
                verify(findChild(field, "fieldHelperLabel").visible)

            elsewhere.forceActiveFocus()
            compare(field.text, field.format(data.value2))
            verify(!field.hasError)
        }

        function test_errorText_data() {
            return [
                { tag: "both bounds", min: 0, max: 100, text: "Значение от 0 до 100" },
                { tag: "fractional bounds", min: -2.5, max: 7.5, text: "Значение от -2.5 до 7.5" },
                { tag: "only a minimum", min: 0, text: "Значение от 0" },
                { tag: "only a maximum", max: 10, text: "Значение до 10" },
                { tag: "no bounds", text: "Числовое значение" }
            ]
        }

        function test_errorText(data) {
            const properties = {}
            if (data.min !== undefined)
                properties.minimumValue = data.min
            if (data.max !== undefined)
                properties.maximumValue = data.max
            const field = createTemporaryObject(spinboxComponent, root, properties)
            compare(field.errorText, data.text)
            clearAndType(field, "")
            verify(field.hasError)
            compare(findChild(field, "fieldHelperLabel").text, data.text)
        }

        function test_format_data() {
            return [
                { tag: "whole", decimals: 0, value: 5, text: "5" },
                { tag: "whole, negative", decimals: 0, value: -3, text: "-3" },
                { tag: "whole with decimals allowed", decimals: 2, value: 3, text: "3" },
                { tag: "fewer decimals than allowed", decimals: 2, value: 1.5, text: "1.5" },
                { tag: "as many decimals as allowed", decimals: 2, value: 2.25, text: "2.25" },
                { tag: "more decimals than allowed", decimals: 1, value: 2.25, text: "2.3" },
                { tag: "negative fraction", decimals: 2, value: -1.5, text: "-1.5" },
                { tag: "no decimals allowed", decimals: 0, value: 2.5, text: "3" },
                { tag: "zero", decimals: 3, value: 0, text: "0" }
            ]
        }

        function test_format(data) {
            const field = createTemporaryObject(spinboxComponent, root, { decimals: data.decimals, value: data.value })
            compare(field.format(data.value), data.text)
            compare(field.text, data.text)
        }

        function test_valueFromOutsideShowsOnceTheFocusLeaves() {
            const field = createTemporaryObject(spinboxComponent, root, { minimumValue: 0, maximumValue: 100, value: 5 })
            field.value = 6
            compare(field.text, "6")
            field.textInput.forceActiveFocus()
            field.value = 7
            compare(field.text, "6")
            elsewhere.forceActiveFocus()
            compare(field.text, "7")
        }

        function test_valueStartsAtTheMinimum() {
            const field = createTemporaryObject(spinboxComponent, root, { minimumValue: 3, maximumValue: 9 })
            compare(field.value, 3)
            compare(field.text, "3")
            field.minimumValue = 4
            compare(field.value, 4)
        }

        function test_pageWritingStepLoads() {
            const page = Qt.createQmlObject("import QtQuick\nimport EnhancedMaterial 1.0 as EM\n"
                                            + "Column { EM.Spinbox { objectName: \"interval\"; step: 5; value: 10 } }",
                                            root, "qrc:/tst_spinbox/StepPage.qml")
            const field = findChild(page, "interval")
            compare(field.step, 5)
            compare(field.text, "10")
            page.destroy()
        }
    }
}
