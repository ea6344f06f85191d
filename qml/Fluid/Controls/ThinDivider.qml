import QtQuick
import QtQuick.Controls.Material

// A one-pixel line in the theme's divider colour, as wide as its parent unless laid out.
Rectangle {
    width: parent ? parent.width : 0
    implicitHeight: 1
    height: 1
    color: Material.dividerColor
}
