import QtQuick
import QtTest
import Fluid.Controls 1.1 as FLC

// The calendar and clock pickers: picking keeps the other half of the value, the month and
// year navigation, hidden week numbers, and the clock's modes and rings.
Item {
    id: root
    width: 800
    height: 700

    Component {
        id: dateComponent
        FLC.DatePicker { orientation: Qt.Vertical }
    }
    Component {
        id: timeComponent
        FLC.TimePicker { orientation: Qt.Vertical }
    }

    TestCase {
        id: testCase
        name: "Pickers"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function createDatePicker(date, properties) {
            const picker = createTemporaryObject(dateComponent, root,
                                                 Object.assign({ selectedDate: date }, properties || {}))
            waitForItemPolished(picker.monthGrid)
            return picker
        }

        function dayCell(picker, day) {
            return findChild(picker.monthGrid, "day" + day)
        }

        function test_clickOnADayKeepsTheTimeOfDay() {
            const picker = createDatePicker(new Date(2024, 1, 10, 13, 45, 30, 250))
            compare(picker.monthGrid.month, 1)
            compare(picker.monthGrid.year, 2024)
            compare(findChild(picker, "datePickerMonthTitle").text, "Февраль 2024")

            mouseClick(dayCell(picker, 29))
            compare(picker.selectedDate, new Date(2024, 1, 29, 13, 45, 30, 250))
        }

        function test_monthNavigation_data() {
            return [
                { tag: "next over the year's end", date: new Date(2023, 11, 31), button: "nextMonthButton",
                  month: 0, year: 2024, title: "Январь 2024" },
                { tag: "previous over the year's start", date: new Date(2024, 0, 15), button: "previousMonthButton",
                  month: 11, year: 2023, title: "Декабрь 2023" }
            ]
        }

        function test_monthNavigation(data) {
            const picker = createDatePicker(data.date)
            mouseClick(findChild(picker, data.button))
            compare(picker.monthGrid.month, data.month)
            compare(picker.monthGrid.year, data.year)
            compare(findChild(picker, "datePickerMonthTitle").text, data.title)
            // Paging shows another month without picking in it.
            compare(picker.selectedDate, data.date)

            waitForItemPolished(picker.monthGrid)
            mouseClick(dayCell(picker, 3))
            compare(picker.selectedDate, new Date(data.year, data.month, 3))
        }

        function test_boundsDisableNavigationAndDays() {
            const picker = createDatePicker(new Date(2018, 1, 10),
                                            { from: new Date(2018, 1, 5), to: new Date(2018, 1, 20) })
            verify(!findChild(picker, "previousMonthButton").enabled)
            verify(!findChild(picker, "nextMonthButton").enabled)
            mouseClick(dayCell(picker, 4))
            compare(picker.selectedDate.getDate(), 10)
            mouseClick(dayCell(picker, 20))
            compare(picker.selectedDate.getDate(), 20)
        }

        function test_yearList_data() {
            return [
                { tag: "ordinary day", date: new Date(2024, 4, 17, 8, 0), year: 2019, expected: new Date(2019, 4, 17, 8, 0) },
                { tag: "29 February into a common year", date: new Date(2024, 1, 29), year: 2023,
                  expected: new Date(2023, 1, 28) }
            ]
        }

        function test_yearList(data) {
            const picker = createDatePicker(data.date)
            mouseClick(findChild(picker, "datePickerYear"))
            compare(picker.mode, "year")
            verify(picker.yearList.visible)
            verify(!findChild(picker, "datePickerMonthPage").visible)

            picker.yearList.positionViewAtIndex(data.year - picker.from.getFullYear(), 1 /* ListView.Center */)
            const entry = findChild(picker.yearList, "year" + data.year)
            verify(entry !== null)
            mouseClick(entry)
            compare(picker.selectedDate, data.expected)
            compare(picker.mode, "day")
            compare(picker.monthGrid.year, data.year)
        }

        function test_weekNumbersHideable() {
            const picker = createDatePicker(new Date(2024, 0, 10))
            const column = findChild(picker, "weekNumberColumn")
            verify(column.visible)
            const wide = picker.implicitWidth
            picker.weekNumbersVisible = false
            verify(!column.visible)
            tryCompare(picker, "implicitWidth", wide - 40, 10000)
        }

        function test_localeNamesTheDays() {
            const picker = createDatePicker(new Date(2024, 0, 10), { locale: Qt.locale("en_US") })
            compare(findChild(picker, "datePickerMonthTitle").text, "January 2024")
            picker.locale = Qt.locale("ru_RU")
            compare(findChild(picker, "datePickerMonthTitle").text, "Январь 2024")
            compare(findChild(picker, "datePickerDate").text, "Ср, 10 янв.")
        }

        // The point of the dial at an angle (degrees clockwise from 12 o'clock) and a distance
        // from its centre.
        function dialPoint(dial, angle, distance) {
            const radians = angle * Math.PI / 180
            return { x: dial.width / 2 + distance * Math.sin(radians), y: dial.height / 2 - distance * Math.cos(radians) }
        }

        function test_dialPicksOnItsRings_data() {
            return [
                { tag: "hour 3 outside", mode: FLC.TimePicker.Hour, angle: 90, ring: "outer", hours: 3, minutes: 20, seconds: 10 },
                { tag: "hour 12 outside", mode: FLC.TimePicker.Hour, angle: 0, ring: "outer", hours: 12, minutes: 20, seconds: 10 },
                { tag: "hour 0 inside", mode: FLC.TimePicker.Hour, angle: 0, ring: "inner", hours: 0, minutes: 20, seconds: 10 },
                { tag: "hour 21 inside", mode: FLC.TimePicker.Hour, angle: 270, ring: "inner", hours: 21, minutes: 20, seconds: 10 },
                { tag: "minute 45", mode: FLC.TimePicker.Minute, angle: 270, ring: "outer", hours: 9, minutes: 45, seconds: 10 },
                { tag: "minute 59", mode: FLC.TimePicker.Minute, angle: 354, ring: "inner", hours: 9, minutes: 59, seconds: 10 },
                { tag: "second 7", mode: FLC.TimePicker.Second, angle: 42, ring: "outer", hours: 9, minutes: 20, seconds: 7 }
            ]
        }

        function test_dialPicksOnItsRings(data) {
            const start = new Date(2024, 5, 30, 9, 20, 10, 500)
            const picker = createTemporaryObject(timeComponent, root, { selectedTime: start })
            picker.currentMode = data.mode
            const dial = picker.dial
            const point = dialPoint(dial, data.angle, data.ring === "inner" ? dial.innerRadius : dial.outerRadius)
            mouseClick(dial, point.x, point.y)
            compare(picker.selectedTime, new Date(2024, 5, 30, data.hours, data.minutes, data.seconds, 500))
        }

        function test_modes_data() {
            return [
                { tag: "all three", modes: [FLC.TimePicker.Hour, FLC.TimePicker.Minute, FLC.TimePicker.Second],
                  first: FLC.TimePicker.Hour, after: [FLC.TimePicker.Minute, FLC.TimePicker.Second, FLC.TimePicker.Second] },
                { tag: "hour only", modes: [FLC.TimePicker.Hour], first: FLC.TimePicker.Hour,
                  after: [FLC.TimePicker.Hour, FLC.TimePicker.Hour] },
                { tag: "minute only", modes: [FLC.TimePicker.Minute], first: FLC.TimePicker.Minute,
                  after: [FLC.TimePicker.Minute] },
                { tag: "hour and second", modes: [FLC.TimePicker.Hour, FLC.TimePicker.Second],
                  first: FLC.TimePicker.Hour, after: [FLC.TimePicker.Second, FLC.TimePicker.Second] }
            ]
        }

        function test_modes(data) {
            const start = new Date(2024, 5, 30, 9, 20, 10)
            const picker = createTemporaryObject(timeComponent, root, { selectedTime: start, selectableModes: data.modes })
            compare(picker.currentMode, data.first)

            // A part that cannot be picked does not take the dial.
            const names = ["hourLabel", "minuteLabel", "secondLabel"]
            for (let mode = 0; mode < 3; ++mode) {
                if (data.modes.indexOf(mode) < 0) {
                    mouseClick(findChild(picker, names[mode]))
                    compare(picker.currentMode, data.first, "tapped " + names[mode])
                }
            }

            // Each pick on the dial moves to the next selectable part.
            for (const expected of data.after) {
                const point = dialPoint(picker.dial, 150, picker.dial.outerRadius)
                mouseClick(picker.dial, point.x, point.y)
                compare(picker.currentMode, expected)
            }
            // Parts that cannot be picked keep their values.
            if (data.modes.indexOf(FLC.TimePicker.Minute) < 0)
                compare(picker.selectedTime.getMinutes(), 20)
            if (data.modes.indexOf(FLC.TimePicker.Second) < 0)
                compare(picker.selectedTime.getSeconds(), 10)
            compare(picker.selectedTime.getDate(), 30)
        }

        function test_headerTapShowsThatPart() {
            const picker = createTemporaryObject(timeComponent, root, { selectedTime: new Date(2024, 0, 1, 7, 5, 9) })
            compare(findChild(picker, "hourLabel").text, "07")
            compare(findChild(picker, "minuteLabel").text, "05")
            compare(findChild(picker, "secondLabel").text, "09")
            mouseClick(findChild(picker, "secondLabel"))
            compare(picker.currentMode, FLC.TimePicker.Second)
            mouseClick(findChild(picker, "hourLabel"))
            compare(picker.currentMode, FLC.TimePicker.Hour)
        }

        function test_dragFollowsThePointer() {
            const picker = createTemporaryObject(timeComponent, root, { selectedTime: new Date(2024, 0, 1, 0, 0, 0) })
            picker.currentMode = FLC.TimePicker.Minute
            const dial = picker.dial
            const from = dialPoint(dial, 0, dial.outerRadius)
            const to = dialPoint(dial, 90, dial.outerRadius)
            mousePress(dial, from.x, from.y)
            mouseMove(dial, to.x, to.y)
            compare(picker.selectedTime.getMinutes(), 15)
            mouseRelease(dial, to.x, to.y)
            compare(picker.currentMode, FLC.TimePicker.Second)
        }
    }
}
