import QtQuick
import QtQuick.Controls as QC2
import QtTest
import EnhancedMaterial 1.0 as EM

// The menu field with search: the panel centred in the window, the search text matched
// literally and without regard to case, filterChanged on every change of it, and a filtered
// row selected by its index among all rows.
Item {
    id: root
    width: 400
    height: 700

    readonly property var rows: ["Шкаф 1.5", "Шкаф 105", "ШКАФ (север)", "шкаф [юг]", "Подстанция", "a+b", "a\\b",
                                 "Ёлка"]

    Component {
        id: fieldComponent
        EM.MenuFieldWithSearch {
            width: 300
            label: "Станция"
            model: root.rows
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "MenuFieldWithSearch"
        when: windowShown

        function create(properties) {
            const field = createTemporaryObject(fieldComponent, root, properties || {})
            field.popup.open()
            tryCompare(field.popup, "opened", true, 10000)
            return field
        }

        function searchField(field) {
            return findChild(field.popupFooterItem, "menuSearchField")
        }

        function shownRows(field) {
            // The view takes the changes of its model on its next layout.
            field.list.forceLayout()
            const shown = []
            for (let i = 0; i < field.list.count; ++i)
                shown.push(field.list.itemAtIndex(i).text)
            return shown
        }

        function cleanup() {
            root.forceActiveFocus()
        }

        function test_search_data() {
            return [
                { tag: "a point matches only a point", text: "1.5", rows: ["Шкаф 1.5"] },
                { tag: "capitals find lower case (Cyrillic)", text: "ШКАФ",
                  rows: ["Шкаф 1.5", "Шкаф 105", "ШКАФ (север)", "шкаф [юг]"] },
                { tag: "lower case finds capitals", text: "подстанция", rows: ["Подстанция"] },
                { tag: "Ё and ё", text: "ёлка", rows: ["Ёлка"] },
                { tag: "parenthesis", text: "(", rows: ["ШКАФ (север)"] },
                { tag: "brackets", text: "[юг]", rows: ["шкаф [юг]"] },
                { tag: "plus", text: "a+b", rows: ["a+b"] },
                { tag: "backslash", text: "\\", rows: ["a\\b"] },
                { tag: "anchors and quantifiers", text: "^.*$", rows: [] },
                { tag: "alternation", text: "a|Шкаф", rows: [] },
                { tag: "no match", text: "Нет такой", rows: [] },
                { tag: "empty text: every row", text: "", rows: root.rows }
            ]
        }

        function test_search(data) {
            const field = create()
            const spy = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "filterChanged" })
            searchField(field).text = data.text
            if (data.text !== "") {
                compare(spy.count, 1)
                compare(spy.signalArguments[0][0], data.text)
            }
            compare(field.count, data.rows.length)
            compare(shownRows(field), data.rows)
        }

        // Every change of the text is announced with the text, the clearing included.
        function test_filterChangedOnEveryChange() {
            const field = create()
            const spy = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "filterChanged" })
            const input = searchField(field)
            tryVerify(() => input.textInput.activeFocus, 10000)
            keyClick("a")
            keyClick(Qt.Key_Plus)
            keyClick(Qt.Key_Backspace)
            tryVerify(() => input.clearButton.enabled, 10000)
            mouseClick(input.clearButton)
            compare(spy.count, 4)
            compare([0, 1, 2, 3].map(i => spy.signalArguments[i][0]), ["a", "a+", "a", ""])
            compare(field.count, root.rows.length)
        }

        function test_closingRestoresEveryRow() {
            const field = create()
            const spy = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "filterChanged" })
            searchField(field).text = "шкаф"
            compare(field.count, 4)
            field.popup.close()
            tryCompare(field.popup, "visible", false, 10000)
            compare(searchField(field).text, "")
            verify(!searchField(field).activeFocus)
            compare(field.count, root.rows.length)
            compare(spy.signalArguments[spy.count - 1][0], "")
            field.popup.open()
            tryCompare(field.popup, "opened", true, 10000)
            compare(shownRows(field), root.rows)
        }

        function test_clickOnAFilteredRowSelectsItsIndexAmongAll() {
            const field = create({ selectedIndex: 0 })
            const picked = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "itemSelected" })
            searchField(field).text = "станц"
            compare(shownRows(field), ["Подстанция"])
            mouseClick(field.list.itemAtIndex(0))
            compare(field.selectedIndex, 4)
            compare(field.selectedText, "Подстанция")
            compare(picked.count, 1)
            compare(picked.signalArguments[0][0], 4)
            tryCompare(field.popup, "visible", false, 10000)
            compare(field.count, root.rows.length)
        }

        // The search field takes the focus from the field; closing must not reopen the panel
        // when the focus comes back.
        function test_openedByClickClosesByEscape() {
            const field = createTemporaryObject(fieldComponent, root)
            mouseClick(field)
            tryCompare(field.popup, "opened", true, 10000)
            tryVerify(() => searchField(field).textInput.activeFocus, 10000)
            keyClick("a")
            compare(searchField(field).text, "a")
            keyClick(Qt.Key_Escape)
            tryCompare(field.popup, "visible", false, 10000)
            // The focus has left the panel: a reopening would have started by now.
            tryVerify(() => !searchField(field).activeFocus, 10000)
            wait(100)
            verify(!field.popup.visible)
            compare(searchField(field).text, "")
        }

        function test_searchTextOfAPage() {
            const field = create({ model: [{ name: "Шкаф 1", phone: "+79990001" }, { name: "Шкаф 2", phone: "+79990002" }],
                                   textRole: "name",
                                   itemSearchText: model => model.modelData.name + " " + model.modelData.phone })
            searchField(field).text = "0002"
            compare(shownRows(field), ["Шкаф 2"])
        }

        function test_panelIsCentredInTheWindow() {
            const field = create({ y: 500 })
            const popup = field.popup
            const overlay = root.QC2.Overlay.overlay
            compare(popup.parent, overlay)
            verify(popup.modal)
            compare(popup.width, 400 - 2 * 48)
            verify(popup.height <= overlay.height - 48)
            compare(popup.height, popup.implicitHeight)
            compare(popup.x, Math.floor((overlay.width - popup.width) / 2))
            compare(popup.y, Math.floor((overlay.height - popup.height) / 2))
            compare(field.dialogTitle, "Станция")
            compare(searchField(field).containerStyle, EM.ContainerStyle.Outlined)
            // The scroll bar spans the rows between the title and the search field.
            const bar = field.scrollbar
            compare(bar.mapToItem(popup.contentItem, 0, 0).y, field.popupHeaderItem.height)
            compare(bar.height, popup.contentItem.height - field.popupHeaderItem.height - field.popupFooterItem.height)
        }

        function test_tallListIsCappedByTheWindow() {
            const many = []
            for (let i = 0; i < 200; ++i)
                many.push("Станция " + i)
            const field = create({ model: many, selectedIndex: 150 })
            const overlay = root.QC2.Overlay.overlay
            compare(field.popup.height, overlay.height - 48)
            const row = field.list.itemAtIndex(150)
            verify(row !== null && row.y >= field.list.contentY && row.y + row.height <= field.list.contentY + field.list.height)
            const before = field.list.contentY
            mouseWheel(field.popup.contentItem, 100, 200, 0, -120)
            tryVerify(() => field.list.contentY > before, 10000)
            searchField(field).text = "Станция 15"
            compare(field.count, 11)
            // The matches are shown from the first, the title's divider hidden.
            verify(field.list.atYBeginning)
            compare(field.list.itemAtIndex(0).text, "Станция 15")
        }
    }
}
