import QtQuick
import QtTest
import EnhancedMaterial 1.0 as EM

// The shared context menu of GlobalDialogs, and the search field's clear button and Enter.
Item {
    id: root
    width: 600
    height: 500

    Item {
        id: anchorItem
        x: 50
        y: 50
        width: 200
        height: 40
    }

    Component {
        id: searchComponent
        EM.SearchField { width: 300 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "GlobalDialogs"
        when: windowShown

        readonly property var menu: EM.GlobalDialogs.globalContextMenu
        property var calls: []

        function init() {
            calls = []
        }

        function cleanup() {
            menu.close()
            tryCompare(menu, "visible", false, 10000)
        }

        function open(items) {
            EM.GlobalDialogs.openContextMenu(anchorItem, items, index => { calls = calls.concat([index]) })
            tryCompare(menu, "opened", true, 10000)
        }

        function test_entries_data() {
            return [
                { tag: "strings", items: ["Первый", "Второй", "Третий"],
                  texts: ["Первый", "Второй", "Третий"], dividers: [false, false, false], enabled: [true, true, true] },
                { tag: "objects", items: [{ text: "Первый" }, { text: "Второй", divider: true }, {}],
                  texts: ["Первый", "Второй", "<Text error>"], dividers: [false, true, false],
                  enabled: [true, true, true] },
                { tag: "mixed, one disabled", items: [{ text: "Первый", enabled: false, divider: true }, "Второй"],
                  texts: ["Первый", "Второй"], dividers: [true, false], enabled: [false, true] },
                { tag: "all disabled", items: [{ text: "Первый", enabled: false }],
                  texts: ["Первый"], dividers: [false], enabled: [false] }
            ]
        }

        function test_entries(data) {
            open(data.items)
            compare(menu.parent, anchorItem)
            compare(menu.count, data.texts.length)
            for (let i = 0; i < data.texts.length; ++i) {
                const entry = menu.itemAt(i)
                compare(entry.text, data.texts[i])
                compare(entry.showDivider, data.dividers[i], "divider of " + i)
                compare(entry.enabled, data.enabled[i], "enabled of " + i)
            }

            // A disabled entry cannot be chosen; an enabled one calls back once with its index.
            const disabled = data.enabled.indexOf(false)
            if (disabled >= 0) {
                mouseClick(menu.itemAt(disabled))
                verify(menu.opened)
                compare(calls, [])
            }
            const chosen = data.enabled.lastIndexOf(true)
            if (chosen < 0)
                return
            mouseClick(menu.itemAt(chosen))
            tryCompare(menu, "visible", false, 10000)
            compare(calls, [chosen])
            compare(menu.menuItems.length, 0)
            compare(menu.callback, null)
        }

        function test_dividerDrawsALineUnderItsEntry() {
            open([{ text: "Первый", divider: true }, "Второй"])
            for (let i = 0; i < 2; ++i) {
                const entry = menu.itemAt(i)
                const lines = []
                for (let c = 0; c < entry.background.children.length; ++c) {
                    const child = entry.background.children[c]
                    if (child.visible && child.height > 0 && child.height <= 2 && child.width === entry.width)
                        lines.push(child)
                }
                compare(lines.length, i === 0 ? 1 : 0, "entry " + i)
                if (lines.length)
                    compare(lines[0].y + lines[0].height, entry.height)
            }
        }

        function test_escapeCallsNothing() {
            open(["Первый", "Второй"])
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false, 10000)
            compare(calls, [])
            compare(menu.menuItems.length, 2) // kept until the next menu replaces them
            open(["Третий"])
            compare(menu.count, 1)
        }

        // One picker dialog at a time: a new request replaces the open one, and a closed
        // dialog leaves the loader empty for a fresh one next time.
        function test_oneDialogAtATime() {
            const loader = EM.GlobalDialogs.dialogLoader
            const time = EM.GlobalDialogs.getTimeDialog(root, new Date(), () => {})
            verify(time !== null)
            compare(loader.item, time)
            tryCompare(time, "opened", true, 10000)
            const date = EM.GlobalDialogs.getDateDialog(root, new Date(), () => {})
            verify(date !== null && date !== time)
            compare(loader.item, date)
            compare(loader.source.toString().endsWith("DatePickerCalendarDialog.qml"), true)
            tryCompare(date, "opened", true, 10000)
            date.close()
            tryCompare(loader, "item", null, 10000)
            compare(loader.source.toString(), "")
            const hour = EM.GlobalDialogs.getHourDialog(root, new Date(), () => {})
            verify(hour !== null && hour !== time)
            tryCompare(hour, "opened", true, 10000)
            hour.close()
            tryCompare(loader, "item", null, 10000)
        }

        function test_searchClearButton() {
            const field = createTemporaryObject(searchComponent, root)
            const cleared = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "clearButtonClicked" })
            compare(field.label, "Поиск")
            compare(field.rightPadding, 16)
            verify(!field.clearButton.enabled)

            field.textInput.forceActiveFocus()
            keyClick("a")
            keyClick("b")
            tryCompare(field.clearButton, "opacity", 1, 10000)
            verify(field.clearButton.enabled)
            compare(field.rightPadding, 52)

            mouseClick(field.clearButton)
            compare(field.text, "")
            verify(!field.activeFocus)
            compare(cleared.count, 1)
            tryCompare(field.clearButton, "opacity", 0, 10000)
            compare(field.rightPadding, 16)
            verify(!field.clearButton.enabled)
        }

        function test_searchEnterDropsTheFocus() {
            const field = createTemporaryObject(searchComponent, root)
            field.textInput.forceActiveFocus()
            keyClick("a")
            verify(field.activeFocus)
            keyClick(Qt.Key_Return)
            verify(!field.activeFocus)
            compare(field.text, "a")
        }
    }
}
