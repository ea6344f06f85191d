import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import EnhancedMaterial 1.0 as EM

// The snackbar's queue and its timer, the action button, the popup's geometry and colours.
// The messages' times are held: the tests end them with timeUp(), never by waiting.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: snackbarComponent
        EM.Snackbar {}
    }
    Transition {
        id: slowExit
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 1500 }
    }

    TestCase {
        id: testCase
        name: "Snackbar"
        when: windowShown

        property var snackbar: null
        property var popup: null
        property var queue: null
        property var timer: null

        function init() {
            failOnWarning(/.*/)
            snackbar = createTemporaryObject(snackbarComponent, root)
            popup = findChild(snackbar, "snackbarPopup")
            queue = findChild(snackbar, "snackbarQueue")
            timer = findChild(snackbar, "snackbarQueueTimer")
            verify(popup && queue && timer)
            snackbar.paced = false
        }

        function part(name) {
            return findChild(popup.contentItem, name)
        }

        function test_timerInterval_data() {
            return [
                { tag: "one: its own timeout", count: 1, interval: 50000 },
                { tag: "three: the head's timeout", count: 3, interval: 50000 },
                { tag: "four: 1000 / 4", count: 4, interval: 250 },
                { tag: "five: 1000 / 5", count: 5, interval: 200 },
                { tag: "eight: 1000 / 8", count: 8, interval: 125 }
            ]
        }

        // The clock's own pace: the interval of the running timer.
        function test_timerInterval(data) {
            snackbar.paced = true
            verify(!timer.running)
            for (let i = 0; i < data.count; ++i)
                snackbar.open("Сообщение " + i, 50000 + 1000 * i)
            compare(queue.count, data.count)
            verify(timer.running)
            compare(timer.repeat, true)
            compare(timer.interval, data.interval)
            compare(snackbar.queueTop.text, "Сообщение 0")
        }

        function test_defaults() {
            compare(snackbar.queueTop.timeout, 4000)
            compare(snackbar.queueTop.yOffset, 16)
            compare(snackbar.queueTop.text, "")
            snackbar.open("Журнал экспортирован")
            compare(timer.interval, 4000)
            compare(snackbar.queueTop.buttonText, "")
            tryCompare(popup, "opened", true, 10000)
            verify(!part("snackbarButton").visible)
            // Held, the message stays until its time is ended.
            snackbar.timeUp()
            tryCompare(queue, "count", 0, 10000)
            tryCompare(popup, "visible", false, 10000)
        }

        // Five messages leave one by one, each shown once and in order; the timer would tick
        // at 1000 / count while four or more wait and at the head's own timeout after that.
        function test_messagesLeaveInOrder() {
            const timeouts = [60000, 60000, 1100, 1200, 1300]
            const shown = []
            popup.aboutToShow.connect(() => shown.push(snackbar.queueTop.text))
            for (let i = 0; i < timeouts.length; ++i)
                snackbar.open("Сообщение " + i, timeouts[i])
            const intervals = []
            for (let i = 0; i < timeouts.length; ++i) {
                tryVerify(() => shown.length === i + 1 && popup.opened, 10000, "message " + i + " shows")
                compare(queue.count, timeouts.length - i)
                intervals.push(timer.interval)
                snackbar.timeUp()
            }
            tryCompare(queue, "count", 0, 10000)
            tryCompare(popup, "visible", false, 10000)
            compare(shown, ["Сообщение 0", "Сообщение 1", "Сообщение 2", "Сообщение 3", "Сообщение 4"])
            compare(intervals, [200, 250, 1100, 1200, 1300])
        }

        // The switch-over does not wait for a close that is slower than its pause: the head
        // goes, the next message shows, and the late close takes nothing more.
        function test_switchOverOutrunsASlowClose() {
            popup.exit = slowExit
            const shown = []
            popup.aboutToShow.connect(() => shown.push(snackbar.queueTop.text))
            snackbar.open("Первое", 1000)
            snackbar.open("Второе", 60000)
            tryCompare(popup, "opened", true, 10000)
            snackbar.timeUp()
            tryVerify(() => snackbar.queueTop.text === "Второе", 10000)
            compare(queue.count, 1)
            tryVerify(() => shown.length === 2, 10000)
            // Well past the slow exit: the second message is still there.
            wait(2500)
            compare(queue.count, 1)
            verify(popup.visible)
            compare(shown, ["Первое", "Второе"])
        }

        // A message opened after the last one has closed but before the switch-over's pause
        // ends (a slow machine, or a long handler such as the removal of a profile, makes that
        // gap) is shown and stays: the pause takes only a head that is still leaving.
        function test_messageOpenedBeforeThePauseEndsStays() {
            const pause = findChild(snackbar, "snackbarPause")
            verify(pause)
            snackbar.open("Первое", 60000)
            tryCompare(popup, "opened", true, 10000)
            snackbar.timeUp()
            tryCompare(popup, "visible", false, 10000)
            compare(queue.count, 0)
            // The pause is held and ends once the next message shows (it may have ended already).
            pause.stop()
            snackbar.open("Второе", 60000)
            tryCompare(popup, "opened", true, 10000)
            pause.triggered()
            compare(queue.count, 1)
            compare(snackbar.queueTop.text, "Второе")
            verify(popup.visible)
        }

        function test_buttonCallsBackOnce_data() {
            return [
                { tag: "function", callback: true, calls: 1 },
                { tag: "not a function", callback: false, calls: 0 }
            ]
        }

        function test_buttonCallsBackOnce(data) {
            let calls = 0
            snackbar.open("Профиль удалён", 60000, "Отменить", data.callback ? () => { ++calls } : "не функция")
            snackbar.open("Следующее", 60000)
            tryCompare(popup, "opened", true, 10000)
            const button = part("snackbarButton")
            verify(button.visible)
            compare(button.text, "Отменить")
            mouseClick(button)
            mouseClick(button)
            compare(calls, data.calls)
            tryCompare(popup, "visible", false, 10000)
            compare(queue.count, 1)
            compare(calls, data.calls)
            // The next message waits for the timer's tick.
            compare(snackbar.queueTop.text, "Следующее")
            verify(!popup.visible)
        }

        function test_geometry_data() {
            return [
                { tag: "one line", text: "Журнал экспортирован", button: "", lines: 1 },
                { tag: "two lines", text: "Очень длинное сообщение ".repeat(12), button: "", lines: 2 },
                { tag: "short action", text: "Шкаф управления 'Подстанция 12' удалён", button: "Ок", lines: 1 },
                { tag: "long action", text: "Шкаф удалён", button: "Восстановить удалённый шкаф управления", lines: 1,
                  long: true }
            ]
        }

        function test_geometry(data) {
            snackbar.open(data.text, 60000, data.button, () => {}, 24)
            tryCompare(popup, "opened", true, 10000)
            const label = part("snackbarLabel")
            const button = part("snackbarButton")
            const overlay = root.Overlay.overlay

            compare(popup.longAction, data.long === true)
            if (data.long) {
                compare(popup.height, 48 + button.implicitHeight)
                // The action stands under the text, at the right.
                compare(button.y + button.height, popup.contentItem.height)
                compare(button.x + button.width, popup.contentItem.width)
                verify(label.y + label.height <= button.y)
            } else {
                compare(popup.height, data.lines === 2 ? 68 : 48)
            }
            verify(label.lineCount <= 2)
            if (data.lines === 2)
                verify(label.truncated)

            const buttonPart = button.visible ? button.width + 8 : 8
            compare(popup.width, Math.min(label.implicitWidth + buttonPart, root.width - 64) + 16 + 8)
            compare(popup.x, Math.floor((overlay.width - popup.width) / 2))
            compare(popup.y, overlay.height - popup.height - 24)
        }

        function test_background_data() {
            return [
                { tag: "light window", theme: Material.Light, color: Qt.color("#1c1b1f") },
                { tag: "dark window", theme: Material.Dark, color: Qt.tint("#1c1b1f", Qt.rgba(1, 1, 1, 0.16)) }
            ]
        }

        function test_background(data) {
            snackbar.Material.theme = data.theme
            snackbar.open("Профиль 'Основной' экспортирован")
            tryCompare(popup, "opened", true, 10000)
            compare(popup.background.color, data.color)
            compare(popup.Material.theme, Material.Dark)
            compare(popup.background.radius, 8)
            verify(!popup.modal)
            compare(popup.closePolicy, Popup.NoAutoClose)
        }
    }
}
