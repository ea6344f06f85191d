import QtQuick
import QtQuick.Controls as QC2
import QtTest
import EnhancedMaterial 1.0 as EM

// The standard dialog: its content created on showing and (by default) destroyed on closing,
// the buttons reaching the content's accept(), and the geometry of short and tall content.
Item {
    id: root
    width: 600
    height: 500

    // Counts what the dialog asks of its content; `note` stands for values typed into it.
    component Content: Item {
        property QC2.Dialog dialog
        property var log: []
        property string note
        property bool shownWhenAsked: true
        function accept() { log.push("accept") }
        function aboutToShow() {
            shownWhenAsked = dialog.visible
            log.push("aboutToShow")
        }
        implicitWidth: 300
        implicitHeight: 100
    }

    Component {
        id: dialogComponent
        EM.Dialog {
            id: theDialog
            title: "Станция"
            Content { dialog: theDialog }
        }
    }

    Component {
        id: plainDialogComponent
        EM.Dialog {
            Item { implicitWidth: 300; implicitHeight: 100 }
        }
    }

    Component {
        id: tallDialogComponent
        EM.Dialog {
            id: theDialog
            Content { dialog: theDialog; implicitHeight: 1500 }
        }
    }

    Component {
        id: focusDialogComponent
        EM.Dialog {
            QC2.TextField { objectName: "input"; focus: true; implicitWidth: 300 }
        }
    }

    TestCase {
        id: testCase
        name: "Dialog"
        when: windowShown

        function openDialog(component, properties) {
            const dialog = createTemporaryObject(component, root, properties || {})
            dialog.open()
            tryCompare(dialog, "opened", true, 10000)
            return dialog
        }

        function button(dialog, name) {
            return findChild(dialog.footer, name)
        }

        function test_buttonsReachTheContent_data() {
            return [
                { tag: "positive button accepts", close: d => mouseClick(button(d, "dialogPositiveButton")),
                  accepted: true },
                { tag: "negative button rejects", close: d => mouseClick(button(d, "dialogNegativeButton")),
                  accepted: false },
                { tag: "Escape rejects", close: d => keyClick(Qt.Key_Escape), accepted: false },
                { tag: "accept()", close: d => d.accept(), accepted: true },
                { tag: "reject()", close: d => d.reject(), accepted: false }
            ]
        }

        function test_buttonsReachTheContent(data) {
            const dialog = openDialog(dialogComponent, { unloadOnClose: false })
            compare(button(dialog, "dialogPositiveButton").text, "Ок")
            compare(button(dialog, "dialogNegativeButton").text, "Отмена")
            const content = dialog.item
            data.close(dialog)
            tryCompare(dialog, "visible", false, 10000)
            compare(content.log, data.accepted ? ["aboutToShow", "accept"] : ["aboutToShow"])
        }

        function test_contentWithoutAcceptOnlyCloses() {
            const dialog = openDialog(plainDialogComponent)
            const spy = createTemporaryObject(spyComponent, testCase, { target: dialog, signalName: "accepted" })
            mouseClick(button(dialog, "dialogPositiveButton"))
            compare(spy.count, 1)
            tryCompare(dialog, "visible", false, 10000)
        }

        function test_replacedCallbacks() {
            const calls = []
            const dialog = createTemporaryObject(dialogComponent, root, {
                acceptCallback: () => calls.push("accepted"),
                aboutToShowCallback: () => calls.push("showing " + (dialog.item !== null))
            })
            dialog.open()
            tryCompare(dialog, "opened", true, 10000)
            dialog.accept()
            tryCompare(dialog, "visible", false, 10000)
            compare(calls, ["showing true", "accepted"])
        }

        // Cleared callbacks are skipped: the dialog still opens and closes, with no error.
        function test_clearedCallbacks() {
            const dialog = createTemporaryObject(dialogComponent, root, {
                acceptCallback: null, aboutToShowCallback: undefined
            })
            failOnWarning(/.*/)
            dialog.open()
            tryCompare(dialog, "opened", true, 10000)
            dialog.accept()
            tryCompare(dialog, "visible", false, 10000)
        }

        // The content's aboutToShow() runs once the content exists and before the dialog
        // has opened.
        function test_aboutToShowRunsBeforeShowing() {
            const dialog = createTemporaryObject(dialogComponent, root)
            compare(dialog.item, null)
            dialog.open()
            verify(dialog.item !== null)
            compare(dialog.item.log, ["aboutToShow"])
            verify(!dialog.item.shownWhenAsked)
            tryCompare(dialog, "opened", true, 10000)
        }

        // unloadOnClose decides at each closing whether the content (and what was typed
        // into it) survives until the next opening.
        function test_contentLifetime_data() {
            return [
                { tag: "unloaded on close", unload: true },
                { tag: "kept on close", unload: false },
                { tag: "kept: changed while open", unload: true, changeWhileOpen: false },
                { tag: "unloaded: changed while open", unload: false, changeWhileOpen: true }
            ]
        }

        function test_contentLifetime(data) {
            const dialog = openDialog(dialogComponent, { unloadOnClose: data.unload })
            const first = dialog.item
            first.note = "изменено"
            if (data.changeWhileOpen !== undefined)
                dialog.unloadOnClose = data.changeWhileOpen
            const unload = dialog.unloadOnClose
            const closed = createTemporaryObject(spyComponent, testCase, { target: dialog, signalName: "closed" })
            dialog.reject()
            closed.wait(10000)
            compare(dialog.item === null, unload)
            compare(dialog.loader.active, !unload)

            dialog.open()
            verify(dialog.item !== null)
            compare(dialog.item.note, unload ? "" : "изменено")
            compare(dialog.item === first, !unload)
            tryCompare(dialog, "opened", true, 10000)
            dialog.close()
            tryCompare(dialog, "visible", false, 10000)
        }

        function test_shortContent() {
            const dialog = openDialog(dialogComponent)
            compare(dialog.width, dialog.implicitWidth)
            compare(dialog.height, dialog.implicitHeight)
            compare(dialog.x, Math.floor((root.width - dialog.width) / 2))
            compare(dialog.y, Math.floor((root.height - dialog.height) / 2))
            compare(dialog.flickable.height, 100)
            verify(!dialog.flickable.interactive)
            compare(dialog.flickableScrollbar.policy, QC2.ScrollBar.AlwaysOff)
            verify(!findChild(dialog.contentItem, "dialogTopDivider").visible)
            verify(!findChild(dialog.contentItem, "dialogBottomDivider").visible)
            compare(dialog.bottomPadding, 0)
        }

        function test_tallContentScrolls() {
            const dialog = openDialog(tallDialogComponent)
            compare(dialog.height, 452)
            compare(dialog.y, 24)
            compare(dialog.maxContentHeight, 500 - 48 - dialog.header.height - dialog.footer.height)
            const flickable = dialog.flickable
            verify(flickable.interactive)
            compare(flickable.contentHeight, 1500)
            compare(dialog.flickableScrollbar.policy, QC2.ScrollBar.AlwaysOn)
            verify(dialog.flickableScrollbar.visible)
            compare(dialog.flickableScrollbar.height, flickable.height)
            const top = findChild(dialog.contentItem, "dialogTopDivider")
            const bottom = findChild(dialog.contentItem, "dialogBottomDivider")
            verify(!top.visible)
            verify(bottom.visible)

            // The wheel scrolls the content.
            mouseWheel(dialog.contentItem, 100, 100, 0, -120)
            tryVerify(() => flickable.contentY > 0, 10000)
            flickable.cancelFlick()

            flickable.contentY = (1500 - flickable.height) / 2
            verify(top.visible)
            verify(bottom.visible)
            flickable.contentY = 1500 - flickable.height
            verify(top.visible)
            verify(!bottom.visible)
        }

        function test_hiddenNegativeButtonLeavesOne() {
            const dialog = openDialog(dialogComponent)
            const positive = button(dialog, "dialogPositiveButton")
            dialog.negativeButton.visible = false
            dialog.positiveButton.text = "Закрыть"
            compare(positive.text, "Закрыть")
            const box = dialog.footer
            const shown = Array.from(box.contentChildren).filter(item => item.visible)
            compare(shown.length, 1)
            compare(dialog.negativeButton.width, 0)
            // The one button keeps its place at the box's right edge.
            const rightEdge = () => positive.mapToItem(box, positive.width, 0).x
            tryVerify(() => Math.abs(rightEdge() - (box.width - box.rightPadding)) <= 1, 10000,
                      "right edge " + rightEdge())
            mouseClick(positive)
            tryCompare(dialog, "visible", false, 10000)
        }

        function test_focusOnOpen_data() {
            return [
                { tag: "focused", focusOnOpen: true },
                { tag: "left alone", focusOnOpen: false }
            ]
        }

        function test_focusOnOpen(data) {
            root.forceActiveFocus()
            const dialog = openDialog(focusDialogComponent, { focusOnOpen: data.focusOnOpen })
            compare(dialog.item.activeFocus, data.focusOnOpen)
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
