import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import "impl"

// A pop-up grid of every Material icon, six to a row, with a search field over it. It opens
// next to an item (`pickIcon`) and calls back with the chosen icon's "category/name", or with
// "" for "Нет иконки". Loaded by file name; not a type of the module.
PickerPopup {
    id: picker

    // Accepted for callers that pass a colour along; the grid draws icons in the theme's colour.
    property color color: "black"
    property var onSelectedCallback: function(value) {}

    // The rows of MaterialIconsListModel whose name holds the search text.
    readonly property var shownIcons: {
        const wanted = search.text.trim().toLowerCase()
        return wanted === "" ? allIcons : allIcons.filter(row => row.icon !== "" && row.text.indexOf(wanted) >= 0)
    }
    readonly property var allIcons: {
        const rows = []
        for (let i = 0; i < EM.MaterialIconsListModel.count; ++i) {
            const row = EM.MaterialIconsListModel.get(i)
            rows.push({ text: row.text, icon: row.icon })
        }
        return rows
    }

    // Opens the pop-up at the point (offsetX, offsetY) of `item`, pushed back inside the window
    // at the right and bottom, or centred without an item; `callback` receives the choice.
    function pickIcon(item, offsetX, offsetY, callback) {
        onSelectedCallback = callback ? callback : function(value) {}
        search.text = ""
        grid.positionViewAtBeginning()
        placeBeside(item, offsetX, offsetY)
        open()
    }

    function choose(icon) {
        const callback = onSelectedCallback
        close()
        callback(icon)
    }

    contentItem: Item {
        implicitWidth: 48 * 6
        implicitHeight: search.implicitHeight + 8 + 48 * 6

        EM.SearchField {
            id: search
            objectName: "iconSearch"
            width: parent.width
        }

        GridView {
            id: grid
            objectName: "iconGrid"
            anchors.top: search.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width
            cellWidth: 48
            cellHeight: 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: picker.shownIcons

            ScrollBar.vertical: ScrollBar {}

            EM.HardMouseScroll {
                parent: grid
                flickable: grid
            }

            delegate: FLC.ToolButton {
                required property var modelData
                required property int index

                objectName: "iconCell" + index
                width: 48
                height: 48
                icon.name: modelData.icon !== "" ? modelData.icon : "content/block"
                icon.color: modelData.icon !== "" ? Material.foreground : Material.hintTextColor
                toolTip: modelData.text
                onClicked: picker.choose(modelData.icon)
            }
        }
    }
}
