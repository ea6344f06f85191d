import QtQuick

// Large display text: 36, 45 or 57 px.
TypeScaleLabel {
    level: 1
    sizes: [36, 45, 57]
    weights: [Font.Normal, Font.Normal, Font.Normal]
}
