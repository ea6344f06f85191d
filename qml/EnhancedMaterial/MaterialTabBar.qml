import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material

// The Material tab bar on a transparent background. With `fixed` its tabs share its width
// equally; a tab's close button makes it emit `removePressed` with that tab's index, and
// removing the tab is left to the bar's user.
QC2.TabBar {
    property bool fixed: false

    signal removePressed(int index)

    // Equal tabs fill the width exactly, with no gaps between them.
    spacing: fixed ? 0 : 1
    Material.background: "transparent"
}
