import QtQuick
import SortFilterProxyModel 0.2
import StationsListModel 1.0

// The stations list filtered as the stations pages filter it: while `searchText` is set, the
// rows whose phone or name holds it (fixed text, any case), in the list's order.
SortFilterProxyModel {
    id: filter

    property string searchText: ""

    sourceModel: StationsListModel
    filters: AnyOf {
        enabled: filter.searchText !== ""
        RegExpFilter {
            roleName: "phone"
            pattern: filter.searchText
            syntax: RegExpFilter.FixedString
            caseSensitivity: Qt.CaseInsensitive
        }
        RegExpFilter {
            roleName: "name"
            pattern: filter.searchText
            syntax: RegExpFilter.FixedString
            caseSensitivity: Qt.CaseInsensitive
        }
    }
}
