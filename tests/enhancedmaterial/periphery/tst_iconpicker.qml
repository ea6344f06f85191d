import QtQuick
import QtQuick.Window
import QtTest
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM

// MaterialIconsListModel (the no-icon row, the categories in order, names in upper-case order,
// every icon drawable) and IconPickerDialog (loaded by file only, placed by pickIcon).
Item {
    id: root
    width: 900
    height: 600

    readonly property var categoryOrder: ["alert", "hardware", "action", "av", "communication", "content", "device",
        "editor", "file", "image", "maps", "navigation", "notification", "places", "social", "toggle"]

    Item {
        id: nearRightEdge
        x: root.width - 40
        y: 100
        width: 30
        height: 30
    }

    Item {
        id: nearBottom
        x: 20
        y: root.height - 30
        width: 30
        height: 30
    }

    Repeater {
        id: icons
        model: EM.MaterialIconsListModel

        Image {
            required property string icon
            sourceSize: Qt.size(24, 24)
            source: FLCore.Utils.iconUrl(icon)
            visible: false
        }
    }

    Component {
        id: narrowWindow
        Window {
            width: 300
            height: 250
            visible: true
        }
    }

    TestCase {
        name: "IconPicker"
        when: windowShown

        function createPicker() {
            const component = Qt.createComponent("qrc:/EnhancedMaterial/IconPickerDialog.qml")
            compare(component.status, Component.Ready, component.errorString())
            const picker = createTemporaryObject(component, root)
            verify(picker)
            return picker
        }

        function test_firstRowIsNoIcon() {
            const model = EM.MaterialIconsListModel
            verify(model.count > 1000, "every icon of the font: " + model.count)
            compare(model.get(0).text, "Нет иконки")
            compare(model.get(0).icon, "")
        }

        function test_categoriesInOrderAndNamesSorted() {
            const model = EM.MaterialIconsListModel
            let category = -1
            let previous = ""
            const seen = {}
            for (let i = 1; i < model.count; ++i) {
                const row = model.get(i)
                const parts = row.icon.split("/")
                compare(parts.length, 2, row.icon)
                compare(parts[1], row.text)
                const index = root.categoryOrder.indexOf(parts[0])
                verify(index >= category, "category order at " + row.icon)
                if (index > category) {
                    category = index
                    seen[parts[0]] = true
                } else {
                    verify(previous.toUpperCase() < row.text.toUpperCase(), previous + " before " + row.text)
                }
                previous = row.text
            }
            compare(Object.keys(seen).length, 16, "every category has icons")

            const position = name => {
                for (let i = 0; i < model.count; ++i) {
                    if (model.get(i).icon === name)
                        return i
                }
                return -1
            }
            verify(position("hardware/devices_other") > 0)
            verify(position("hardware/devices_other") < position("hardware/device_hub"))
            verify(position("hardware/phonelink") < position("hardware/phone_android"))
        }

        function test_everyIconLoads() {
            compare(icons.count, EM.MaterialIconsListModel.count)
            compare(icons.itemAt(0).source.toString(), "", "the no-icon row draws nothing")
            const failed = []
            for (let i = 1; i < icons.count; ++i) {
                const image = icons.itemAt(i)
                tryVerify(() => image.status !== Image.Loading, 10000)
                if (image.status !== Image.Ready || image.implicitWidth !== 24)
                    failed.push(image.icon)
            }
            compare(failed, [])
        }

        function test_notATypeOfTheModule() {
            let error = ""
            try {
                Qt.createQmlObject("import QtQuick\nimport EnhancedMaterial 1.0 as EM\nEM.IconPickerDialog {}",
                                   root, "qrc:/tst_iconpicker/Page.qml")
            } catch (e) {
                error = e.qmlErrors ? e.qmlErrors[0].message : String(e)
            }
            verify(error.indexOf("IconPickerDialog") >= 0, error)
            // The module's own files load it by its file name.
            const picker = createPicker()
            compare(picker.color, Qt.color("black"))
            compare(picker.modal, true)
            compare(picker.dim, false)
        }

        function test_pickIconPlacement_data() {
            return [
                { tag: "near the right edge", item: nearRightEdge, offsetX: 0, offsetY: 0, right: true, bottom: false },
                { tag: "near the bottom", item: nearBottom, offsetX: 5, offsetY: 0, right: false, bottom: true },
                { tag: "with an offset", item: nearBottom, offsetX: 10, offsetY: -400, right: false, bottom: false },
                { tag: "without an item", item: null }
            ]
        }

        function test_pickIconPlacement(data) {
            const picker = createPicker()
            const overlay = picker.parent
            compare(picker.width, picker.implicitWidth)
            compare(picker.availableWidth, 6 * 48)
            picker.pickIcon(data.item, data.offsetX, data.offsetY, value => {})
            tryCompare(picker, "opened", true, 10000)
            if (!data.item) {
                compare(picker.x, Math.floor((overlay.width - picker.width) / 2))
                compare(picker.y, Math.floor((overlay.height - picker.height) / 2))
                return
            }
            const point = data.item.mapToItem(overlay, data.offsetX, data.offsetY)
            if (data.right)
                compare(picker.x + picker.width, overlay.width)
            else
                compare(picker.x, point.x)
            if (data.bottom)
                compare(picker.y + picker.height, overlay.height)
            else
                compare(picker.y, point.y)
            verify(picker.x >= 0 && picker.x + picker.width <= overlay.width)
            verify(picker.y >= 0 && picker.y + picker.height <= overlay.height)
        }

        function test_narrowWindowNarrowsThePopup() {
            const window = createTemporaryObject(narrowWindow, root)
            const component = Qt.createComponent("qrc:/EnhancedMaterial/IconPickerDialog.qml")
            const picker = createTemporaryObject(component, window.contentItem)
            compare(picker.parent.width, 300)
            picker.open()
            tryCompare(picker, "opened", true, 10000)
            compare(picker.width, 300 - 2 * 48)
            compare(picker.height, 250 - 48)
            compare(picker.x, Math.floor((300 - picker.width) / 2))
        }

        function test_choosingCallsBack() {
            const picker = createPicker()
            let chosen = []
            picker.pickIcon(null, 0, 0, value => { chosen = chosen.concat([value]) })
            tryCompare(picker, "opened", true, 10000)
            const grid = findChild(picker.contentItem, "iconGrid")
            grid.forceLayout()
            mouseClick(grid.itemAtIndex(1))
            tryCompare(picker, "visible", false, 10000)
            compare(chosen, [EM.MaterialIconsListModel.get(1).icon])

            // The search narrows the grid to names holding the text; "Нет иконки" is chosen as "".
            picker.pickIcon(null, 0, 0, value => { chosen = chosen.concat([value]) })
            tryCompare(picker, "opened", true, 10000)
            const search = findChild(picker.contentItem, "iconSearch")
            search.text = "device_hub"
            grid.forceLayout()
            compare(grid.count, 1)
            compare(grid.itemAtIndex(0).toolTip, "device_hub")
            search.text = ""
            grid.forceLayout()
            mouseClick(grid.itemAtIndex(0))
            tryCompare(picker, "visible", false, 10000)
            compare(chosen, [EM.MaterialIconsListModel.get(1).icon, ""])
        }
    }
}
