import QtQuick
import QtTest
import PageTest
import "qrc:/" as Main

// The statistics request dialog over fake stations that record their requests: the period it
// asks, the precisions it offers, the requests of both modes and the outcome it announces.
PageTestCase {
    name: "StatisticsRequestDialog"

    Component {
        id: dialogComponent

        Main.StatisticsRequestDialog {
        }
    }

    SignalSpy {
        id: startedSpy
        signalName: "requestStarted"
    }
    SignalSpy {
        id: nothingSpy
        signalName: "nothingToRequest"
    }
    SignalSpy {
        id: unavailableSpy
        signalName: "transportUnavailable"
    }

    function setUp() {
        startedSpy.clear()
        nothingSpy.clear()
        unavailableSpy.clear()
    }

    function makeDialog(properties) {
        const dialog = createPage(dialogComponent, properties)
        startedSpy.target = dialog
        nothingSpy.target = dialog
        unavailableSpy.target = dialog
        return dialog
    }

    function openDialog(dialog) {
        dialog.open()
        tryCompare(dialog, "opened", true, 10000)
        return dialog.item
    }

    function station(properties) {
        return fakes.createStation(Object.assign({ "phone": "+7900000000" + Math.floor(Math.random() * 10) },
                                                 properties === undefined ? {} : properties))
    }

    function offeredTexts(dialog) {
        const field = find(dialog.contentItem, "precisionField")
        const texts = []
        for (let i = 0; i < field.count; ++i)
            texts.push(field.get(i).modelData)
        return texts
    }

    function choose(dialog, position) {
        const field = find(dialog.contentItem, "precisionField")
        field.selectedIndex = position
    }

    function accept(dialog) {
        const button = find(dialog, "dialogPositiveButton")
        verify(button.enabled)
        mouseClick(button)
        tryCompare(dialog, "visible", false, 10000)
    }

    // The day, month and year views of the statistics tab and a stations page's own span: the
    // period asked and the precisions it offers.
    function test_offered_data() {
        const all = ["Час", "6 часов", "12 часов", "Сутки", "Неделя", "Месяц"]
        return [
            { tag: "past day", from: new Date(2024, 2, 5), to: new Date(2024, 2, 5, 23, 59, 59, 999),
              start: new Date(2024, 2, 4, 12), end: new Date(2024, 2, 5, 12, 0, 0, 999), minutes: 1441,
              offered: all.slice(0, 4) },
            { tag: "today at 09:40", from: new Date(2024, 2, 15), to: new Date(2024, 2, 15, 23, 59, 59, 999),
              localTime: new Date(2024, 2, 15, 9, 40, 17),
              start: new Date(2024, 2, 14, 12), end: new Date(2024, 2, 15, 9), minutes: 1260,
              offered: all.slice(0, 3) },
            { tag: "today at 09:40 and a quarter second", from: new Date(2024, 2, 15),
              to: new Date(2024, 2, 15, 23, 59, 59, 999), localTime: new Date(2024, 2, 15, 9, 40, 17, 250),
              start: new Date(2024, 2, 14, 12), end: new Date(2024, 2, 15, 9, 0, 0, 250), minutes: 1261,
              offered: all.slice(0, 3) },
            { tag: "31-day month", from: new Date(2024, 0, 1), to: new Date(2024, 0, 31, 23, 59, 59, 999),
              start: new Date(2023, 11, 31, 12), end: new Date(2024, 0, 31, 12, 0, 0, 999), minutes: 44641,
              offered: all.slice(0, 5) },
            { tag: "leap February", from: new Date(2024, 1, 1), to: new Date(2024, 1, 29, 23, 59, 59, 999),
              start: new Date(2024, 0, 31, 12), end: new Date(2024, 1, 29, 12, 0, 0, 999), minutes: 41761,
              offered: all.slice(0, 5) },
            { tag: "year", from: new Date(2023, 0, 1), to: new Date(2023, 11, 31, 23, 59, 59, 999),
              start: new Date(2022, 11, 31, 12), end: new Date(2023, 11, 31, 12, 0, 0, 999), minutes: 525601,
              offered: all },
            { tag: "reversed", from: new Date(2024, 2, 5, 12, 0), to: new Date(2024, 2, 4, 12, 1),
              start: new Date(2024, 2, 4, 12), end: new Date(2024, 2, 4, 12), minutes: 0,
              offered: all.slice(0, 1) }
        ]
    }

    function test_offered(data) {
        const local = data.localTime === undefined ? new Date(2030, 0, 1) : data.localTime
        const dialog = makeDialog({ "objects": [station({ "currentTime": local })], "from": data.from, "to": data.to })
        openDialog(dialog)
        compare(dialog.refreshStart.getTime(), data.start.getTime())
        compare(dialog.refreshEnd.getTime(), data.end.getTime())
        compare(dialog.spanMinutes, data.minutes)
        compare(offeredTexts(dialog), data.offered)
    }

    // Closed, the period is the dates themselves; several stations keep the noon end.
    function test_period_closed_and_several_stations() {
        const from = new Date(2024, 2, 15)
        const to = new Date(2024, 2, 15, 23, 59, 59, 999)
        const local = { "currentTime": new Date(2024, 2, 15, 9, 40) }
        const dialog = makeDialog({ "objects": [station(local), station(local)], "from": from, "to": to })
        compare(dialog.refreshStart.getTime(), from.getTime())
        compare(dialog.refreshEnd.getTime(), to.getTime())
        openDialog(dialog)
        compare(dialog.refreshEnd.getTime(), new Date(2024, 2, 15, 12, 0, 0, 999).getTime())
    }

    // Regular mode: each station in order, incremental while ticked, then the interval asked.
    function test_regular_data() {
        return [
            { tag: "incremental hour", position: 0, incremental: true, seconds: 3600 },
            { tag: "full day", position: 3, incremental: false, seconds: 86400 },
            { tag: "incremental week", position: 4, incremental: true, seconds: 604800 }
        ]
    }

    function test_regular(data) {
        const first = station()
        const second = station()
        const dialog = makeDialog({ "objects": [first, second], "from": new Date(2023, 4, 1),
                                    "to": new Date(2023, 4, 31, 23, 59, 59, 999) })
        const content = openDialog(dialog)
        choose(dialog, data.position)
        find(dialog.contentItem, "incrementalBox").checked = data.incremental
        accept(dialog)
        const call = data.incremental ? "refreshStatisticsIncremental" : "refreshStatistics"
        const other = data.incremental ? "refreshStatistics" : "refreshStatisticsIncremental"
        for (const object of [first, second]) {
            compare(object.log.count(call), 1)
            compare(object.log.count(other), 0)
            const args = object.log.args(call)
            compare(args[0].getTime(), new Date(2023, 3, 30, 12).getTime())
            compare(args[1].getTime(), new Date(2023, 4, 31, 12, 0, 0, 999).getTime())
            compare(args[2], data.seconds)
        }
        verify(first.log.seq(call) < second.log.seq(call))
        compare(startedSpy.count, 1)
        compare(startedSpy.signalArguments[0][0], data.seconds)
        compare(nothingSpy.count, 0)
    }

    // Monthly mode over a past year: all stations for January, then February, ..., each asked
    // for 10:00 to 14:00 of the month's first day at hourly steps.
    function test_monthly() {
        const stations = [station(), station(), station()]
        const dialog = makeDialog({ "objects": stations, "from": new Date(2023, 0, 1),
                                    "to": new Date(2023, 11, 31, 23, 59, 59, 999) })
        openDialog(dialog)
        choose(dialog, 5)
        find(dialog.contentItem, "incrementalBox").checked = false
        accept(dialog)
        let previous = -1
        for (let month = 0; month < 12; ++month) {
            for (const object of stations) {
                const args = object.log.args("refreshStatistics", month)
                compare(args[0].getTime(), new Date(2023, month, 1, 10).getTime())
                compare(args[1].getTime(), new Date(2023, month, 1, 14).getTime())
                compare(args[2], 3600)
                const seq = object.log.seq("refreshStatistics", month)
                verify(seq > previous, "out of order in month " + month)
                previous = seq
            }
        }
        for (const object of stations) {
            compare(object.log.count("refreshStatistics"), 12)
            compare(object.log.count("refreshStatisticsIncremental"), 0)
        }
        compare(startedSpy.count, 1)
        compare(startedSpy.signalArguments[0][0], 2592000)
    }

    // The months run to the month of the period's end: a single station at its March hour.
    function test_monthly_current_year() {
        const object = station({ "currentTime": new Date(2024, 2, 10, 8, 30) })
        const dialog = makeDialog({ "objects": [object], "from": new Date(2024, 0, 1),
                                    "to": new Date(2024, 11, 31, 23, 59, 59, 999) })
        openDialog(dialog)
        choose(dialog, 5)
        accept(dialog)
        compare(object.log.count("refreshStatisticsIncremental"), 3)
        compare(object.log.args("refreshStatisticsIncremental", 2)[0].getTime(), new Date(2024, 2, 1, 10).getTime())
    }

    // Nothing sent: for want of a transport when no station has one, else because the data
    // is there already.
    function test_nothing_sent_data() {
        return [
            { tag: "no transport", enabled: [false, false], unavailable: 1, nothing: 0 },
            { tag: "data complete", enabled: [true, true], unavailable: 0, nothing: 1 },
            { tag: "one without transport", enabled: [false, true], unavailable: 0, nothing: 1 }
        ]
    }

    function test_nothing_sent(data) {
        const stations = data.enabled.map(enabled => station({ "enabled": enabled, "statisticsRequestResult": 0 }))
        const dialog = makeDialog({ "objects": stations, "from": new Date(2023, 4, 1), "to": new Date(2023, 4, 2) })
        openDialog(dialog)
        accept(dialog)
        compare(startedSpy.count, 0)
        compare(unavailableSpy.count, data.unavailable)
        compare(nothingSpy.count, data.nothing)
    }

    // "До" before "От" cannot be accepted; the precision shown falls back to the last one
    // offered when the period shrinks, and that one is asked.
    function test_reversed_and_clamped() {
        const object = station({ "currentTime": new Date(2024, 2, 15, 9, 40) })
        const dialog = makeDialog({ "objects": [object], "from": new Date(2024, 2, 1),
                                    "to": new Date(2024, 2, 15, 23, 59, 59, 999) })
        openDialog(dialog)
        const ok = find(dialog, "dialogPositiveButton")
        const field = find(dialog.contentItem, "precisionField")
        dialog.from = new Date(2024, 2, 16)
        verify(!ok.enabled)
        dialog.from = new Date(2024, 2, 1)
        verify(ok.enabled)

        choose(dialog, 4)
        compare(field.selectedText, "Неделя")
        dialog.from = new Date(2024, 2, 15)
        compare(offeredTexts(dialog), ["Час", "6 часов", "12 часов"])
        compare(field.selectedIndex, 2)
        compare(field.selectedText, "12 часов")
        accept(dialog)
        compare(object.log.args("refreshStatisticsIncremental")[2], 43200)
    }

    // The fields edit the dialog's dates; a new opening starts from "Час" and a ticked box with
    // the dates of the last one.
    function test_reopen() {
        const dialog = makeDialog({ "objects": [station()], "from": new Date(2023, 4, 1), "to": new Date(2023, 4, 31) })
        openDialog(dialog)
        find(dialog.contentItem, "fromField").selectedDate = new Date(2023, 4, 3)
        compare(dialog.from.getTime(), new Date(2023, 4, 3).getTime())
        choose(dialog, 4)
        find(dialog.contentItem, "incrementalBox").checked = false
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog, "visible", false, 10000)

        openDialog(dialog)
        compare(find(dialog.contentItem, "precisionField").selectedText, "Час")
        verify(find(dialog.contentItem, "incrementalBox").checked)
        compare(find(dialog.contentItem, "fromField").selectedDate.getTime(), new Date(2023, 4, 3).getTime())
    }
}
