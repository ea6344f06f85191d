import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Core
// The module's own page, which the Material import's would hide.
import Fluid.Controls 1.1 as FLC

// The window's header: it holds the app bar of the current page, takes its height and
// elevation, and insets it by `leftPadding` (beside a docked drawer). Height changes are
// animated unless `animated` is false.
QC2.ToolBar {
    id: toolBar

    property FLC.Page page: null
    property bool animated: true
    readonly property AppBar appBar: page ? page.appBar : null

    property AppBar shownBar: null

    padding: 0
    implicitHeight: appBar ? appBar.height : 0
    visible: appBar !== null
    Material.elevation: appBar ? appBar.elevation : 0

    Behavior on implicitHeight {
        enabled: toolBar.animated
        NumberAnimation { duration: Units.mediumDuration; easing.type: Easing.InOutQuad }
    }

    onAppBarChanged: show(appBar)
    Component.onCompleted: show(appBar)

    function show(bar) {
        if (shownBar === bar)
            return
        if (shownBar) {
            shownBar.visible = false
            shownBar.parent = shownBar.page
        }
        shownBar = bar
        if (!bar)
            return
        bar.parent = toolBar.contentItem
        bar.x = 0
        bar.y = 0
        bar.width = Qt.binding(() => toolBar.availableWidth)
        bar.visible = true
    }

    // The slot the shown bar is put into.
    contentItem: Item {
        clip: true
    }
}
