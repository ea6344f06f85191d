import QtQuick

// Dialog and secondary-line text: 16 px unless another level is set.
TypeScaleLabel {
    level: 2
    sizes: [12, 14, 16]
    weights: [Font.Normal, Font.Normal, Font.Normal]
}
