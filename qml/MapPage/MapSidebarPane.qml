import QtQuick
import QtQuick.Controls.Material

// One page of the map sidebar: a column that scrolls only when it is taller than the sidebar,
// stopping at its ends. Its pages are drawn with the sidebar's text colour as primary colour.
Flickable {
    id: pane

    default property alias content: column.data

    contentWidth: width
    contentHeight: column.height
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Material.primary: Material.primaryTextColor

    Column {
        id: column
        width: pane.width
    }
}
