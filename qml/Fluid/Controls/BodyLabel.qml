import QtQuick

// Body text: 12, 14 or 16 px.
TypeScaleLabel {
    level: 1
    sizes: [12, 14, 16]
    weights: [Font.Normal, Font.Normal, Font.Normal]
}
