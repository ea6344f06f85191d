import QtQuick
import QtQuick.Controls as QC2

// The main window: an app bar as its header (`appBar`, showing the current page's bar) and a
// page stack (`pageStack`) filling the content. Pages reach them through the attached
// `ApplicationWindow.window`.
QC2.ApplicationWindow {
    id: window

    property alias appBar: appToolBar
    property alias pageStack: stack
    property alias initialPage: stack.initialItem

    header: AppToolBar {
        id: appToolBar
        page: stack.currentItem as Page
    }

    QC2.StackView {
        id: stack
        anchors.fill: parent
    }
}
