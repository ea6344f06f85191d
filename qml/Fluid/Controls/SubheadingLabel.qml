import QtQuick

// Subheadings: 14, 16 or 22 px regular.
TypeScaleLabel {
    level: 1
    sizes: [14, 16, 22]
    weights: [Font.Normal, Font.Normal, Font.Normal]
}
