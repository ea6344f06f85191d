import QtQuick
import QtTest
import SortFilterProxyModel 0.2

// The proxy as the pages use it: filters declared in QML, following property changes.
TestCase {
    id: testCase
    name: "SortFilterProxyModelQml"

    ListModel {
        id: stations
        ListElement { name: "Шкаф 1"; phone: "+79990000001"; kind: "error" }
        ListElement { name: "шкаф.1"; phone: "+79990000002"; kind: "info" }
        ListElement { name: "Шкаф x1"; phone: "+79990000003"; kind: "alert" }
    }

    SortFilterProxyModel {
        id: search
        sourceModel: stations
        property string text: ""
        filters: AnyOf {
            enabled: search.text !== ""
            RegExpFilter { roleName: "phone"; pattern: search.text; syntax: RegExpFilter.FixedString; caseSensitivity: Qt.CaseInsensitive }
            RegExpFilter { roleName: "name"; pattern: search.text; syntax: RegExpFilter.FixedString; caseSensitivity: Qt.CaseInsensitive }
        }
    }

    SortFilterProxyModel {
        id: byKind
        sourceModel: stations
        ValueFilter { id: noErrors; roleName: "kind"; value: "error"; inverted: true }
        ValueSetFilter { id: kinds; roleName: "kind"; values: ["error", "info", "info"] }
    }

    function test_searchFollowsItsText() {
        compare(search.count, 3)
        search.text = "ШКАФ.1"
        compare(search.count, 1)
        compare(search.get(0).name, "шкаф.1")
        compare(search.get(0, "phone"), "+79990000002")
        compare(search.mapToSource(0), 1)
        search.text = "0003"
        compare(search.get(0).name, "Шкаф x1")
        search.text = ""
        compare(search.count, 3)
    }

    function test_valueAndValueSetFilters() {
        compare(byKind.count, 1)
        compare(byKind.get(0).kind, "info")
        compare(kinds.values.length, 3)
        noErrors.enabled = false
        compare(byKind.count, 2)
        kinds.values = "alert"
        compare(kinds.values, ["alert"])
        compare(byKind.count, 1)
        kinds.inverted = true
        compare(byKind.count, 2)
        kinds.inverted = false
        noErrors.enabled = true
        kinds.values = ["error", "info", "info"]
    }

    function test_rolesThatAppearWithTheFirstRows() {
        const empty = createTemporaryQmlObject("import QtQuick\nListModel {}", testCase)
        const proxy = createTemporaryQmlObject(
            "import SortFilterProxyModel 0.2\nSortFilterProxyModel { ValueFilter { roleName: 'kind'; value: 'info' } }",
            testCase)
        proxy.sourceModel = empty
        const counts = createTemporaryQmlObject("import QtTest\nSignalSpy { signalName: 'countChanged' }", testCase)
        counts.target = proxy
        empty.append({ kind: "info" })
        empty.append({ kind: "error" })
        compare(proxy.count, 1)
        verify(counts.count >= 1)
        empty.clear()
        compare(proxy.count, 0)
    }
}
