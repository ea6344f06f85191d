import QtQuick

// Headlines: 24, 28 or 32 px.
TypeScaleLabel {
    level: 1
    sizes: [24, 28, 32]
    weights: [Font.Normal, Font.Normal, Font.Normal]
}
