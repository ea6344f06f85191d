import QtQuick
import QtQuick.Controls
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// The editor view's default row: its `text` on one line, highlighted while it is the current
// row; a click makes it current. An elided text shows in full in a tool tip.
FLC.ListItem {
    id: row

    // The label of `text`, to tell whether it is elided.
    readonly property Item label: findLabel(contentItem)

    width: ListView.view ? ListView.view.width : implicitWidth
    maximumLineCount: 1
    highlighted: ListView.isCurrentItem
    // Divided rows while the editor view that holds the list is in its mobile layout.
    showDivider: {
        const editorView = ListView.view ? ListView.view.parent as EM.EditorView : null
        return editorView ? editorView.mobile : false
    }
    dividerLeftInset: 0
    dividerRightInset: 0

    ToolTip.text: text
    ToolTip.delay: Application.styleHints.mousePressAndHoldInterval
    ToolTip.visible: label !== null && label.width < label.implicitWidth
                     && (hoverEnabled ? hovered : pressed)

    onClicked: {
        if (ListView.view)
            ListView.view.currentIndex = index
    }

    function findLabel(item) {
        if (!item)
            return null
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child instanceof Label && child.text === row.text && child.visible)
                return child
            const found = findLabel(child)
            if (found)
                return found
        }
        return null
    }
}
