import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC

// An on/off settings row: a whole list row that toggles when clicked anywhere, with a check
// box at the left of wide rows and at the right of narrow ones. The row's `checked` is the
// one state; the box only shows it.
FLC.ListItem {
    id: row

    property bool leftCheckbox: width > 600
    property alias checkboxItem: box

    leftPadding: 16
    rightPadding: 16
    leftItem: leftCheckbox ? boxHolder : null
    rightItem: leftCheckbox ? null : boxHolder

    onClicked: toggle()

    // A ticked row is a value, not a selection: the row stays unshaded.
    Binding {
        target: row.background
        property: "color"
        value: row.highlighted ? row.Material.listHighlightColor : "transparent"
    }

    Item {
        id: boxHolder
        objectName: "checkboxHolder"
        width: 24
        height: 24

        QC2.CheckBox {
            id: box
            objectName: "checkbox"
            anchors.centerIn: parent
            hoverEnabled: false
            Material.accent: row.Material.theme === Material.Dark ? row.Material.switchCheckedHandleColor
                                                                  : row.Material.accent
            checked: row.checked
            // A click leaves the box as it is and toggles the row, which the box follows.
            nextCheckState: function() { return checkState }
            onClicked: row.toggle()
        }
    }
}
