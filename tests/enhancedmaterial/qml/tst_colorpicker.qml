import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import EnhancedMaterial 1.0 as EM

// The two-step colour picker: its columns, a colour then a shade, and the dialog's placement
// and callback.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: pickerComponent
        EM.ColorPicker {}
    }
    Component {
        id: dialogComponent
        EM.ColorPickerDialog {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    Item {
        id: nearCorner
        x: root.width - 40
        y: root.height - 30
        width: 30
        height: 20
    }
    Item {
        id: row
        x: 100
        y: 120
        width: 500
        height: 48
    }

    TestCase {
        id: testCase
        name: "ColorPicker"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function test_columns_data() {
            return [
                { tag: "287 px: 5 columns", width: 287, columns: 5, colorRows: 4, shadeRows: 3 },
                { tag: "288 px: 6 columns", width: 288, columns: 6, colorRows: 4, shadeRows: 3 },
                { tag: "300 px: 6 columns", width: 300, columns: 6, colorRows: 4, shadeRows: 3 },
                { tag: "335 px: 6 columns", width: 335, columns: 6, colorRows: 4, shadeRows: 3 },
                { tag: "336 px: 7 columns", width: 336, columns: 7, colorRows: 3, shadeRows: 2 },
                { tag: "47 px: still 1 column", width: 47, columns: 1, colorRows: 19, shadeRows: 14 }
            ]
        }

        function test_columns(data) {
            const picker = createTemporaryObject(pickerComponent, root, { width: data.width })
            compare(picker.colorGrid.columns, data.columns)
            compare(picker.shadeGrid.columns, data.columns)
            tryCompare(picker, "height", data.colorRows * 48, 10000)
            mouseClick(findChild(picker.colorGrid, "color" + Material.Teal))
            compare(picker.state, "shade")
            tryCompare(picker, "height", data.shadeRows * 48, 10000)
        }

        function test_colorThenShade_data() {
            return [
                { tag: "blue A200", color: Material.Blue, shade: Material.ShadeA200 },
                { tag: "red 50", color: Material.Red, shade: Material.Shade50 },
                { tag: "blue grey 900", color: Material.BlueGrey, shade: Material.Shade900 }
            ]
        }

        function test_colorThenShade(data) {
            const picker = createTemporaryObject(pickerComponent, root, { width: 300, selectedColor: -1, selectedShade: -1 })
            const spy = createTemporaryObject(spyComponent, testCase, { target: picker, signalName: "colorSelected" })
            compare(picker.state, "color")
            verify(picker.colorGrid.visible && !picker.shadeGrid.visible)

            const colorButton = findChild(picker.colorGrid, "color" + data.color)
            verify(!colorButton.checked)
            mouseClick(colorButton)
            compare(picker.selectedColor, data.color)
            compare(picker.state, "shade")
            verify(colorButton.checked)
            tryCompare(picker.colorGrid, "visible", false, 10000)
            verify(picker.shadeGrid.visible)
            tryCompare(picker.shadeGrid, "opacity", 1, 10000)
            compare(spy.count, 0)

            const shadeButton = findChild(picker.shadeGrid, "shade" + data.shade)
            mouseClick(shadeButton)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], Material.color(data.color, data.shade))
            compare(picker.shadedColor, Material.color(data.color, data.shade))
            compare(picker.state, "shade")
            verify(shadeButton.checked)

            // A second click on the chosen shade keeps it chosen and emits again.
            mouseClick(shadeButton)
            verify(shadeButton.checked)
            compare(spy.count, 2)
        }

        function test_dialogPlacement_data() {
            return [
                { tag: "near the bottom right corner", item: "corner", offsetX: 0, offsetY: 0, edge: true },
                { tag: "right-aligned over a row", item: "row", offsetX: "rowRight", offsetY: 0 },
                { tag: "no item: centred", item: null }
            ]
        }

        function test_dialogPlacement(data) {
            const dialog = createTemporaryObject(dialogComponent, root)
            const overlay = root.Overlay.overlay
            compare(dialog.parent, overlay)
            compare(dialog.width, Math.min(dialog.implicitWidth, overlay.width - 96))
            compare(dialog.implicitWidth, 48 * 6 + dialog.leftPadding + dialog.rightPadding)
            compare(dialog.background.radius, 28)
            verify(dialog.modal)
            verify(!dialog.dim)

            const item = data.item === "corner" ? nearCorner : data.item === "row" ? row : null
            const offsetX = data.offsetX === "rowRight" ? row.width - dialog.width - 16 : data.offsetX
            dialog.pickColor(item, offsetX, data.offsetY, () => {})
            tryCompare(dialog, "opened", true, 10000)
            if (data.edge) {
                compare(dialog.x, overlay.width - dialog.width)
                compare(dialog.y, overlay.height - dialog.height)
            } else if (item) {
                compare(dialog.x, row.x + row.width - dialog.width - 16)
                compare(dialog.y, row.y)
            } else {
                compare(dialog.x, Math.floor((overlay.width - dialog.width) / 2))
                compare(dialog.y, Math.floor((overlay.height - dialog.height) / 2))
            }
            verify(dialog.x + dialog.width <= overlay.width)
            verify(dialog.y + dialog.height <= overlay.height)
        }

        function test_dialogCallsBackWithTheShade() {
            const dialog = createTemporaryObject(dialogComponent, root)
            const picked = []
            dialog.pickColor(row, 0, 0, c => picked.push(c))
            tryCompare(dialog, "opened", true, 10000)
            mouseClick(findChild(dialog.picker, "color" + Material.Purple))
            tryCompare(dialog.picker.shadeGrid, "opacity", 1, 10000)
            mouseClick(findChild(dialog.picker, "shade" + Material.Shade300))
            tryCompare(dialog, "visible", false, 10000)
            compare(picked.length, 1)
            compare(picked[0], Material.color(Material.Purple, Material.Shade300))
            compare(dialog.color, Material.color(Material.Purple, Material.Shade300))

            // Opened again: the base colours, nothing marked.
            dialog.pickColor(row, 0, 0, c => picked.push(c))
            compare(dialog.picker.state, "color")
            compare(dialog.picker.selectedColor, -1)
            compare(dialog.picker.selectedShade, -1)
            verify(!findChild(dialog.picker, "color" + Material.Purple).checked)
            tryCompare(dialog, "opened", true, 10000)

            // A colour chosen but no shade, then closed: no call, the colour kept.
            mouseClick(findChild(dialog.picker, "color" + Material.Green))
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false, 10000)
            compare(picked.length, 1)
            compare(dialog.color, Material.color(Material.Purple, Material.Shade300))
        }
    }
}
