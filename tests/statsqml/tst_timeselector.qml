import QtQuick
import QtQuick.Controls
import QtTest
import "../../statistics"

// The interval selector with "now" fixed at 15 May 2024 10:30: the periods its arrows step to
// (across month and year ends, a leap February and days of 23 and 25 hours where the time zone
// has them), the jumps of the "Интервал" field, the picker entry's texts and the day, month and
// year pickers; and a selector on the program's clock, moved past a month's and a year's end.
Item {
    id: root
    width: 1000
    height: 700

    readonly property date today: new Date(2024, 4, 15, 10, 30, 0, 0)

    Component {
        id: selectorComponent
        TimeSelector {
            id: selector
            property var changes: []
            property date fixedNow: root.today
            width: 900
            function now() { return new Date(fixedNow.getTime()) }
            onDateChanged: (first, last) => changes.push([first, last])
        }
    }

    // A selector on the program's clock, as the station page has it.
    Component {
        id: clockSelectorComponent
        TimeSelector {
            property var changes: []
            width: 900
            onDateChanged: (first, last) => changes.push([first, last])
        }
    }

    // Stands in for the window's calendar dialog: keeps the date and callback it is given.
    QtObject {
        id: fakeDateDialog
        property var shownDate: null
        property var callback: null
        function getDate(date, callback) {
            shownDate = date
            this.callback = callback
        }
    }

    function day(year, month, date) {
        return new Date(year, month - 1, date)
    }

    function lastMoment(year, month, date) {
        return new Date(year, month - 1, date, 23, 59, 59, 999)
    }

    TestCase {
        id: testCase
        name: "TimeSelector"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            fakeDateDialog.shownDate = null
            fakeDateDialog.callback = null
        }

        function cleanup() {
            fakes.reset()
        }

        function makeSelector(properties) {
            const selector = createTemporaryObject(selectorComponent, root, properties || {})
            verify(selector)
            return selector
        }

        function comparePeriod(selector, first, last, message) {
            compare(selector.from.getTime(), first.getTime(), (message || "") + " from " + selector.from)
            compare(selector.to.getTime(), last.getTime(), (message || "") + " to " + selector.to)
            const change = selector.changes[selector.changes.length - 1]
            compare(change[0].getTime(), first.getTime(), "announced from")
            compare(change[1].getTime(), last.getTime(), "announced to")
        }

        function test_start() {
            const selector = makeSelector()
            compare(selector.type, "day")
            compare(selector.changes.length, 1)
            comparePeriod(selector, day(2024, 5, 15), lastMoment(2024, 5, 15))
            compare(selector.minimumDate.getTime(), day(2018, 2, 1).getTime())
            compare(selector.maximumDate.getTime(), lastMoment(2024, 5, 31).getTime())
            compare(findChild(selector, "intervalField").selectedText, "День")
        }

        function test_arrows_data() {
            // start: a date of the period shown; steps: +1 forward, -1 back; then the periods.
            return [
                { tag: "month into a leap February", type: "month", start: day(2024, 1, 10), steps: [1],
                  periods: [[day(2024, 2, 1), lastMoment(2024, 2, 29)]] },
                { tag: "month back into a leap February", type: "month", start: day(2024, 3, 31), steps: [-1],
                  periods: [[day(2024, 2, 1), lastMoment(2024, 2, 29)]] },
                { tag: "month back into a common February", type: "month", start: day(2023, 3, 1), steps: [-1],
                  periods: [[day(2023, 2, 1), lastMoment(2023, 2, 28)]] },
                { tag: "month over the year's end", type: "month", start: day(2023, 12, 5), steps: [1, -1, -1],
                  periods: [[day(2024, 1, 1), lastMoment(2024, 1, 31)], [day(2023, 12, 1), lastMoment(2023, 12, 31)],
                            [day(2023, 11, 1), lastMoment(2023, 11, 30)]] },
                { tag: "month past the current one", type: "month", start: day(2024, 5, 1), steps: [1],
                  periods: [[day(2024, 6, 1), lastMoment(2024, 6, 30)]] },
                { tag: "day over the year's end", type: "day", start: day(2023, 12, 31), steps: [1, -1],
                  periods: [[day(2024, 1, 1), lastMoment(2024, 1, 1)], [day(2023, 12, 31), lastMoment(2023, 12, 31)]] },
                { tag: "day back into 29 February", type: "day", start: day(2024, 3, 1), steps: [-1, 1],
                  periods: [[day(2024, 2, 29), lastMoment(2024, 2, 29)], [day(2024, 3, 1), lastMoment(2024, 3, 1)]] },
                { tag: "day over the spring change of clocks", type: "day", start: day(2024, 3, 30), steps: [1, 1, -1, -1],
                  periods: [[day(2024, 3, 31), lastMoment(2024, 3, 31)], [day(2024, 4, 1), lastMoment(2024, 4, 1)],
                            [day(2024, 3, 31), lastMoment(2024, 3, 31)], [day(2024, 3, 30), lastMoment(2024, 3, 30)]] },
                { tag: "day over the autumn change of clocks", type: "day", start: day(2024, 10, 26), steps: [1, 1, -1, -1],
                  periods: [[day(2024, 10, 27), lastMoment(2024, 10, 27)], [day(2024, 10, 28), lastMoment(2024, 10, 28)],
                            [day(2024, 10, 27), lastMoment(2024, 10, 27)], [day(2024, 10, 26), lastMoment(2024, 10, 26)]] },
                { tag: "year at the lower limit", type: "year", start: day(2018, 6, 1), steps: [-1, 1, 1],
                  periods: [[day(2017, 1, 1), lastMoment(2017, 12, 31)], [day(2018, 1, 1), lastMoment(2018, 12, 31)],
                            [day(2019, 1, 1), lastMoment(2019, 12, 31)]] },
                { tag: "year past the current one", type: "year", start: day(2024, 1, 1), steps: [1],
                  periods: [[day(2025, 1, 1), lastMoment(2025, 12, 31)]] }
            ]
        }

        // The arrows are clicked; each step announces its period.
        function test_arrows(data) {
            const selector = makeSelector()
            selector.type = data.type
            selector.setPeriodOf(data.start)
            const previous = findChild(selector, "previousButton")
            const next = findChild(selector, "nextButton")
            for (let i = 0; i < data.steps.length; ++i) {
                const announced = selector.changes.length
                mouseClick(data.steps[i] > 0 ? next : previous)
                compare(selector.changes.length, announced + 1)
                comparePeriod(selector, data.periods[i][0], data.periods[i][1], "step " + i)
            }
        }

        function test_interval_field_data() {
            return [
                { tag: "month", index: 1, type: "month", first: day(2024, 5, 1), last: lastMoment(2024, 5, 31), title: "Месяц" },
                { tag: "year", index: 2, type: "year", first: day(2024, 1, 1), last: lastMoment(2024, 12, 31), title: "Год" },
                { tag: "day", index: 0, type: "day", first: day(2024, 5, 15), last: lastMoment(2024, 5, 15), title: "Дата" }
            ]
        }

        // Choosing a kind jumps to the period of it that holds today, from wherever the
        // selector stood.
        function test_interval_field(data) {
            const selector = makeSelector()
            selector.type = "month"
            selector.setDay(day(2020, 3, 5))
            const field = findChild(selector, "intervalField")
            mouseClick(field)
            tryCompare(field.popup, "opened", true)
            const list = findChild(field.popup.contentItem, "menuList")
            const entry = list.itemAtIndex(data.index)
            verify(entry)
            mouseClick(entry)
            compare(selector.type, data.type)
            comparePeriod(selector, data.first, data.last)
            compare(findChild(selector, "pickerEntry").text, data.title)
        }

        function test_picker_text_data() {
            const locale = Qt.locale("ru_RU")
            return [
                { tag: "day", type: "day", compact: false, text: day(2024, 3, 5).toLocaleDateString(locale, Locale.LongFormat) },
                { tag: "day, compact", type: "day", compact: true, text: "05.03.2024" },
                { tag: "month", type: "month", compact: false, text: locale.standaloneMonthName(2, Locale.LongFormat) + " 2024" },
                { tag: "year", type: "year", compact: false, text: "2024" }
            ]
        }

        function test_picker_text(data) {
            const selector = makeSelector({ compact: data.compact })
            selector.type = data.type
            selector.setPeriodOf(day(2024, 3, 5))
            const entry = findChild(selector, "pickerEntry")
            compare(entry.subText, data.text)
            verify(entry.subText.indexOf("2024") >= 0)
        }

        function test_compact_layout() {
            const selector = makeSelector()
            const field = findChild(selector, "intervalField")
            const entry = findChild(selector, "pickerEntry")
            verify(!selector.compact)
            compare(field.width, (900 - 16) / 2)
            selector.width = 500
            verify(selector.compact)
            compare(field.width, 500)
            tryVerify(() => entry.mapToItem(selector, 0, 0).y >= field.height)
        }

        function test_day_dialog_data() {
            return [
                { tag: "another day", picked: new Date(2024, 1, 29, 0, 0), changed: true },
                { tag: "the same day", picked: new Date(2024, 4, 15, 0, 0), changed: false }
            ]
        }

        function test_day_dialog(data) {
            const selector = makeSelector({ dateDialog: fakeDateDialog })
            mouseClick(findChild(selector, "pickerEntry"))
            verify(fakeDateDialog.callback)
            compare(fakeDateDialog.shownDate.getTime(), day(2024, 5, 15).getTime())
            fakeDateDialog.callback(data.picked)
            compare(selector.changes.length, data.changed ? 2 : 1)
            const shown = data.changed ? data.picked : day(2024, 5, 15)
            comparePeriod(selector, day(shown.getFullYear(), shown.getMonth() + 1, shown.getDate()),
                          lastMoment(shown.getFullYear(), shown.getMonth() + 1, shown.getDate()))
        }

        function openDialog(selector, type, name) {
            selector.type = type
            selector.setPeriodOf(day(2021, 7, 20))
            mouseClick(findChild(selector, "pickerEntry"))
            const dialog = findChild(selector, name)
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function test_month_dialog() {
            const selector = makeSelector()
            const dialog = openDialog(selector, "month", "monthDialog")
            const list = findChild(dialog.contentItem, "monthList")
            verify(list)
            // February 2018 to May 2024.
            compare(list.count, 11 + 5 * 12 + 5)
            const locale = Qt.locale("ru_RU")
            const oldest = list.itemAtIndex(0)
            const newest = list.itemAtIndex(list.count - 1)
            compare(oldest.text, "2018 г. " + locale.standaloneMonthName(1, Locale.LongFormat))
            compare(newest.text, "2024 г. " + locale.standaloneMonthName(4, Locale.LongFormat))
            // Newest at the top.
            verify(newest.y < oldest.y)
            compare(dialog.flickable.contentY, 0)
            // The month shown is highlighted.
            const shownIndex = 11 + 2 * 12 + 6
            compare(list.itemAtIndex(shownIndex).text, "2021 г. " + locale.standaloneMonthName(6, Locale.LongFormat))
            verify(list.itemAtIndex(shownIndex).highlighted)
            compare(list.itemAtIndex(shownIndex + 1).highlighted, false)
            // Picking a month shows it and closes the dialog.
            const announced = selector.changes.length
            const picked = list.itemAtIndex(11 + 1)
            compare(picked.text, "2019 г. " + locale.standaloneMonthName(1, Locale.LongFormat))
            picked.clicked()
            tryCompare(dialog, "visible", false)
            compare(selector.changes.length, announced + 1)
            comparePeriod(selector, day(2019, 2, 1), lastMoment(2019, 2, 28))
        }

        // Each year's header stands below its oldest month and names the year beneath it;
        // the earliest year's is transparent.
        function test_month_dialog_sections() {
            const selector = makeSelector()
            const dialog = openDialog(selector, "month", "monthDialog")
            const list = findChild(dialog.contentItem, "monthList")
            const headers = []
            const children = list.contentItem.children
            for (let i = 0; i < children.length; ++i) {
                if (children[i].objectName === "yearSection")
                    headers.push(children[i])
            }
            headers.sort((a, b) => a.y - b.y)
            compare(headers.map(h => h.text), ["2023", "2022", "2021", "2020", "2019", "2018", "2017"])
            compare(headers.map(h => h.opacity), [1, 1, 1, 1, 1, 1, 0])
            // "2023" lies between January 2024 and December 2023.
            const january = list.itemAtIndex(11 + 5 * 12)
            const december = list.itemAtIndex(11 + 5 * 12 - 1)
            verify(headers[0].y > january.y && headers[0].y < december.y)
        }

        // Whatever the day, the newest month listed is the current one and the oldest February 2018.
        function test_month_dialog_ends_at_the_current_month_data() {
            return [
                { tag: "February 2018", now: new Date(2018, 1, 1, 0, 0), count: 1 },
                { tag: "31 December 2018", now: new Date(2018, 11, 31, 23, 59), count: 11 },
                { tag: "1 March 2020", now: new Date(2020, 2, 1, 8, 0), count: 11 + 12 + 3 },
                { tag: "30 June 2025", now: new Date(2025, 5, 30, 12, 0), count: 11 + 6 * 12 + 6 },
                { tag: "17 December 2026", now: new Date(2026, 11, 17, 18, 0), count: 11 + 8 * 12 },
                { tag: "1 January 2027", now: new Date(2027, 0, 1, 0, 0), count: 11 + 8 * 12 + 1 },
                { tag: "29 February 2028", now: new Date(2028, 1, 29, 0, 0), count: 11 + 9 * 12 + 2 }
            ]
        }

        function test_month_dialog_ends_at_the_current_month(data) {
            const selector = makeSelector({ "fixedNow": data.now, "type": "month" })
            mouseClick(findChild(selector, "pickerEntry"))
            const dialog = findChild(selector, "monthDialog")
            tryCompare(dialog, "opened", true)
            const list = findChild(dialog.contentItem, "monthList")
            compare(list.count, data.count)
            const locale = Qt.locale("ru_RU")
            compare(list.itemAtIndex(0).text, "2018 г. " + locale.standaloneMonthName(1, Locale.LongFormat))
            const newest = list.itemAtIndex(list.count - 1)
            compare(newest.text, data.now.getFullYear() + " г. "
                    + locale.standaloneMonthName(data.now.getMonth(), Locale.LongFormat))
            verify(newest.highlighted)
        }

        function test_year_dialog() {
            const selector = makeSelector()
            const dialog = openDialog(selector, "year", "yearDialog")
            const list = findChild(dialog.contentItem, "yearList")
            compare(list.count, 7)
            compare(list.itemAtIndex(0).text, "2018")
            compare(list.itemAtIndex(6).text, "2024")
            verify(list.itemAtIndex(6).y < list.itemAtIndex(0).y)
            verify(list.itemAtIndex(3).highlighted)
            list.itemAtIndex(1).clicked()
            tryCompare(dialog, "visible", false)
            comparePeriod(selector, day(2019, 1, 1), lastMoment(2019, 12, 31))
        }

        // What the picker of a type ("month", "year") offers: how many entries, the newest one
        // and whether that is the period shown.
        function offered(selector, type) {
            selector.setType(type)
            mouseClick(findChild(selector, "pickerEntry"))
            const dialog = findChild(selector, type + "Dialog")
            tryCompare(dialog, "opened", true)
            const list = findChild(dialog.contentItem, type + "List")
            const newest = list.itemAtIndex(list.count - 1)
            const text = list.count + ", newest " + newest.text + (newest.highlighted ? ", shown" : "")
            dialog.close()
            tryCompare(dialog, "visible", false)
            return text
        }

        // The program's clock passes the end of a month and of a year while the selector lives:
        // its pickers offer the new month and year.
        function test_pickers_follow_the_clock() {
            const locale = Qt.locale("ru_RU")
            const month = (year, month) => year + " г. " + locale.standaloneMonthName(month - 1, Locale.LongFormat)
            fakes.setNow(new Date(2024, 10, 30, 23, 59, 50))
            const selector = createTemporaryObject(clockSelectorComponent, root)
            verify(selector)
            comparePeriod(selector, day(2024, 11, 30), lastMoment(2024, 11, 30))
            compare(offered(selector, "month"), (11 + 6 * 12 - 1) + ", newest " + month(2024, 11) + ", shown")

            fakes.setNow(new Date(2024, 11, 1, 0, 0, 5))
            compare(offered(selector, "month"), (11 + 6 * 12) + ", newest " + month(2024, 12) + ", shown")
            compare(offered(selector, "year"), "7, newest 2024, shown")

            fakes.setNow(new Date(2025, 0, 1, 0, 0, 5))
            compare(offered(selector, "year"), "8, newest 2025, shown")
            compare(offered(selector, "month"), (11 + 6 * 12 + 1) + ", newest " + month(2025, 1) + ", shown")
            compare(selector.maximumDate.getTime(), lastMoment(2025, 1, 31).getTime())
        }
    }
}
