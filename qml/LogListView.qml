import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM

// The system log's entries, one coloured pane per entry. While the operator watches the end,
// new entries scroll into sight; scrolled up, the view stays where it is and a button leads
// back to the end.
ListView {
    id: view

    // Whether new entries scroll into sight: true while the operator's last move (drag, flick,
    // wheel, scroll bar) left the view at the end; moves caused by content or size do not count.
    property bool followsEnd: true
    property bool positioning: false
    readonly property bool fitsWhole: visibleArea.heightRatio >= 1
    readonly property bool nearEnd: visibleArea.yPosition >= 1 - 2 * visibleArea.heightRatio

    function typeColor(type) {
        switch (type) {
        case "error":
            return Material.color(Material.Red, Material.Shade600)
        case "alert":
            return Material.color(Material.Yellow, Material.Shade600)
        case "success":
            return Material.color(Material.Green, Material.Shade600)
        case "system":
            return Material.color(Material.Grey, Material.Shade600)
        default:
            return "white"
        }
    }

    function atEnd() {
        return contentY + height >= originY + contentHeight - 1
    }

    function toEnd() {
        positioning = true
        positionViewAtEnd()
        positioning = false
    }

    function showEnd() {
        followsEnd = true
        toEnd()
    }

    // Once per event loop turn at most: a filter change can remove rows in thousands of steps.
    function keepEnd() {
        if (followsEnd)
            // Qt 6.4's type information declares the method Qt.callLater a property.
            Qt.callLater(toEnd) // qmllint disable type
    }

    clip: true
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true

    // The log opens at its newest entries.
    // Qt 6.4's type information declares the method Qt.callLater a property.
    Component.onCompleted: Qt.callLater(toEnd) // qmllint disable type
    onContentHeightChanged: keepEnd()
    onHeightChanged: keepEnd()
    onVisibleChanged: {
        if (visible)
            keepEnd()
    }
    onContentYChanged: {
        if (!positioning && (moving || scrollBar.pressed))
            followsEnd = atEnd()
    }
    onMovementEnded: followsEnd = atEnd()

    QC2.ScrollBar.vertical: QC2.ScrollBar {
        id: scrollBar
        objectName: "logScrollBar"
        width: 8
    }

    EM.HardMouseScroll {
        parent: view
        anchors.fill: parent
        flickable: view
    }

    footer: Item {
        width: view.width
        height: 72
    }

    delegate: QC2.Pane {
        id: entry

        required property string type
        required property string phone
        required property string stationName
        required property string message
        required property var time
        readonly property color backgroundColor: view.typeColor(type)

        width: ListView.view.width
        height: Math.max(72, details.implicitHeight + topPadding + bottomPadding,
                         messageLabel.implicitHeight + topPadding + bottomPadding)
        Material.elevation: 0
        Material.background: backgroundColor
        Material.theme: FLCore.Color.isDarkColor(backgroundColor) ? Material.Dark : Material.Light

        Column {
            id: details
            width: Math.min(entry.availableWidth / 2, 240)
            anchors.verticalCenter: parent.verticalCenter

            FLC.SubheadingLabel {
                objectName: "entryStation"
                width: parent.width
                text: entry.stationName
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
            FLC.CaptionLabel {
                objectName: "entryPhone"
                width: parent.width
                text: entry.phone
                textFormat: Text.PlainText
                elide: Text.ElideLeft
            }
            FLC.BodyLabel {
                objectName: "entryTime"
                width: parent.width
                text: Qt.formatDateTime(entry.time, "yyyy-MM-dd HH:mm:ss")
                elide: Text.ElideRight
            }
        }

        QC2.Label {
            id: messageLabel
            objectName: "entryMessage"
            anchors.left: details.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: entry.message
            textFormat: Text.PlainText
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }

        Rectangle {
            parent: entry
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: entry.Material.secondaryTextColor
        }
    }

    // Leads back to the end while the view is scrolled up by more than a view's height; it
    // slides out to the right and fades while not needed.
    Item {
        id: endButton
        objectName: "scrollToEndButton"
        parent: view
        width: fab.width
        height: fab.height
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: parent.width - width - 16
        visible: opacity > 0

        EM.ExtendedFAB {
            id: fab
            objectName: "scrollToEndFab"
            extended: false
            highlighted: true
            icon.name: "navigation/expand_more"
            onClicked: view.showEnd()
        }

        states: State {
            name: "hidden"
            when: view.fitsWhole || view.nearEnd
            PropertyChanges {
                target: endButton
                x: view.width
                opacity: 0
            }
        }
        transitions: Transition {
            NumberAnimation {
                properties: "x,opacity"
                duration: 200
                easing.type: Easing.InOutQuad
            }
        }
    }
}
