import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC

// A page whose content is still to come: its title in the app bar and in the middle, in the frame
// every page has. The left action goes back when a page lies beneath, else opens the drawer
// (shown only while the drawer is modal); the Back key does the same.
FLC.Page {
    id: page

    // Goes back, or opens the drawer where there is nothing to go back to.
    function goBackOrOpenMenu() {
        if (!page.pop() && leftSidebar.mobileAspect)
            leftSidebar.open()
    }

    leftAction: FLC.Action {
        readonly property bool back: page.canGoBack
        icon.name: back ? "navigation/arrow_back" : "navigation/menu"
        text: back ? qsTr("Назад") : qsTr("Меню")
        toolTip: back ? qsTr("Назад") : qsTr("Меню навигации")
        visible: back || leftSidebar.mobileAspect
        onTriggered: page.goBackOrOpenMenu()
    }

    // The page pops itself on Back; where it could not, the key opens the drawer.
    Keys.onBackPressed: event => {
        if (!event.accepted && leftSidebar.mobileAspect) {
            event.accepted = true
            leftSidebar.open()
        }
    }

    FLC.Placeholder {
        objectName: "pagePlaceholder"
        anchors.fill: parent
        icon.name: "action/build"
        text: page.title
        subText: qsTr("Эта страница появится в следующих версиях")
    }
}
