import QtQuick
import QtQuick.Controls.Material
import QtTest
import EnhancedMaterial 1.0 as EM

// The field frame: the one-line geometry of both container styles, the helper and error
// line, and clicks.
Item {
    id: root
    width: 600
    height: 400

    Item {
        id: elsewhere
        objectName: "elsewhere"
    }

    Component {
        id: textFieldComponent
        EM.TextField { width: 300 }
    }
    Component {
        id: baseComponent
        EM.MaterialFieldBase { width: 300 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "MaterialFieldBase"
        when: windowShown

        function init() {
            testClipboard.clear()
        }

        function yIn(field, name) {
            const item = findChild(field, name)
            verify(item !== null, name)
            return item.mapToItem(field, 0, 0).y
        }

        // Filled: the container from 0, the content 24 to 48, the label centred on the body
        // or 8 below its top. Outlined: the container from 6, the content 22 to 46, the
        // floating label centred on the container's top edge, 16 from the field's left.
        function test_geometry_data() {
            return [
                { tag: "filled", style: EM.ContainerStyle.Filled, text: "", container: 0, content: 24,
                  holderY: 16, holderHeight: 24, scale: 1, height: 56 },
                { tag: "filled, floating", style: EM.ContainerStyle.Filled, text: "x", container: 0, content: 24,
                  holderY: 8, holderHeight: 16, scale: 0.75, height: 56 },
                { tag: "filled, helper", style: EM.ContainerStyle.Filled, text: "", helper: "Подсказка",
                  container: 0, content: 24, holderY: 16, holderHeight: 24, scale: 1 },
                { tag: "outlined", style: EM.ContainerStyle.Outlined, text: "", container: 6, content: 22,
                  holderY: 22, holderHeight: 24, scale: 1, height: 62 },
                { tag: "outlined, floating", style: EM.ContainerStyle.Outlined, text: "x", leftPadding: 30,
                  container: 6, content: 22, holderY: -2, holderX: 16, holderHeight: 16, scale: 0.75, height: 62 },
                { tag: "outlined, helper", style: EM.ContainerStyle.Outlined, text: "x", helper: "Подсказка",
                  container: 6, content: 22, holderY: -2, holderHeight: 16, scale: 0.75 }
            ]
        }

        function test_geometry(data) {
            const field = createTemporaryObject(textFieldComponent, root, {
                containerStyle: data.style, label: "Имя", text: data.text,
                helperText: data.helper !== undefined ? data.helper : "",
                leftPadding: data.leftPadding !== undefined ? data.leftPadding : 16
            })
            waitForItemPolished(field)
            compare(field.background.y, data.container)
            compare(field.background.height, 56)
            compare(yIn(field, "fieldDisplay"), data.content)
            compare(findChild(field, "fieldDisplay").height, 24)
            compare(field.verticalTextCenter, data.content + 12)

            const holder = findChild(field, "fieldLabelHolder")
            compare(holder.mapToItem(field, 0, 0).y, data.holderY)
            compare(holder.height, data.holderHeight)
            compare(findChild(field, "fieldLabel").scale, data.scale)
            if (data.holderX !== undefined)
                compare(holder.mapToItem(field, 0, 0).x, data.holderX)

            const helperRow = findChild(field, "fieldHelperRow")
            if (data.helper === undefined) {
                compare(field.implicitHeight, data.height)
                compare(helperRow.height, 0)
            } else {
                verify(helperRow.visible)
                const helperY = yIn(field, "fieldHelperRow")
                compare(helperY, data.container + 56 + 4)
                verify(helperRow.height > 0)
                compare(field.implicitHeight, helperY + helperRow.height)
            }
        }

        function test_labelFloatsOnFocus() {
            const field = createTemporaryObject(textFieldComponent, root,
                                                { containerStyle: EM.ContainerStyle.Outlined, label: "Имя" })
            const label = findChild(field, "fieldLabel")
            compare(label.scale, 1)
            compare(field.background.focusAnimationProgress, 0)
            field.textInput.forceActiveFocus()
            tryCompare(label, "scale", 0.75, 10000)
            tryCompare(field.background, "focusAnimationProgress", 1, 10000)
            verify(Qt.colorEqual(label.color, field.Material.accentColor))
            elsewhere.forceActiveFocus()
            tryCompare(label, "scale", 1, 10000)
            tryCompare(field.background, "focusAnimationProgress", 0, 10000)
        }

        function test_longLabelIsElidedAndTheGapFollowsIt() {
            const field = createTemporaryObject(textFieldComponent, root, {
                containerStyle: EM.ContainerStyle.Outlined, width: 160, text: "x",
                label: "Очень длинная подпись поля, которая не помещается"
            })
            const label = findChild(field, "fieldLabel")
            verify(label.truncated)
            verify(label.width < label.implicitWidth)
            compare(field.background.placeholderTextWidth, label.width * 0.75)
        }

        function test_helperLine_data() {
            return [
                { tag: "helper", hasError: false, helper: "Подсказка", error: "Ошибка", shown: "Подсказка" },
                { tag: "error", hasError: true, helper: "Подсказка", error: "Ошибка", shown: "Ошибка" },
                { tag: "error without its text", hasError: true, helper: "Подсказка", error: "", shown: "Подсказка" },
                { tag: "error, dark theme", hasError: true, helper: "", error: "Ошибка", shown: "Ошибка", dark: true },
                { tag: "nothing to show", hasError: true, helper: "", error: "", shown: null }
            ]
        }

        function test_helperLine(data) {
            const field = createTemporaryObject(baseComponent, root, {
                hasError: data.hasError, helperText: data.helper, errorText: data.error, label: "Имя"
            })
            if (data.dark)
                field.Material.theme = Material.Dark
            const expectedError = data.dark ? Material.color(Material.Red, Material.Shade200)
                                            : Material.color(Material.Red, Material.Shade500)
            verify(Qt.colorEqual(field.errorColor, expectedError), String(field.errorColor))

            const helperRow = findChild(field, "fieldHelperRow")
            const helper = findChild(field, "fieldHelperLabel")
            if (data.shown === null) {
                verify(!helperRow.visible)
                compare(field.implicitHeight, 56)
                return
            }
            verify(helperRow.visible && helper.visible)
            compare(helper.text, data.shown)
            const colour = data.hasError ? field.errorColor : field.Material.secondaryTextColor
            tryVerify(() => Qt.colorEqual(helper.color, colour), 10000, "helper colour " + helper.color)
            if (data.hasError) {
                verify(Qt.colorEqual(findChild(field, "fieldLabel").color, field.errorColor))
                verify(Qt.colorEqual(field.background.outlineColor, field.errorColor))
                verify(Qt.colorEqual(field.background.focusedOutlineColor, field.errorColor))
            }
        }

        function test_clicks() {
            const field = createTemporaryObject(textFieldComponent, root, { label: "Имя" })
            const right = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "rightClicked" })
            const left = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "clicked" })
            // On the text and beside it (the padding): neither a right click takes the focus.
            for (const x of [field.width / 2, 4]) {
                mouseClick(field, x, 36, Qt.RightButton)
                verify(!field.activeFocus && !field.textInput.activeFocus)
            }
            compare(right.count, 2)
            compare(left.count, 0)
            verify(!EM.GlobalDialogs.globalContextMenu.visible) // empty field, empty clipboard
            mouseClick(field, 4, 36)
            compare(left.count, 1)
            compare(right.count, 2)
            verify(field.textInput.activeFocus && field.activeFocus)
        }

        function test_disabledFieldIsHalfTransparentAndKeepsItsValue() {
            const field = createTemporaryObject(textFieldComponent, root, { text: "42", enabled: false })
            compare(field.opacity, 0.5)
            compare(field.textInput.text, "42")
            verify(field.textInput.visible)
            field.enabled = true
            compare(field.opacity, 1)
        }

        function test_emptyLabelShowsNoHolderAndKeepsTheOutlineClosed() {
            const field = createTemporaryObject(textFieldComponent, root,
                                                { containerStyle: EM.ContainerStyle.Outlined, text: "x" })
            verify(!findChild(field, "fieldLabelHolder").visible)
            compare(field.background.focusAnimationProgress, 0)
            field.textInput.forceActiveFocus()
            compare(field.background.focusAnimationProgress, 0)
        }
    }
}
