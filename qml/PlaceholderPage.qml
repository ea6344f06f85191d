import QtQuick
import Fluid.Controls 1.1 as FLC

// A page whose content is still to come: its title in the app bar and in the middle, in the frame
// every page has. The left action goes back when a page lies beneath, else opens the drawer
// (shown only while the drawer is modal); the Back key does the same.
NavigationPage {
    id: page

    FLC.Placeholder {
        objectName: "pagePlaceholder"
        anchors.fill: parent
        icon.name: "action/build"
        text: page.title
        subText: qsTr("Эта страница появится в следующих версиях")
    }
}
