import QtQuick
import QtQuick.Controls
import QtTest
import EnhancedMaterial 1.0 as EM

// The date and time fields read typed text into their value, put in the separators, carry
// over past the ends of months, hours and minutes, and rewrite the text when editing ends.
// Expected values come from python3's datetime (day and month arithmetic with the same
// carry-over rules).
Item {
    id: root
    width: 600
    height: 400

    Component {
        id: dateComponent
        EM.DatePicker { width: 300; label: "Дата"; selectedDate: new Date(2023, 5, 15, 13, 45, 30, 250) }
    }
    Component {
        id: timeComponent
        EM.TimePicker { width: 300; label: "Время"; selectedTime: new Date(2024, 5, 10, 8, 9, 10, 500) }
    }

    TestCase {
        id: testCase
        name: "DateTimeFields"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        // Puts `text` into the field: "typed" key by key, "set" in one go, with the focus.
        function enter(field, text, how) {
            field.textInput.forceActiveFocus()
            if (how === "typed") {
                field.textInput.selectAll()
                keyClick(Qt.Key_Backspace)
                for (const character of text)
                    keyClick(character)
            } else {
                field.text = text
            }
        }

        function test_date_data() {
            // value: the date after the text (time of day 13:45:30.250 kept); shown: the text
            // right after it was entered; finished: the text once editing ends.
            return [
                { tag: "year alone", how: "set", text: "2024", value: new Date(2024, 0, 1, 13, 45, 30, 250), finished: "2024-01-01" },
                { tag: "year and month", how: "set", text: "2024-07", value: new Date(2024, 6, 1, 13, 45, 30, 250), finished: "2024-07-01" },
                { tag: "empty", how: "set", text: "", value: new Date(2000, 0, 1, 13, 45, 30, 250), finished: "2000-01-01" },
                { tag: "month zero: unchanged", how: "set", text: "2024-00-10", value: new Date(2023, 5, 15, 13, 45, 30, 250), finished: "2023-06-15" },
                { tag: "day zero: the 1st", how: "set", text: "2024-05-00", value: new Date(2024, 4, 1, 13, 45, 30, 250), finished: "2024-05-01" },
                { tag: "month 13", how: "set", text: "2024-13-05", value: new Date(2025, 0, 5, 13, 45, 30, 250), finished: "2025-01-05" },
                { tag: "30 February, leap year", how: "set", text: "2024-02-30", value: new Date(2024, 2, 1, 13, 45, 30, 250), finished: "2024-03-01" },
                { tag: "29 February, common year", how: "set", text: "2023-02-29", value: new Date(2023, 2, 1, 13, 45, 30, 250), finished: "2023-03-01" },
                { tag: "31 April", how: "set", text: "2024-04-31", value: new Date(2024, 4, 1, 13, 45, 30, 250), finished: "2024-05-01" },
                { tag: "32 December", how: "set", text: "2024-12-32", value: new Date(2025, 0, 1, 13, 45, 30, 250), finished: "2025-01-01" },
                { tag: "month and day 99", how: "set", text: "2024-99-99", value: new Date(2032, 5, 7, 13, 45, 30, 250), finished: "2032-06-07" },
                { tag: "two digits: a month", how: "set", text: "12", value: new Date(2000, 11, 1, 13, 45, 30, 250), finished: "2000-12-01" },
                { tag: "one digit: a month", how: "set", text: "7", value: new Date(2000, 6, 1, 13, 45, 30, 250), finished: "2000-07-01" },
                { tag: "eight digits typed", how: "typed", text: "20240229", shown: "2024-02-29", value: new Date(2024, 1, 29, 13, 45, 30, 250), finished: "2024-02-29" },
                { tag: "seven digits typed", how: "typed", text: "2024131", shown: "2024-13-1", value: new Date(2025, 0, 1, 13, 45, 30, 250), finished: "2025-01-01" },
                { tag: "typed with dashes", how: "typed", text: "2024-4-31", shown: "2024-4-31", value: new Date(2024, 4, 1, 13, 45, 30, 250), finished: "2024-05-01" },
                { tag: "a year and one digit typed", how: "typed", text: "20247", shown: "2024-7", value: new Date(2024, 6, 1, 13, 45, 30, 250), finished: "2024-07-01" }
            ]
        }

        function test_date(data) {
            const field = createTemporaryObject(dateComponent, root)
            compare(field.text, "2023-06-15")
            enter(field, data.text, data.how)
            compare(field.text, data.shown !== undefined ? data.shown : data.text)
            compare(field.selectedDate, data.value)
            keyClick(Qt.Key_Return)
            compare(field.text, data.finished)
            compare(field.selectedDate, data.value)
        }

        function test_dateValidatorRefuses_data() {
            return [
                { tag: "letters", keys: "20a24", text: "2024" },
                { tag: "a fifth group", keys: "2024-01-02-3", text: "2024-01-02" },
                { tag: "three-digit month", keys: "2024-123", text: "2024-12-3" }
            ]
        }

        function test_dateValidatorRefuses(data) {
            const field = createTemporaryObject(dateComponent, root)
            enter(field, data.keys, "typed")
            compare(field.text, data.text)
        }

        function test_time_data() {
            // The date 10 June 2024 and the milliseconds (500) never change.
            return [
                { tag: "hour alone", how: "set", text: "7", hms: [7, 0, 0], finished: "07:00:00" },
                { tag: "minutes past 59", how: "set", text: "23:75", hms: [0, 15, 0], finished: "00:15:00" },
                { tag: "seconds past 59", how: "set", text: "12:30:75", hms: [12, 31, 15], finished: "12:31:15" },
                { tag: "hour 25", how: "set", text: "25", hms: [1, 0, 0], finished: "01:00:00" },
                { tag: "empty", how: "set", text: "", hms: [0, 0, 0], finished: "00:00:00" },
                { tag: "one-digit groups", how: "set", text: "9:5:3", hms: [9, 5, 3], finished: "09:05:03" },
                { tag: "a second past the day", how: "set", text: "23:59:60", hms: [0, 0, 0], finished: "00:00:00" },
                { tag: "minutes and seconds 99", how: "set", text: "1:99:99", hms: [2, 40, 39], finished: "02:40:39" },
                { tag: "six digits typed", how: "typed", text: "235959", shown: "23:59:59", hms: [23, 59, 59], finished: "23:59:59" },
                { tag: "three digits typed", how: "typed", text: "075", shown: "07:5", hms: [7, 5, 0], finished: "07:05:00" },
                { tag: "typed with colons", how: "typed", text: "7:30", shown: "7:30", hms: [7, 30, 0], finished: "07:30:00" }
            ]
        }

        function test_time(data) {
            const field = createTemporaryObject(timeComponent, root)
            compare(field.text, "08:09:10")
            enter(field, data.text, data.how)
            compare(field.text, data.shown !== undefined ? data.shown : data.text)
            const expected = new Date(2024, 5, 10, data.hms[0], data.hms[1], data.hms[2], 500)
            compare(field.selectedTime, expected)
            keyClick(Qt.Key_Return)
            compare(field.text, data.finished)
            compare(field.selectedTime, expected)
        }

        function test_outsideValueWhileEditing_data() {
            return [
                { tag: "date", component: dateComponent, property: "selectedDate", typed: "2024-05-06",
                  outside: new Date(2020, 0, 1, 6, 0, 0), shown: "2020-01-01",
                  wins: new Date(2024, 4, 6, 6, 0, 0) },
                { tag: "time", component: timeComponent, property: "selectedTime", typed: "21:15",
                  outside: new Date(2020, 0, 1, 6, 0, 0), shown: "06:00:00",
                  wins: new Date(2020, 0, 1, 21, 15, 0) }
            ]
        }

        function test_outsideValueWhileEditing(data) {
            const field = createTemporaryObject(data.component, root)
            enter(field, data.typed, "typed")
            field[data.property] = data.outside
            compare(field.text, data.typed)
            // Editing ends: the text wins, on the outside value's other half.
            keyClick(Qt.Key_Return)
            compare(field[data.property], data.wins)

            // Without the focus the text follows the value.
            field.focus = false
            field.textInput.focus = false
            root.forceActiveFocus()
            field[data.property] = data.outside
            compare(field.text, data.shown)
        }

        function test_buttonRoom_data() {
            return [
                { tag: "date", component: dateComponent, icon: "action/event", button: "dateDialogButton" },
                { tag: "time", component: timeComponent, icon: "action/alarm", button: "timeDialogButton" }
            ]
        }

        function test_buttonRoom(data) {
            const field = createTemporaryObject(data.component, root)
            const button = findChild(field, data.button)
            compare(field.rightPadding, 52)
            compare(button.icon.name, data.icon)
            const holder = button.parent
            compare(holder.width, 24)
            compare(holder.x + holder.width, field.background.x + field.background.width - 12)
            fuzzyCompare(holder.y + holder.height / 2, field.background.y + field.background.height / 2, 0.5)
            verify(button.enabled)
            field.readOnly = true
            verify(!button.enabled)
        }
    }
}
