import QtQuick
import QtQuick.Controls as QC2

// A label sized by the Material type scale: `level` 0, 1 or 2 picks the small, medium or
// large size of its role (`sizes`); other levels take the nearest of the three. Shows its text
// as plain text (names, messages and file contents come from outside); a label whose own text
// is styled says so.
QC2.Label {
    textFormat: Text.PlainText
    property int level: 1
    property var sizes: [12, 14, 16]
    property var weights: [Font.Normal, Font.Normal, Font.Normal]

    readonly property int scaleIndex: Math.max(0, Math.min(2, level))

    font.pixelSize: sizes[scaleIndex]
    font.weight: weights[scaleIndex]
}
