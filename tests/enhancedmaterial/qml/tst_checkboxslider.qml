import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import EnhancedMaterial 1.0 as EM

// The check box row (where its box stands, one toggle per click) and the slider bound to its
// spin box.
Item {
    id: root
    width: 900
    height: 500

    Component {
        id: checkBoxComponent
        EM.CheckBox { text: "Показывать счётчик SMS" }
    }
    Component {
        id: sliderComponent
        EM.Slider { width: 400; from: 0; to: 100; value: 40 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "CheckBoxAndSlider"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function test_boxSide_data() {
            return [
                { tag: "601 px: left", width: 601, left: true },
                { tag: "600 px: right", width: 600, left: false },
                { tag: "300 px: right", width: 300, left: false },
                { tag: "300 px, fixed to the left", width: 300, left: true, fixed: true }
            ]
        }

        function test_boxSide(data) {
            const props = { width: data.width }
            if (data.fixed)
                props.leftCheckbox = true
            const row = createTemporaryObject(checkBoxComponent, root, props)
            const holder = findChild(row, "checkboxHolder") || row.checkboxItem.parent
            compare(row.leftCheckbox, data.left)
            compare(holder.parent, data.left ? row.leftSlot : row.rightSlot)
            compare(holder.width, 24)
            compare(holder.height, 24)
            compare(row.leftPadding, 16)
            compare(row.rightPadding, 16)
            waitForItemPolished(row.contentItem)
            const boxCentre = row.checkboxItem.mapToItem(row, row.checkboxItem.width / 2, 0).x
            if (data.left)
                verify(boxCentre < 16 + 40, "box at " + boxCentre)
            else
                fuzzyCompare(boxCentre, data.width - 16 - 12, 1)
        }

        function test_clickAnywhereTogglesOnce_data() {
            return [
                { tag: "the box, left", width: 700, target: "box" },
                { tag: "the box, right", width: 400, target: "box" },
                { tag: "the text", width: 700, target: "text" },
                { tag: "the row's right end", width: 400, target: "end" }
            ]
        }

        function test_clickAnywhereTogglesOnce(data) {
            const row = createTemporaryObject(checkBoxComponent, root, { width: data.width })
            const changes = createTemporaryObject(spyComponent, testCase, { target: row, signalName: "checkedChanged" })
            const box = row.checkboxItem
            waitForItemPolished(row.contentItem)
            for (const expected of [true, false, true]) {
                if (data.target === "box")
                    mouseClick(box)
                else if (data.target === "text")
                    mouseClick(row, row.width / 2, row.height / 2)
                else
                    mouseClick(row, row.width - 4, row.height / 2)
                compare(row.checked, expected)
                compare(box.checked, expected)
            }
            compare(changes.count, 3)
            // Ticked, the row is not shaded as a selected one.
            compare(row.background.color, Qt.color("transparent"))
            // The box still follows the row after it has been clicked.
            row.checked = false
            verify(!box.checked)
        }

        function test_boxAccent_data() {
            return [
                { tag: "light", theme: Material.Light },
                { tag: "dark", theme: Material.Dark }
            ]
        }

        function test_boxAccent(data) {
            const row = createTemporaryObject(checkBoxComponent, root)
            row.Material.accent = Material.Green
            row.Material.theme = data.theme
            compare(row.checkboxItem.Material.accent,
                    data.theme === Material.Dark ? row.Material.switchCheckedHandleColor : row.Material.accent)
            verify(!row.checkboxItem.hoverEnabled)
        }

        function test_sliderCaption_data() {
            return [
                { tag: "no label", label: "" },
                { tag: "label", label: "Яркость" }
            ]
        }

        function test_sliderCaption(data) {
            const slider = createTemporaryObject(sliderComponent, root, { label: data.label })
            const caption = findChild(slider, "sliderCaption")
            compare(caption.visible, data.label !== "")
            const rowHeight = slider.slider.parent.height
            compare(slider.height, data.label === "" ? rowHeight : caption.height + rowHeight)
            compare(slider.spinbox.containerStyle, EM.ContainerStyle.Outlined)
            compare(slider.width, 400)
        }

        function test_sliderAndSpinboxShareTheValue() {
            const control = createTemporaryObject(sliderComponent, root)
            const slider = control.slider
            const spinbox = control.spinbox
            compare(slider.value, 40)
            compare(slider.from, 0)
            compare(slider.to, 100)

            // A value typed beyond `to` is clamped in both parts.
            spinbox.textInput.forceActiveFocus()
            spinbox.textInput.selectAll()
            keyClick("1")
            keyClick("5")
            keyClick("0")
            compare(control.value, 100)
            compare(slider.value, 100)
            compare(slider.position, 1)
            spinbox.focus = false
            slider.forceActiveFocus()
            compare(spinbox.textInput.text, "100")

            // The slider moved by the mouse writes the spin box, and typing still moves it.
            mouseClick(slider, slider.leftPadding + 1, slider.height / 2)
            compare(slider.value, 0)
            compare(control.value, 0)
            compare(spinbox.textInput.text, "0")
            spinbox.textInput.forceActiveFocus()
            spinbox.textInput.selectAll()
            keyClick("7")
            compare(slider.value, 7)
        }
    }
}
