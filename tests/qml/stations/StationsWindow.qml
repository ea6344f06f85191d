import QtQuick
import QtQuick.Controls as QC2
import PageTest

// A main window showing one stations page, its statistics dialogs stood in for.
ShellWindow {
    id: window

    property Component pageComponent
    property var pageProperties: ({})
    readonly property var page: pageStack.currentItem

    Component.onCompleted: {
        const properties = Object.assign({
            "statisticsRequestDialogUrl": Qt.resolvedUrl("StandInRequestDialog.qml"),
            "statisticsExportDialogUrl": Qt.resolvedUrl("StandInExportDialog.qml")
        }, pageProperties)
        pageStack.push(pageComponent, properties, QC2.StackView.Immediate)
    }
}
