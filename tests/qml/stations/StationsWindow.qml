import QtQuick
import QtQuick.Controls as QC2
import PageTest

// A main window showing one stations page.
ShellWindow {
    id: window

    property Component pageComponent
    property var pageProperties: ({})
    readonly property var page: pageStack.currentItem

    Component.onCompleted: pageStack.push(pageComponent, pageProperties, QC2.StackView.Immediate)
}
