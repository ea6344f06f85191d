import QtQuick

// Captions: 11, 12 or 14 px.
TypeScaleLabel {
    level: 1
    sizes: [11, 12, 14]
    weights: [Font.Normal, Font.Normal, Font.Normal]
}
