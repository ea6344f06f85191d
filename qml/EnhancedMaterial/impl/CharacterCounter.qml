import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC

// The "length / limit" counter that text fields show at the right of their helper line.
FLC.BodyLabel {
    id: counter

    property int length: 0
    property int limit: -1
    property bool hasError: false
    property color errorColor

    objectName: "characterCounter"
    level: 0
    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
    visible: limit > 0
    text: length + " / " + limit
    color: hasError ? errorColor : Material.secondaryTextColor

    Behavior on color { ColorAnimation { duration: 120 } }
}
