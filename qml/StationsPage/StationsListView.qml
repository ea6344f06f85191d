import QtQuick

// The grid of large tiles: as many columns as fit at `minCellWidth` or more (at least one),
// sharing the width equally in whole pixels.
StationsGrid {
    id: grid

    readonly property int minCellWidth: 400
    readonly property int columns: Math.max(1, Math.floor(width / minCellWidth))

    cellWidth: Math.floor(width / columns)
    cellHeight: 248

    delegate: StationListDelegate {
        width: grid.cellWidth - 4
        menu: grid.page ? grid.page.delegateMenu : null
    }
}
