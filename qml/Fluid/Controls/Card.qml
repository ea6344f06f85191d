import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material

// A raised surface (elevation 1) without inner padding: content lays itself out. Its surface
// is white in the light theme and a lighter grey than the window in the dark one.
QC2.Pane {
    padding: 0
    Material.elevation: 1
    Material.background: Material.theme === Material.Dark ? "#2a292d" : "#ffffff"
}
