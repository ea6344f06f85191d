import QtQuick
import QtQuick.Controls.Material
import QtTest
import EnhancedMaterial 1.0 as EM

// Text fields: the character limit and its counter, validator errors, and the clipboard
// menu of a right click.
Item {
    id: root
    width: 600
    height: 500

    Component {
        id: textFieldComponent
        EM.TextField { width: 300; label: "Имя" }
    }
    Component {
        id: multilineComponent
        EM.MultilineTextField { width: 300; label: "Описание" }
    }

    TestCase {
        id: testCase
        name: "TextFields"
        when: windowShown

        readonly property var menu: EM.GlobalDialogs.globalContextMenu

        function init() {
            testClipboard.clear()
        }

        function cleanup() {
            menu.close()
            tryCompare(menu, "visible", false, 10000)
        }

        function create(multiline, properties) {
            return createTemporaryObject(multiline ? multilineComponent : textFieldComponent, root, properties)
        }

        function input(field) {
            return field.textInput !== undefined ? field.textInput : field.input
        }

        function type(text) {
            for (const character of text)
                keyClick(character)
        }

        // A one-line field stops taking characters at its limit; a multi-line one keeps them
        // and shows the overflow as an error.
        function test_characterLimit_data() {
            const rows = []
            for (const multiline of [false, true]) {
                for (const limit of [-1, 5, 12]) {
                    for (const typed of [3, limit, limit + 2]) {
                        if (typed <= 0)
                            continue
                        rows.push({ tag: (multiline ? "multi-line" : "one-line") + ", limit " + limit + ", " + typed
                                         + " typed", multiline: multiline, limit: limit, typed: typed })
                    }
                }
            }
            return rows
        }

        function test_characterLimit(data) {
            const field = create(data.multiline, { characterLimit: data.limit })
            input(field).forceActiveFocus()
            const typed = "abcdefghijklmnopq".slice(0, data.typed)
            type(typed)

            const over = data.limit > 0 && data.typed > data.limit
            const kept = over && !data.multiline ? typed.slice(0, data.limit) : typed
            compare(field.text, kept)
            compare(field.length, kept.length)
            compare(field.hasError, over && data.multiline)

            const counter = field.characterLimitLabel
            compare(counter.visible, data.limit > 0)
            if (data.limit > 0) {
                compare(counter.text, kept.length + " / " + data.limit)
                const colour = field.hasError ? field.errorColor : field.Material.secondaryTextColor
                tryVerify(() => Qt.colorEqual(counter.color, colour), 10000, "counter colour " + counter.color)
            }
        }

        function test_validatorError() {
            const field = createTemporaryObject(textFieldComponent, root,
                                                { validator: Qt.createQmlObject("import QtQuick; IntValidator { bottom: 10; top: 99 }", root) })
            input(field).forceActiveFocus()
            type("5")
            compare(field.text, "5")
            verify(!field.acceptableInput)
            verify(field.hasError)
            verify(Qt.colorEqual(field.background.focusedOutlineColor, field.errorColor))
            type("0")
            verify(!field.hasError)
            type("0") // three digits can never fit: refused
            compare(field.text, "50")
        }

        function test_acceptedOnlyWithAcceptableText() {
            const field = createTemporaryObject(textFieldComponent, root,
                                                { validator: Qt.createQmlObject("import QtQuick; IntValidator { bottom: 10; top: 99 }", root) })
            const accepted = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "accepted" })
            input(field).forceActiveFocus()
            type("5")
            keyClick(Qt.Key_Return)
            compare(accepted.count, 0)
            type("5")
            keyClick(Qt.Key_Return)
            compare(accepted.count, 1)
        }

        function test_readOnlyEmptyFieldKeepsItsLabelAtRest() {
            const field = createTemporaryObject(textFieldComponent, root,
                                                { readOnly: true, containerStyle: EM.ContainerStyle.Outlined })
            field.textInput.forceActiveFocus()
            verify(field.activeFocus)
            verify(!field.floatingLabel)
            verify(!field.background.enabled) // no hover tint or outline
            verify(!field.background.controlHasActiveFocus)
            compare(field.background.focusAnimationProgress, 0)
            compare(findChild(field, "fieldLabel").scale, 1)
            verify(Qt.colorEqual(findChild(field, "fieldLabel").color, field.Material.secondaryTextColor))
        }

        function test_passwordTextUsesTheDefaultFamily() {
            const field = createTemporaryObject(textFieldComponent, root, { echoMode: TextInput.Password })
            compare(field.textInput.font.family, "Default")
            field.echoMode = TextInput.Normal
            compare(field.textInput.font.family, "Roboto")
        }

        // Whether the menu opens and which of "Выделить все", "Вырезать", "Копировать",
        // "Вставить" can be chosen.
        function test_contextMenu_data() {
            return [
                { tag: "empty, nothing to paste", text: "", opens: false },
                { tag: "empty, clipboard", text: "", clipboard: "вставка", enabled: [false, false, false, true] },
                { tag: "text", text: "abc", enabled: [true, false, false, false] },
                { tag: "selection", text: "abc", select: true, enabled: [true, true, true, false] },
                { tag: "selection, clipboard", text: "abc", select: true, clipboard: "x",
                  enabled: [true, true, true, true] },
                { tag: "read-only selection, clipboard", text: "abc", select: true, clipboard: "x", readOnly: true,
                  enabled: [true, false, true, false] },
                { tag: "read-only, empty", text: "", clipboard: "x", readOnly: true, opens: false },
                { tag: "password", text: "abc", select: true, clipboard: "x", echoMode: TextInput.Password,
                  opens: false },
                { tag: "password echo on edit", text: "abc", clipboard: "x", echoMode: TextInput.PasswordEchoOnEdit,
                  opens: false },
                { tag: "multi-line, selection", multiline: true, text: "abc", select: true,
                  enabled: [true, true, true, false] },
                { tag: "multi-line, read-only, clipboard", multiline: true, text: "abc", clipboard: "x", readOnly: true,
                  enabled: [true, false, false, false] },
                { tag: "multi-line, empty, nothing to paste", multiline: true, text: "", opens: false }
            ]
        }

        function test_contextMenu(data) {
            if (data.clipboard !== undefined)
                testClipboard.setText(data.clipboard)
            const properties = { text: data.text, readOnly: data.readOnly === true }
            if (data.echoMode !== undefined)
                properties.echoMode = data.echoMode
            const field = create(data.multiline === true, properties)
            const rightClicks = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "rightClicked" })
            if (data.select)
                input(field).selectAll()

            mouseClick(field, 4, 36, Qt.RightButton)
            compare(rightClicks.count, 1)
            if (data.opens === false) {
                verify(!menu.visible)
                return
            }
            tryCompare(menu, "opened", true, 10000)
            compare(menu.parent, field)
            compare(menu.count, 4)
            const texts = ["Выделить все", "Вырезать", "Копировать", "Вставить"]
            for (let i = 0; i < 4; ++i) {
                const entry = menu.itemAt(i)
                compare(entry.text, texts[i])
                compare(entry.enabled, data.enabled[i], texts[i])
                compare(entry.showDivider, i === 0, texts[i])
            }
        }

        function test_cutMovesTheSelectionToTheClipboard_data() {
            return [ { tag: "one-line", multiline: false }, { tag: "multi-line", multiline: true } ]
        }

        function test_cutMovesTheSelectionToTheClipboard(data) {
            const field = create(data.multiline, { text: "abcdef" })
            input(field).forceActiveFocus()
            input(field).select(1, 4)
            mouseClick(field, 4, 36, Qt.RightButton)
            tryCompare(menu, "opened", true, 10000)
            mouseClick(menu.itemAt(1))
            tryCompare(menu, "visible", false, 10000)
            compare(field.text, "aef")
            compare(testClipboard.text(), "bcd")

            // Pasting it back and selecting everything go through the same menu.
            input(field).cursorPosition = 1
            mouseClick(field, 4, 36, Qt.RightButton)
            tryCompare(menu, "opened", true, 10000)
            verify(menu.itemAt(3).enabled)
            mouseClick(menu.itemAt(3))
            tryCompare(menu, "visible", false, 10000)
            compare(field.text, "abcdef")
            mouseClick(field, 4, 36, Qt.RightButton)
            tryCompare(menu, "opened", true, 10000)
            mouseClick(menu.itemAt(0))
            tryCompare(menu, "visible", false, 10000)
            compare(input(field).selectedText, "abcdef")
        }

        function test_multilineGrowsWithItsText() {
            const field = create(true, {})
            const oneLine = field.implicitHeight
            verify(oneLine >= 56)
            field.text = "1\n2\n3"
            tryVerify(() => field.implicitHeight > oneLine + 30, 10000, "height " + field.implicitHeight)
            // The height settles over a few layout passes: compare with the field's height
            // of the moment, not the one read before the wait.
            tryVerify(() => field.background.height === field.implicitHeight, 10000,
                      "background " + field.background.height + ", field " + field.implicitHeight)
        }

        Component {
            id: spyComponent
            SignalSpy {}
        }
    }
}
