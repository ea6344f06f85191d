import QtQuick

// The grid of compact 160 px tiles in 164 px cells.
StationsGrid {
    id: grid

    cellWidth: 164
    cellHeight: 164

    delegate: StationTableDelegate {
        menu: grid.page ? grid.page.delegateMenu : null
    }
}
