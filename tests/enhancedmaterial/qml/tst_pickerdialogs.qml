import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// The calendar and clock dialogs behind the date and time fields' buttons: one dialog through
// GlobalDialogs, "Ок" setting the field, "Отмена" changing nothing, and the time dialog's
// modes.
Item {
    id: root
    width: 800
    height: 700

    Component {
        id: dateComponent
        EM.DatePicker { x: 20; y: 20; width: 300; selectedDate: new Date(2023, 5, 15, 13, 45, 30, 250) }
    }
    Component {
        id: timeComponent
        EM.TimePicker { x: 20; y: 20; width: 300; selectedTime: new Date(2024, 5, 10, 8, 9, 10, 500) }
    }

    TestCase {
        id: testCase
        name: "PickerDialogs"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        readonly property var loader: EM.GlobalDialogs.dialogLoader

        function cleanup() {
            if (loader.item)
                loader.item.close()
            tryCompare(loader, "item", null, 10000)
        }

        function openedDialog() {
            tryVerify(() => loader.item !== null && loader.item.opened, 10000)
            return loader.item
        }

        function button(dialog, name) {
            return findChild(dialog.footer, name)
        }

        function clickDay(dialog, day) {
            const calendar = dialog.item
            waitForItemPolished(calendar.monthGrid)
            mouseClick(findChild(calendar.monthGrid, "day" + day))
        }

        // The dial point of a value: hours 1-12 on the outer ring, minutes and seconds by
        // sixths of a degree.
        function clickDial(clock, angle, inner) {
            const dial = clock.dial
            const distance = inner ? dial.innerRadius : dial.outerRadius
            const radians = angle * Math.PI / 180
            mouseClick(dial, dial.width / 2 + distance * Math.sin(radians), dial.height / 2 - distance * Math.cos(radians))
        }

        function test_dateDialog_data() {
            return [
                { tag: "Ок sets the field", button: "dialogPositiveButton",
                  value: new Date(2023, 5, 20, 13, 45, 30, 250), text: "2023-06-20" },
                { tag: "Отмена changes nothing", button: "dialogNegativeButton",
                  value: new Date(2023, 5, 15, 13, 45, 30, 250), text: "2023-06-15" }
            ]
        }

        function test_dateDialog(data) {
            const field = createTemporaryObject(dateComponent, root)
            let changes = 0
            field.selectedDateChanged.connect(() => ++changes)
            mouseClick(field.dialogButton)
            const dialog = openedDialog()
            compare(loader.source.toString().endsWith("DatePickerCalendarDialog.qml"), true)
            compare(dialog.selectedDate, field.selectedDate)
            compare(dialog.item.selectedDate, field.selectedDate)
            compare(dialog.item.orientation, Qt.Vertical)
            verify(!dialog.item.weekNumbersVisible)

            clickDay(dialog, 20)
            mouseClick(button(dialog, data.button))
            tryCompare(loader, "item", null, 10000)
            compare(field.selectedDate, data.value)
            compare(field.text, data.text)
            compare(changes, data.button === "dialogPositiveButton" ? 1 : 0)
        }

        function test_halfTypedDateIsTakenOver() {
            const field = createTemporaryObject(dateComponent, root)
            field.textInput.forceActiveFocus()
            field.textInput.selectAll()
            for (const character of "2024-2-5")
                keyClick(character)
            mouseClick(field.dialogButton)
            compare(field.text, "2024-02-05")
            const dialog = openedDialog()
            compare(dialog.selectedDate, new Date(2024, 1, 5, 13, 45, 30, 250))
            compare(findChild(dialog.item, "datePickerMonthTitle").text, "Февраль 2024")
        }

        function test_dateDialogLocale_data() {
            return [
                { tag: "the field's locale", locale: "en_US", title: "June 2023" },
                { tag: "default: the program's", locale: "", title: "Июнь 2023" }
            ]
        }

        function test_dateDialogLocale(data) {
            const field = createTemporaryObject(dateComponent, root)
            if (data.locale !== "")
                field.locale = Qt.locale(data.locale)
            mouseClick(field.dialogButton)
            const dialog = openedDialog()
            compare(findChild(dialog.item, "datePickerMonthTitle").text, data.title)
        }

        function test_dialogLook_data() {
            return [
                { tag: "calendar", open: () => EM.GlobalDialogs.getDateDialog(root, new Date(), () => {}) },
                { tag: "clock", open: () => EM.GlobalDialogs.getTimeDialog(root, new Date(), () => {}) }
            ]
        }

        function test_dialogLook(data) {
            data.open()
            const dialog = openedDialog()
            compare(dialog.header, null)
            verify(dialog.footer.visible)
            compare(dialog.leftPadding, 0)
            compare(dialog.rightPadding, 0)
            compare(dialog.topPadding, 0)
            compare(dialog.bottomPadding, 0)
            compare(dialog.background.color, dialog.Material.primaryColor)
            compare(button(dialog, "dialogPositiveButton").text, "Ок")
            compare(button(dialog, "dialogNegativeButton").text, "Отмена")
        }

        function test_timeDialog_data() {
            return [
                { tag: "Ок sets the time, the date stays", button: "dialogPositiveButton", changed: true },
                { tag: "Отмена changes nothing", button: "dialogNegativeButton", changed: false }
            ]
        }

        function test_timeDialog(data) {
            const field = createTemporaryObject(timeComponent, root)
            let changes = 0
            field.selectedTimeChanged.connect(() => ++changes)
            mouseClick(field.dialogButton)
            const dialog = openedDialog()
            compare(dialog.selectableModes, [FLC.TimePicker.Hour, FLC.TimePicker.Minute, FLC.TimePicker.Second])
            const clock = dialog.item
            compare(clock.orientation, Qt.Vertical)
            clickDial(clock, 90, false)       // hour 3, then the minutes
            compare(clock.currentMode, FLC.TimePicker.Minute)
            clickDial(clock, 180, false)      // minute 30
            mouseClick(button(dialog, data.button))
            tryCompare(loader, "item", null, 10000)
            if (data.changed) {
                compare(field.selectedTime, new Date(2024, 5, 10, 3, 30, 10, 500))
                compare(field.text, "03:30:10")
                compare(changes, 1)
            } else {
                compare(field.selectedTime, new Date(2024, 5, 10, 8, 9, 10, 500))
                compare(field.text, "08:09:10")
                compare(changes, 0)
            }
        }

        function test_singleModes_data() {
            return [
                { tag: "getHour", open: "getHourDialog", mode: FLC.TimePicker.Hour, angle: 0, inner: true,
                  expected: new Date(2021, 2, 3, 0, 20, 40) },
                { tag: "getMinute", call: "getMinute", mode: FLC.TimePicker.Minute, angle: 270,
                  expected: new Date(2021, 2, 3, 17, 45, 40) },
                { tag: "getSecond", call: "getSecond", mode: FLC.TimePicker.Second, angle: 6,
                  expected: new Date(2021, 2, 3, 17, 20, 1) }
            ]
        }

        // One part alone: the other parts of the value keep theirs, whatever is tapped.
        function test_singleModes(data) {
            const start = new Date(2021, 2, 3, 17, 20, 40)
            const picked = []
            if (data.open) {
                EM.GlobalDialogs[data.open](root, start, t => picked.push(t))
            } else {
                EM.GlobalDialogs.getTimeDialog(root, start, t => picked.push(t))
                loader.item[data.call](start, t => picked.push(t))
            }
            const dialog = openedDialog()
            compare(dialog.selectableModes, [data.mode])
            const clock = dialog.item
            compare(clock.currentMode, data.mode)
            for (const name of ["hourLabel", "minuteLabel", "secondLabel"])
                mouseClick(findChild(clock, name))
            compare(clock.currentMode, data.mode)
            clickDial(clock, data.angle, data.inner === true)
            compare(clock.currentMode, data.mode)
            mouseClick(button(dialog, "dialogPositiveButton"))
            tryCompare(loader, "item", null, 10000)
            compare(picked.length, 1)
            compare(picked[0], data.expected)
        }

        function test_readOnlyFieldsOpenNothing() {
            const field = createTemporaryObject(timeComponent, root, { readOnly: true })
            mouseClick(field.dialogButton)
            compare(loader.item, null)
        }
    }
}
