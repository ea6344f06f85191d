import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Core

// The window's header: it holds the app bar of the current page, takes its height and
// elevation, and insets it by `leftPadding` (beside a docked drawer). Height changes are
// animated unless `animated` is false.
QC2.ToolBar {
    id: toolBar

    property Item page: null
    property bool animated: true
    readonly property Item appBar: page && page.appBar ? page.appBar : null

    property Item shownBar: null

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
        bar.parent = slot
        bar.x = 0
        bar.y = 0
        bar.width = Qt.binding(() => slot.width)
        bar.visible = true
    }

    contentItem: Item {
        id: slot
        clip: true
    }
}
