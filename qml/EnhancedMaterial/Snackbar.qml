import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl

// Short messages at the bottom centre of the window, one at a time and each for its
// timeout, optionally with one action button. Messages opened while one shows wait in a
// queue; while four or more wait, each shows only 1000 ms divided by their number.
Item {
    id: root

    // The message shown (or about to be shown); all defaults while the queue is empty, so the
    // popup's bindings always have values.
    readonly property var queueTop: queue.count > 0 ? queue.get(0) : priv.defaultEntry
    // Whether the messages' times run by the clock. A test holds them (false) and ends the
    // time of the message on show with timeUp(), as the queue's timer does when it ticks.
    property bool paced: true

    function timeUp() {
        priv.switchOver()
    }

    function open(text, timeout = 4000, buttonText = "", callback = function() {}, yOffset = 16) {
        priv.callbacks.push(callback)
        queue.append({ "text": text, "buttonText": buttonText, "timeout": timeout, "yOffset": yOffset })
        if (queue.count === 1)
            popup.open()
    }

    QtObject {
        id: priv

        readonly property var defaultEntry: ({ "text": "", "buttonText": "", "timeout": 4000, "yOffset": 16 })
        // The action callbacks, parallel to the queue.
        property var callbacks: []
        // The head has been on screen and has not been removed yet. The closing popup and
        // the switch-over both remove it, whichever comes first; a head that was never shown
        // stays.
        property bool headShown: false
        // The message on show is closing.
        property bool leaving: false

        function removeShownHead() {
            if (!headShown)
                return
            headShown = false
            if (queue.count > 0)
                queue.remove(0)
            if (callbacks.length > 0)
                callbacks.shift()
        }

        // Closes the message on show and, after a short pause while more wait, shows the
        // next one. A switch-over under way runs to its end.
        function switchOver() {
            if (pause.running)
                return
            leaving = true
            popup.close()
            pause.interval = queue.count > 0 ? 120 : 0
            pause.start()
        }
    }

    ListModel {
        id: queue
        objectName: "snackbarQueue"
    }

    Timer {
        id: queueTimer
        objectName: "snackbarQueueTimer"
        running: root.paced && queue.count > 0
        repeat: true
        interval: queue.count < 4 ? root.queueTop.timeout : 1000 / queue.count
        onTriggered: {
            console.debug("Snackbar timer trigger")
            root.timeUp()
        }
    }

    Timer {
        id: pause
        objectName: "snackbarPause"
        repeat: false
        onTriggered: {
            // On a slow machine the popup may still be fading out: the head goes now. A message
            // shown since (the popup closed before the pause ended) is not leaving: it stays.
            if (priv.leaving)
                priv.removeShownHead()
            if (queue.count > 0)
                popup.open()
        }
    }

    QC2.Popup {
        id: popup
        objectName: "snackbarPopup"

        // The action button is wider than a third of the message: it stands under the text.
        readonly property bool longAction: button.visible && button.width > width / 3

        parent: QC2.Overlay.overlay
        Material.theme: Material.Dark
        modal: false
        closePolicy: QC2.Popup.NoAutoClose
        x: parent ? Math.floor((parent.width - width) / 2) : 0
        y: parent ? parent.height - height - root.queueTop.yOffset : 0
        leftPadding: 16
        rightPadding: 8
        topPadding: 0
        bottomPadding: 0
        width: content.implicitWidth + leftPadding + rightPadding
        height: content.implicitHeight

        onAboutToShow: {
            priv.headShown = true
            priv.leaving = false
        }
        onClosed: priv.removeShownHead()

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140; alwaysRunToEnd: true }
            NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 140; alwaysRunToEnd: true }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; alwaysRunToEnd: true }
        }

        background: Rectangle {
            objectName: "snackbarBackground"
            radius: 8
            color: root.Material.theme === Material.Light ? "#FF1C1B1F"
                                                          : Qt.tint("#FF1C1B1F", Qt.rgba(1, 1, 1, 0.16))
            layer.enabled: true
            layer.effect: MaterialImpl.ElevationEffect { elevation: 6 }
        }

        contentItem: content
        // Made with the popup (its named parts would make it so anyway), then shown as its content.
        readonly property Item content: Item {
            id: content

            readonly property real twoLineThreshold: 1.4 * label.font.pixelSize
            readonly property real maximumWidth: root.parent ? root.parent.width - 64 : Infinity

            implicitHeight: popup.longAction ? 48 + button.implicitHeight
                                             : label.implicitHeight > twoLineThreshold ? 68 : 48
            implicitWidth: Math.min(label.implicitWidth + (button.visible ? button.width + 8 : 8), maximumWidth)

            QC2.Label {
                id: label
                objectName: "snackbarLabel"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.bottom: popup.longAction ? button.top : parent.bottom
                anchors.right: button.visible && !popup.longAction ? button.left : parent.right
                anchors.rightMargin: 8
                text: root.queueTop.text
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            QC2.Button {
                id: button
                objectName: "snackbarButton"
                anchors.right: parent.right
                anchors.verticalCenter: popup.longAction ? undefined : parent.verticalCenter
                anchors.bottom: popup.longAction ? parent.bottom : undefined
                flat: true
                text: root.queueTop.buttonText
                visible: text !== ""
                Material.foreground: Material.accentColor

                onClicked: {
                    // Once clicked the message is on its way out; a second click calls nothing.
                    if (priv.leaving)
                        return
                    priv.leaving = true
                    const callback = priv.callbacks.length > 0 ? priv.callbacks[0] : null
                    if (typeof callback === "function")
                        callback()
                    popup.close()
                }
            }
        }
    }
}
