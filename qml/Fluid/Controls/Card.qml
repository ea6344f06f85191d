import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material

// A raised surface (elevation 1) without inner padding: content lays itself out.
QC2.Pane {
    padding: 0
    Material.elevation: 1
}
