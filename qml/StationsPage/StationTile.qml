import QtQuick
import QtQuick.Window
import StationsListModel 1.0

// What both station tiles do: a click opens the station page, the menu button places and opens
// the page's station menu, and a press-and-hold lifts `body` so that it can be dragged onto
// another tile, which moves the dragged station to that tile's place at once. The tile is the
// delegate of a grid; while lifted, `body` floats in the grid view itself.
MouseArea {
    id: tile

    required property var model
    required property int index
    property bool dragEnabled: true
    property var menu: null
    property bool held: false
    // The part that lifts and follows the pointer; it carries `modelIndex`, the tile's row.
    property Item body: null
    // One device pixel, kept to quarter pixels.
    readonly property real hairline: Math.max(0.25, Math.round(4 / Screen.devicePixelRatio) / 4)

    // Places the menu with its right edge 16 px left of the button's right edge and its top 16 px
    // below the button's top, and opens it for this tile's station.
    function openMenu(button) {
        if (!menu)
            return
        const point = button.mapToItem(menu.parent, button.width - 16, 16)
        menu.x = point.x - menu.width
        menu.y = point.y
        menu.object = model.object
        menu.open()
    }

    // The stations list's row of a row of the grid's model: the search filter's rows differ.
    function sourceRow(row) {
        const view = GridView.view
        const rows = view ? view.model : null
        return rows && typeof rows.mapToSource === "function" ? rows.mapToSource(row) : row
    }

    hoverEnabled: true
    z: held ? 20 : 10
    drag.target: held ? body : null
    drag.threshold: 0

    onPressed: priv.longPress = false
    onPressAndHold: {
        priv.longPress = true
        held = dragEnabled
    }
    onReleased: held = false
    onCanceled: held = false
    onClicked: {
        if (!priv.longPress)
            nav.show("station", { "object": tile.model.object })
    }

    QtObject {
        id: priv
        property bool longPress: false
    }

    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        onEntered: drag => {
            const from = drag.source ? drag.source.modelIndex : undefined
            if (from === undefined || from < 0 || tile.index < 0)
                return
            StationsListModel.moveStation(tile.sourceRow(from), tile.sourceRow(tile.index))
        }
    }

    states: State {
        name: "dragged"
        when: tile.drag.active && tile.GridView.view !== null
        ParentChange {
            target: tile.body
            parent: tile.GridView.view
        }
        AnchorChanges {
            target: tile.body
            anchors.horizontalCenter: undefined
            anchors.verticalCenter: undefined
        }
    }
}
