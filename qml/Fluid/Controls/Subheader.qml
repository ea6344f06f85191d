import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material

// The heading of a group of list rows: 48 px high, indented 16 px, medium weight.
QC2.Label {
    leftPadding: 16
    rightPadding: 16
    // 14 px text between these makes the 48 px row.
    topPadding: 16
    bottomPadding: 16
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    textFormat: Text.PlainText
    font.pixelSize: 14
    font.weight: Font.Medium
    color: Material.secondaryTextColor
}
