import QtQuick
import QtQuick.Controls as QC2
import EnhancedMaterial 1.0 as EM

// A whole number of seconds between 1 and 3600, its unit drawn inside the field at the right,
// on the text's baseline.
EM.Spinbox {
    id: field

    minimumValue: 1
    maximumValue: 3600
    containerStyle: EM.ContainerStyle.Outlined
    rightPadding: 16 + unit.width

    QC2.Label {
        id: unit
        objectName: "secondsUnit"
        parent: field.textInput.parent
        x: parent.width + field.rightPadding - 16 - width
        y: field.textInput.y + field.textInput.baselineOffset - baselineOffset
        text: " " + qsTr("сек")
        font: field.textInput.font
        color: field.textInput.color
    }
}
