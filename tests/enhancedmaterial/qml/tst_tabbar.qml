import QtQuick
import QtQuick.Controls.Material
import QtTest
import EnhancedMaterial 1.0 as EM

// The tab bar and its tabs: widths, fixed or free; the close button and the bar's
// removePressed; the tabs' colours taken from the bar's foreground.
Item {
    id: root
    width: 800
    height: 400

    Component {
        id: barComponent

        EM.TabBar {
            property var removed: []
            onRemovePressed: index => removed.push(index)
        }
    }

    Component {
        id: tabComponent
        EM.TabButton { }
    }

    TestCase {
        name: "TabBar"
        when: windowShown

        readonly property var texts: ["Один", "Второй, длинный", "Три", "Четвёртый", "5"]

        function makeBar(properties, count, canRemove) {
            const bar = createTemporaryObject(barComponent, root, properties)
            for (let i = 0; i < count; ++i)
                bar.addItem(tabComponent.createObject(bar, { text: texts[i], canRemove: canRemove === true }))
            compare(bar.count, count)
            waitForRendering(bar)
            return bar
        }

        function test_widths_data() {
            return [
                { tag: "fixed, three on 600", width: 600, count: 3, fixed: true },
                { tag: "fixed, four on 500", width: 500, count: 4, fixed: true },
                { tag: "fixed, two on 301", width: 301, count: 2, fixed: true },
                { tag: "fixed, one on 400", width: 400, count: 1, fixed: true },
                { tag: "free, three on 600", width: 600, count: 3, fixed: false },
                { tag: "free, five on 200", width: 200, count: 5, fixed: false }
            ]
        }

        function test_widths(data) {
            const bar = makeBar({ width: data.width, fixed: data.fixed }, data.count, true)
            let right = 0
            for (let i = 0; i < bar.count; ++i) {
                const tab = bar.itemAt(i)
                if (data.fixed) {
                    fuzzyCompare(tab.width, data.width / data.count, 0.001)
                    fuzzyCompare(tab.mapToItem(bar, 0, 0).x, right, 0.001)
                } else {
                    compare(tab.width, tab.implicitWidth)
                }
                right += tab.width
            }
            if (data.fixed)
                fuzzyCompare(right, data.width, 0.001)
            else
                verify(bar.itemAt(1).width > bar.itemAt(2).width, "a free tab is as wide as its text")
        }

        // The close button of tab `close` is clicked while tab `current` is the current one.
        function test_closeButton_data() {
            return [
                { tag: "the third tab, the first current", current: 0, close: 2 },
                { tag: "the current tab itself", current: 1, close: 1 },
                { tag: "the first tab, the last current", current: 2, close: 0 }
            ]
        }

        function test_closeButton(data) {
            const bar = makeBar({ width: 600, fixed: true }, 3, true)
            bar.currentIndex = data.current
            const button = findChild(bar.itemAt(data.close), "tabCloseButton")
            verify(button.visible)
            compare(button.width, 16)
            compare(button.height, 16)

            mouseClick(button)

            compare(bar.removed, [data.close])
            compare(bar.currentIndex, data.current)
            compare(bar.count, 3)
            verify(!button.activeFocus)
        }

        function test_labelTakesTheRestOfTheTab_data() {
            return [
                { tag: "removable", canRemove: true },
                { tag: "not removable", canRemove: false }
            ]
        }

        function test_labelTakesTheRestOfTheTab(data) {
            const bar = makeBar({ width: 600, fixed: true }, 2, data.canRemove)
            const tab = bar.itemAt(0)
            const button = findChild(tab, "tabCloseButton")
            compare(button.visible, data.canRemove)
            const label = findChild(tab, "tabLabel")
            compare(label.width, data.canRemove ? button.x - tab.contentItem.spacing : tab.contentItem.width)
            if (data.canRemove)
                compare(button.x + button.width, tab.contentItem.width)
            compare(label.height, tab.contentItem.height)
        }

        function test_notRemovableByDefault() {
            const tab = createTemporaryObject(tabComponent, root, { text: "Вкладка" })
            verify(!tab.canRemove)
            verify(!findChild(tab, "tabCloseButton").visible)
        }

        function test_coloursFollowTheBarForeground() {
            const bar = makeBar({ width: 600 }, 2, true)
            bar.Material.foreground = "#336699"
            bar.currentIndex = 0
            const shown = findChild(bar.itemAt(0), "tabLabel").color
            const other = findChild(bar.itemAt(1), "tabLabel").color
            fuzzyCompare(shown.r, 0x33 / 255, 0.01)
            fuzzyCompare(shown.b, 0x99 / 255, 0.01)
            fuzzyCompare(shown.a, 1, 0.01)
            fuzzyCompare(other.g, 0x66 / 255, 0.01)
            fuzzyCompare(other.a, 0.7, 0.01)
            compare(bar.background.color.a, 0, "the bar paints no background")
        }
    }
}
