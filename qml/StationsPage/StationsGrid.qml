import QtQuick
import QtQuick.Controls as QC2
import EnhancedMaterial 1.0 as EM
import StationsListModel 1.0

// What both tile grids share: the stations shown (the search's filter while there is a search
// text, else the whole list), a 48 px footer so the last tiles clear the floating button, the
// slide of tiles that make room for a dragged one, an 8 px scroll bar and wheel scrolling in
// fixed steps. The grid flicks only while its content is taller than itself.
GridView {
    id: grid

    // The stations base page whose search and menus the tiles use.
    property var page: null

    model: page && page.searchField.text !== "" ? page.stationsFilterModel : StationsListModel
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height
    clip: true

    footer: Item {
        objectName: "gridFooter"
        width: grid.width
        height: 48
    }

    displaced: Transition {
        NumberAnimation {
            properties: "x,y"
            duration: 200
        }
    }

    QC2.ScrollBar.vertical: QC2.ScrollBar {
        objectName: "gridScrollBar"
        parent: grid.parent
        anchors.top: grid.top
        anchors.bottom: grid.bottom
        anchors.left: grid.right
        anchors.leftMargin: -6
        width: 8
    }

    EM.HardMouseScroll {
        objectName: "gridWheel"
        parent: grid
        flickable: grid
    }
}
