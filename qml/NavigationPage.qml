import QtQuick
import Fluid.Controls 1.1 as FLC

// The frame of every page of the window's stack: the left action goes back when a page lies
// beneath, else opens the drawer (shown only while the drawer is modal). The page pops itself
// on Back; where it could not, the key opens the drawer, unless the page handles the key itself
// (backKeyOpensMenu false).
FLC.Page {
    id: page

    // The left action, for a page that adds to it (a shortcut, say).
    readonly property alias navigationAction: navigationAction
    property bool backKeyOpensMenu: true

    // Goes back, or opens the drawer where there is nothing to go back to.
    function goBackOrOpenMenu() {
        if (!page.pop() && leftSidebar.mobileAspect)
            leftSidebar.open()
    }

    leftAction: FLC.Action {
        id: navigationAction

        readonly property bool back: page.canGoBack
        icon.name: back ? "navigation/arrow_back" : "navigation/menu"
        text: back ? qsTr("Назад") : qsTr("Меню")
        toolTip: back ? qsTr("Назад") : qsTr("Меню навигации")
        visible: back || leftSidebar.mobileAspect
        onTriggered: page.goBackOrOpenMenu()
    }

    Keys.onBackPressed: event => {
        if (page.backKeyOpensMenu && !event.accepted && leftSidebar.mobileAspect) {
            event.accepted = true
            leftSidebar.open()
        }
    }
}
