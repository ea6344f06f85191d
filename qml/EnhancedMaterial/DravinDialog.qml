import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM

// The standard modal dialog. What is declared inside it is a component, created when the
// dialog is about to show and by default destroyed when it has closed, so every opening
// starts afresh. The content scrolls when taller than the window allows; "Ок" reaches the
// content's accept() and the showing its aboutToShow(), where the content has them.
QC2.Dialog {
    id: dialog

    property string positiveButtonText: qsTr("Ок")
    property string negativeButtonText: qsTr("Отмена")
    readonly property alias positiveButton: positiveButton
    readonly property alias negativeButton: negativeButton
    default property alias delegate: loader.sourceComponent
    readonly property var item: loader.item
    readonly property alias loader: loader
    property bool unloadOnClose: true
    property bool focusOnOpen: true
    readonly property alias flickable: flickable
    readonly property alias flickableScrollbar: scrollBar
    readonly property alias hardScroll: hardScroll
    // Height left to the content in this window.
    readonly property real maxContentHeight: (parent ? parent.height : 0) - FLCore.Device.gridUnit
                                             - (header ? header.height : 0) - (footer ? footer.height : 0)
    property var acceptCallback: function() { dialog.callContent("accept") }
    property var aboutToShowCallback: function() { dialog.callContent("aboutToShow") }

    // Calls the loaded content's function `name` when it has one.
    function callContent(name) {
        if (loader.status === Loader.Ready && loader.item && typeof loader.item[name] === "function")
            loader.item[name]()
    }

    parent: QC2.Overlay.overlay
    x: Math.floor(((parent ? parent.width : 0) - width) / 2)
    y: Math.floor(((parent ? parent.height : 0) - height) / 2)
    width: Math.min(implicitWidth, (parent ? parent.width : 0) - FLCore.Device.gridUnit)
    height: Math.min(implicitHeight, (parent ? parent.height : 0) - FLCore.Device.gridUnit)
    modal: true
    bottomPadding: 0

    // Calls a callback property, which a user may have cleared.
    function invoke(callback) {
        if (typeof callback === "function")
            callback()
    }

    onAboutToShow: {
        loader.active = true
        invoke(aboutToShowCallback)
    }
    onOpened: {
        if (focusOnOpen && loader.item)
            contentArea.forceActiveFocus()
    }
    onAccepted: invoke(acceptCallback)
    onClosed: {
        if (unloadOnClose)
            loader.active = false
    }

    // The style's title, whose elided label feeds the dialog's implicit width back into
    // itself (a binding loop on every opening): here the width comes from the text's metrics.
    header: Item {
        implicitWidth: Math.ceil(titleMetrics.advanceWidth) + titleLabel.leftPadding + titleLabel.rightPadding
        implicitHeight: titleLabel.implicitHeight
        visible: dialog.title !== ""

        TextMetrics {
            id: titleMetrics
            font: titleLabel.font
            text: dialog.title
        }

        QC2.Label {
            id: titleLabel
            objectName: "dialogTitle"
            anchors.fill: parent
            text: dialog.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            padding: 24
            bottomPadding: 0
            font.bold: true
            font.pixelSize: 16
        }
    }

    footer: QC2.DialogButtonBox {
        QC2.Button {
            id: positiveButton
            objectName: "dialogPositiveButton"
            flat: true
            text: dialog.positiveButtonText
            // The box lays its buttons out by their implicit widths, visible or not: a hidden
            // button gives up its room.
            implicitWidth: visible ? Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                              implicitContentWidth + leftPadding + rightPadding) : 0
            QC2.DialogButtonBox.buttonRole: QC2.Dialog.AcceptRole
        }
        QC2.Button {
            id: negativeButton
            objectName: "dialogNegativeButton"
            flat: true
            text: dialog.negativeButtonText
            implicitWidth: visible ? Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                              implicitContentWidth + leftPadding + rightPadding) : 0
            QC2.DialogButtonBox.buttonRole: QC2.Dialog.RejectRole
        }
    }

    contentItem: contentArea
    // Made with the dialog (its named parts would make it so anyway), then shown as its content.
    readonly property FocusScope contentArea: FocusScope {
        id: contentArea
        implicitWidth: loader.implicitWidth
        implicitHeight: loader.implicitHeight

        FLC.ThinDivider {
            objectName: "dialogTopDivider"
            anchors.bottom: flickable.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: -dialog.leftPadding
            anchors.rightMargin: -dialog.rightPadding
            visible: !flickable.atYBeginning
        }

        Flickable {
            id: flickable
            objectName: "dialogFlickable"
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: loader.implicitHeight
            implicitWidth: loader.implicitWidth
            implicitHeight: loader.implicitHeight
            interactive: loader.implicitHeight > height
            boundsBehavior: Flickable.StopAtBounds

            QC2.ScrollBar.vertical: scrollBar

            Loader {
                id: loader
                width: flickable.width
                active: false
                focus: true
            }
        }

        QC2.ScrollBar {
            id: scrollBar
            objectName: "dialogScrollBar"
            parent: contentArea
            width: 8
            anchors.top: flickable.top
            anchors.bottom: flickable.bottom
            anchors.right: flickable.right
            anchors.rightMargin: -dialog.rightPadding
            policy: flickable.contentHeight > flickable.height ? QC2.ScrollBar.AlwaysOn : QC2.ScrollBar.AlwaysOff
        }

        EM.HardMouseScroll {
            id: hardScroll
            flickable: flickable
        }

        FLC.ThinDivider {
            objectName: "dialogBottomDivider"
            z: 10
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: -dialog.leftPadding
            anchors.rightMargin: -dialog.rightPadding
            visible: !flickable.atYEnd
        }
    }
}
