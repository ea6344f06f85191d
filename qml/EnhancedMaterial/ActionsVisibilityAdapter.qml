import QtQuick
import Fluid.Controls 1.1 as FLC

// Keeps `visibleActions`, the actions of `actions` whose `visible` is true, in their order, so
// that a page can give its tool bar only the actions that apply at the moment. The actions
// present at completion are watched; the list itself is not.
QtObject {
    id: adapter

    default property list<FLC.Action> actions
    property list<QtObject> visibleActions

    function makeVisibleArray() {
        const shown = []
        for (let i = 0; i < actions.length; ++i) {
            if (actions[i] && actions[i].visible)
                shown.push(actions[i])
        }
        visibleActions = shown
    }

    Component.onCompleted: {
        makeVisibleArray()
        for (let i = 0; i < actions.length; ++i) {
            if (actions[i])
                actions[i].visibleChanged.connect(adapter, adapter.makeVisibleArray)
        }
    }
}
