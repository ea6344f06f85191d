import QtQuick
import QtQuick.Controls as QC2
import QtTest
import EnhancedMaterial 1.0 as EM

// The menu field: the text of the selected row under every kind of model, the popup's height
// and place, picks by click and arrow keys (and only those raising itemSelected), select().
Item {
    id: root
    width: 500
    height: 700

    Component {
        id: fieldComponent
        EM.MenuField {
            width: 300
            label: "Режим"
        }
    }

    Component {
        id: listModelComponent
        ListModel {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "MenuField"
        when: windowShown

        function texts(count) {
            const rows = []
            for (let i = 0; i < count; ++i)
                rows.push("Строка " + i)
            return rows
        }

        function listModel(rows) {
            const model = createTemporaryObject(listModelComponent, testCase)
            for (const row of rows)
                model.append(row)
            return model
        }

        function create(properties) {
            const field = createTemporaryObject(fieldComponent, root, properties)
            const spy = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "itemSelected" })
            return [field, spy]
        }

        function openAndSettle(field) {
            field.popup.open()
            tryCompare(field.popup, "opened", true, 10000)
        }

        function cleanup() {
            // Focus left on a field of a finished case would open its successor's popup.
            root.forceActiveFocus()
        }

        function test_selectedText_data() {
            return [
                { tag: "texts without a role", model: () => ["Авто", "Ручной", "Нет"], index: 1, text: "Ручной" },
                { tag: "objects by key", model: () => [{ name: "А" }, { name: "Б" }], textRole: "name", index: 1,
                  text: "Б" },
                { tag: "list model by role", model: () => listModel([{ name: "Шкаф 1", phone: "1" },
                                                                     { name: "Шкаф 2", phone: "2" }]),
                  textRole: "name", index: 0, text: "Шкаф 1" },
                { tag: "single-role list model by role", model: () => listModel([{ name: "Один" }, { name: "Два" }]),
                  textRole: "name", index: 1, text: "Два" },
                { tag: "number 0", model: () => [0, 1, 2], index: 0, text: "0" },
                { tag: "role value 0", model: () => listModel([{ name: "x", level: 0 }]), textRole: "level",
                  index: 0, text: "0" },
                { tag: "index -1", model: () => ["Авто", "Ручной"], index: -1, text: "" },
                { tag: "index beyond the rows", model: () => ["Авто", "Ручной"], index: 5, text: "" },
                { tag: "empty model", model: () => [], index: 0, text: "" }
            ]
        }

        function test_selectedText(data) {
            const [field] = create({ model: data.model(), textRole: data.textRole || "", selectedIndex: data.index })
            compare(field.selectedText, data.text)
            compare(field.fieldDisplayLabel.text, data.text)
            // Changing the selection to a row and back again lands on the same text.
            field.selectedIndex = -1
            compare(field.selectedText, "")
            field.selectedIndex = data.index
            compare(field.selectedText, data.text)
        }

        // The text follows the index: whatever row is at selectedIndex after a change of the
        // rows, and the edits of that row.
        function test_selectedTextFollowsTheIndex() {
            const model = listModel([{ name: "А", icon: "qrc:/a.png" }, { name: "Б", icon: "qrc:/b.png" }])
            const [field, spy] = create({ model: model, textRole: "name", iconSourceRole: "icon", selectedIndex: 1 })
            compare(field.selectedText, "Б")
            compare(field.selectedIcon, "qrc:/b.png")

            model.insert(0, { name: "Новая", icon: "qrc:/n.png" })
            compare(field.selectedIndex, 1)
            compare(field.selectedText, "А")
            compare(field.selectedText, field.get(field.selectedIndex).name)
            compare(field.selectedIcon, "qrc:/a.png")

            model.setProperty(1, "name", "А2")
            compare(field.selectedText, "А2")
            model.setProperty(1, "icon", "qrc:/a2.png")
            compare(field.selectedIcon, "qrc:/a2.png")

            model.remove(0, 2)
            compare(field.selectedText, "")
            model.append({ name: "В", icon: "" })
            compare(field.selectedText, "В")
            compare(field.selectedIcon, "")

            model.move(0, 1, 1)
            compare(field.selectedText, "Б")
            compare(spy.count, 0)
        }

        function test_replacedModelShowsTheRowAtTheIndex() {
            const [field] = create({ model: ["А", "Б"], selectedIndex: 1 })
            field.model = ["В", "Г", "Д"]
            compare(field.selectedText, "Г")
            field.model = listModel([])
            compare(field.selectedText, "")
            field.model.append({ name: "Е" })
            field.model.append({ name: "Ж" })
            field.textRole = "name"
            compare(field.selectedText, "Ж")
        }

        function test_emptyModelLeavesTheLabelAtRest() {
            const model = listModel([])
            const [field] = create({ model: model, textRole: "name" })
            verify(!field.floatingLabel)
            compare(field.count, 0)
            mouseClick(field)
            verify(!field.popup.visible)
            model.append({ name: "Первая" })
            compare(field.selectedText, "Первая")
            verify(field.floatingLabel)
        }

        function test_popupHeight_data() {
            return [
                { tag: "2 rows, 4 visible", rows: 2, max: 4 },
                { tag: "4 rows, 4 visible", rows: 4, max: 4 },
                { tag: "10 rows, 4 visible", rows: 10, max: 4 },
                { tag: "10 rows, 2 visible", rows: 10, max: 2 },
                { tag: "30 rows, 8 visible", rows: 30, max: 8 }
            ]
        }

        function test_popupHeight(data) {
            const [field] = create({ model: texts(data.rows), maxVisibleItems: data.max, selectedIndex: data.rows - 1 })
            openAndSettle(field)
            const rowHeight = field.list.itemAtIndex(data.rows - 1).height
            const expected = Math.min(data.max * 56 + 24, data.rows * rowHeight)
            compare(field.popup.height, expected)
            compare(field.list.interactive, true)
            verify(field.list.contentHeight > field.list.height === data.rows * rowHeight > expected)
            // The selected (last) row is in view.
            const last = field.list.itemAtIndex(data.rows - 1)
            verify(last.y + last.height <= field.list.contentY + field.list.height + 0.5)
            verify(last.y >= field.list.contentY - 0.5)
        }

        function test_popupCentresTheSelectedRow() {
            const [field] = create({ model: texts(40), selectedIndex: 20 })
            openAndSettle(field)
            const row = field.list.itemAtIndex(20)
            const rowCentre = row.y + row.height / 2 - field.list.contentY
            verify(Math.abs(rowCentre - field.list.height / 2) <= 1, "row centre " + rowCentre)
        }

        // Downward only while the room below is at least twice the popup's height;
        // otherwise the popup's bottom meets the field's and it covers the field.
        function test_popupPlace_data() {
            return [
                { tag: "room below for 2.5 popups: below", room: 2.5, below: true },
                { tag: "room below for 2 popups: below", room: 2, below: true },
                { tag: "room below for 1.5 popups: covering", room: 1.5, below: false },
                { tag: "bottom of the window: covering", room: 0, below: false }
            ]
        }

        function test_popupPlace(data) {
            const [field] = create({ model: texts(10) })
            const overlay = root.QC2.Overlay.overlay
            const bottom = field.background.y + field.background.height
            field.y = overlay.height - bottom - data.room * 248
            openAndSettle(field)
            compare(field.popup.height, 248)
            if (data.below) {
                compare(field.popup.y, bottom)
            } else {
                compare(field.popup.y, bottom - field.popup.height)
                verify(field.popup.y <= field.background.y)
            }
            compare(field.popup.x, field.background.x)
            compare(field.popup.width, field.width)
        }

        function test_arrowKeys_data() {
            return [
                { tag: "Down", start: 1, key: Qt.Key_Down, index: 2 },
                { tag: "Up", start: 1, key: Qt.Key_Up, index: 0 },
                { tag: "Down on the last row wraps to the first", start: 4, key: Qt.Key_Down, index: 0 },
                { tag: "Up on the first row wraps to the last", start: 0, key: Qt.Key_Up, index: 4 },
                { tag: "Down without a selection", start: -1, key: Qt.Key_Down, index: 0 },
                { tag: "Up without a selection", start: -1, key: Qt.Key_Up, index: 4 }
            ]
        }

        function test_arrowKeys(data) {
            const [field, spy] = create({ model: texts(5), selectedIndex: data.start })
            field.forceActiveFocus()
            for (const open of [true, false]) {
                if (!open)
                    field.popup.close()
                tryCompare(field.popup, "visible", open, 10000)
                field.selectedIndex = data.start
                spy.clear()
                keyClick(data.key)
                compare(field.selectedIndex, data.index)
                compare(spy.count, 1)
                compare(spy.signalArguments[0][0], data.index)
                compare(field.popup.visible, open)
                compare(field.selectedText, "Строка " + data.index)
            }
        }

        function test_writingTheIndexOrSelectingEmitsNothing() {
            const model = listModel([{ name: "А", phone: "1" }, { name: "Б", phone: "2" }, { name: "В", phone: "2" }])
            const [field, spy] = create({ model: model, textRole: "name" })
            field.selectedIndex = 2
            field.select("phone", 1)
            compare(field.selectedIndex, 0)
            field.select("phone", "2")
            compare(field.selectedIndex, 1)
            field.selectedIndex = 2
            field.select("phone", 2) // the selected row matches: it stays
            compare(field.selectedIndex, 2)
            field.select("phone", "9")
            compare(field.selectedIndex, -1)
            compare(field.selectedText, "")
            compare(spy.count, 0)
        }

        function test_clickOnARowPicksIt() {
            const [field, spy] = create({ model: texts(10), selectedIndex: 0 })
            mouseClick(field)
            tryCompare(field.popup, "opened", true, 10000)
            const row = field.list.itemAtIndex(2)
            mouseClick(row)
            compare(field.selectedIndex, 2)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], 2)
            compare(field.selectedText, "Строка 2")
            tryCompare(field.popup, "visible", false, 10000)
        }

        function test_clickOnTheFieldOpensAndCloses() {
            const [field] = create({ model: texts(3) })
            mouseClick(field)
            tryCompare(field.popup, "opened", true, 10000)
            verify(field.activeFocus)
            mouseClick(field)
            tryCompare(field.popup, "visible", false, 10000)
            keyClick(Qt.Key_Escape) // a closed list leaves Escape alone
            verify(!field.popup.visible)
            mouseClick(field)
            tryCompare(field.popup, "opened", true, 10000)
            keyClick(Qt.Key_Return)
            tryCompare(field.popup, "visible", false, 10000)
        }

        function test_focusOpensAndLosingItCloses() {
            const [field] = create({ model: texts(3) })
            field.forceActiveFocus()
            tryCompare(field.popup, "opened", true, 10000)
            root.forceActiveFocus()
            tryCompare(field.popup, "visible", false, 10000)
        }
    }
}
