import QtQuick

// Titles: 14 or 16 px medium, 22 px regular.
TypeScaleLabel {
    level: 1
    sizes: [14, 16, 22]
    weights: [Font.Medium, Font.Medium, Font.Normal]
}
