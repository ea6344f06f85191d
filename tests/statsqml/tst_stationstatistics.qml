import QtQuick
import QtTest
import PageTest
import StationObject 1.0
import "qrc:/" as Main

// The station statistics tab over a fake station that returns prepared series and records what
// it is asked, with "now" fixed at 15 March 2024, 10:20.
PageTestCase {
    name: "StationStatistics"

    readonly property date today: new Date(2024, 2, 15, 10, 20)

    Component {
        id: tabComponent

        Main.StationStatistics {
            width: 1000
            height: 600

            function now() {
                return new Date(2024, 2, 15, 10, 20)
            }
        }
    }

    // A sample at `time`: three phases of p1 / p2 / p3, or none with data.
    function sample(time, p1, p2, p3, noData) {
        return { "time": time, "P": noData ? 0 : p1 + p2 + p3, "p1": noData ? 0 : p1, "p2": noData ? 0 : p2,
                 "p3": noData ? 0 : p3, "noData": !!noData, "phases": 3 }
    }

    function hourly(count, make) {
        const samples = []
        for (let i = 0; i < count; ++i)
            samples.push(make(new Date(2024, 2, 14, 12 + i), i))
        return samples
    }

    function makeStation(properties) {
        return fakes.createStation(Object.assign({ "phone": "+79001112233", "name": "Котельная",
                                                   "currentTime": new Date(2024, 2, 15, 10, 20) },
                                                 properties === undefined ? {} : properties))
    }

    // A tab showing `station` once its deferred part has been made and has read the series.
    function makeTab(station) {
        const tab = createPage(tabComponent)
        if (station) {
            tab.object = station
            tryVerify(() => tab.details !== null, 10000, "the deferred part was not made")
            tryVerify(() => station.log.count("getPowerStatistics") > 0, 10000)
        }
        return tab
    }

    function day(date) {
        return Qt.formatDate(date, "yyyy-MM-dd")
    }

    function openedDialog(dialog) {
        tryCompare(dialog, "opened", true, 10000)
        return dialog
    }

    // Until a station is given only the selector stands; the tab's functions then do nothing.
    function test_deferred_part() {
        const tab = makeTab(null)
        verify(tab.selector)
        compare(tab.ready, false)
        compare(tab.details, null)
        tab.showRefreshDialog()
        tab.openExportDialog()

        const station = makeStation()
        tab.object = station
        tryVerify(() => tab.details !== null, 10000)
        verify(tab.ready)
        tryVerify(() => station.log.count("getPowerStatistics") > 0, 10000)
        const power = station.log.args("getPowerStatistics")
        compare([day(power[0]), day(power[1])], ["2024-03-15", "2024-03-15"])
        compare(station.log.args("getPowerStatistics")[2], 60)
        const accum = station.log.args("getAccumStatistics")
        compare([day(accum[0]), day(accum[1]), accum[2], accum[3]], ["2024-03-15", "2024-03-15", 60, 0.001])
    }

    // The station's messages without its alerts above the selector, with room only while the
    // view shows something (here the state banner of a station waiting for an answer).
    function test_alert_view() {
        const station = makeStation({ "syncState": StationObject.StateOk })
        const tab = makeTab(station)
        const view = find(tab, "alertView")
        compare(view.object, station)
        compare(view.showAlerts, false)
        compare(find(tab, "alertSlot").height, 0)
        station.syncState = StationObject.StateWaiting
        tryVerify(() => view.implicitHeight > 0, 10000)
        compare(find(tab, "alertSlot").height, view.implicitHeight + 32)
    }

    // Entering a type chooses its averaging, which the power item names and the reads use.
    function test_averaging_data() {
        return [
            { tag: "month", type: 1, text: "24 часа", minutes: 1440, from: "2024-03-01", to: "2024-03-31" },
            { tag: "year", type: 2, text: "Месяц", minutes: undefined, from: "2024-01-02", to: "2024-02-01" },
            { tag: "day", type: 0, text: "1 час", minutes: 60, from: "2024-03-15", to: "2024-03-15" }
        ]
    }

    function test_averaging(data) {
        const station = makeStation()
        const tab = makeTab(station)
        find(tab.selector, "intervalField").selectedIndex = data.type
        find(tab.selector, "intervalField").itemSelected(data.type)
        compare(find(tab, "averagingField").selectedText, data.text)
        compare(find(tab, "powerModeItem").text, "Средняя мощность за " + data.text)
        const args = station.log.args("getAccumStatistics", data.minutes === undefined ? -12 : -1)
        compare([day(args[0]), day(args[1])], [data.from, data.to])
        if (data.minutes !== undefined)
            compare(station.log.args("getPowerStatistics")[2], data.minutes)
    }

    // A chosen averaging stays while stepping within the type, and goes when the type changes.
    function test_averaging_kept_within_type() {
        const station = makeStation()
        const tab = makeTab(station)
        const field = find(tab, "averagingField")
        field.pick(2)
        compare(field.selectedText, "4 часа")
        compare(station.log.args("getPowerStatistics")[2], 240)
        find(tab.selector, "previousButton").clicked()
        compare(field.selectedText, "4 часа")
        compare(station.log.args("getPowerStatistics")[2], 240)
        compare(day(station.log.args("getPowerStatistics")[0]), "2024-03-14")
        tab.selector.setType("month")
        compare(field.selectedText, "24 часа")
    }

    // A year by months: each month's first reading from the 1st at noon, a placeholder for a
    // month without one, and the average power over one step from the 1st at noon.
    function test_year_by_months() {
        const power = [sample(new Date(2024, 0, 1, 12), 100, 50, 25)]
        const station = makeStation({ "statistics": [], "powerStatistics": power })
        const tab = makeTab(station)
        station.log.clear()
        tab.selector.setType("year")
        compare(station.log.count("getAccumStatistics"), 12)
        compare(station.log.count("getPowerStatistics"), 12)
        for (let month = 0; month < 12; ++month) {
            const accum = station.log.args("getAccumStatistics", month)
            compare([day(accum[0]), day(accum[1]), accum[2], accum[3]],
                    [day(new Date(2024, month, 2)), day(new Date(2024, month + 1, 1)), 0, 0.001])
            const days = new Date(2024, month + 1, 0).getDate()
            compare(station.log.args("getPowerStatistics", month)[2], (days - 1) * 1440 + 720)
        }
        compare(tab.accumStatistics.length, 12)
        compare(tab.accumStatistics[4].time.getTime(), new Date(2024, 4, 1).getTime())
        verify(tab.accumStatistics[4].noData)
        compare(tab.accumStatistics[4].phases, undefined)
        compare(tab.powerStatistics.length, 12)
        compare(tab.powerStatistics[0].P, 175)
        compare(tab.statistics, tab.powerStatistics)
    }

    // "Неделя" and "Сутки" read a year as ordinary series.
    function test_year_by_weeks() {
        const station = makeStation()
        const tab = makeTab(station)
        tab.selector.setType("year")
        station.log.clear()
        find(tab, "averagingField").pick(1)
        compare(station.log.count("getPowerStatistics"), 1)
        const args = station.log.args("getPowerStatistics")
        compare([day(args[0]), day(args[1]), args[2]], ["2024-01-01", "2024-12-31", 10080])
    }

    // The counter at the first and the last sample with data, and the energy between.
    function test_control_values_data() {
        const t = i => new Date(2024, 2, 14, 12 + i)
        return [
            { tag: "no samples", series: [], start: undefined },
            { tag: "one sample with data", series: [sample(t(0), 5, 5, 5)], start: undefined },
            { tag: "two samples", series: [sample(t(0), 1, 2, 7.5), sample(t(1), 2, 3, 7.25)],
              start: "10.50", end: "12.25", total: "1.75" },
            { tag: "one of several with data",
              series: [sample(t(0), 0, 0, 0, true), sample(t(1), 3, 2, 2), sample(t(2), 0, 0, 0, true)],
              start: "7.00", end: "7.00", total: "0.00" },
            { tag: "none with data", series: [sample(t(0), 0, 0, 0, true), sample(t(1), 0, 0, 0, true)],
              start: undefined },
            { tag: "gaps at both ends", series: hourly(24, (time, i) => sample(time, i, 0, 0, i < 3 || i > 20)),
              start: "3.00", end: "20.00", total: "17.00" }
        ]
    }

    function test_control_values(data) {
        const station = makeStation({ "statistics": data.series })
        const tab = makeTab(station)
        const texts = [find(tab, "startEnergyItem").valueText, find(tab, "endEnergyItem").valueText,
                       find(tab, "energyTotalItem").valueText]
        if (data.start === undefined) {
            compare(tab.startEnergy, undefined)
            compare(tab.endEnergy, undefined)
            compare(tab.energyTotal, undefined)
            compare(texts, ["Недостаточно данных", "Недостаточно данных", "Недостаточно данных"])
        } else {
            compare(texts, [data.start + " кВт-ч", data.end + " кВт-ч", data.total + " кВт-ч"])
        }
    }

    // The mode picks the series, units and decimals; only the item that goes off reads again.
    function test_mode() {
        const accum = hourly(24, time => sample(time, 1.2345, 1, 1))
        const power = hourly(24, time => sample(time, 512.5, 100, 100))
        const station = makeStation({ "statistics": accum, "powerStatistics": power })
        const tab = makeTab(station)
        const graph = tab.details.graph
        const table = tab.details.table
        compare(tab.statistics, tab.powerStatistics)
        compare(graph.unitsLabel, "Вт")
        compare([table.units, table.precision], ["Вт", 0])
        compare(table.formatValue(power[0].p1), "513")

        const reads = station.log.count("getPowerStatistics")
        find(tab, "accumModeItem").clicked()
        compare(station.log.count("getPowerStatistics"), reads + 1)
        compare(tab.statistics, tab.accumStatistics)
        compare(graph.unitsLabel, "кВт-ч")
        compare([table.units, table.precision], ["кВт-ч", 3])
        compare(table.formatValue(accum[0].p1), "1.235")
        verify(!find(tab, "powerModeItem").leftItem.checked)
        verify(find(tab, "accumModeItem").leftItem.checked)

        find(tab, "accumModeItem").clicked()
        compare(station.log.count("getPowerStatistics"), reads + 1)
        find(tab, "powerModeItem").clicked()
        compare(station.log.count("getPowerStatistics"), reads + 2)
        compare(tab.statistics, tab.powerStatistics)
    }

    // The station's statisticsChanged reads the series again, whatever its arguments.
    function test_reread_on_change() {
        const station = makeStation({ "statistics": [] })
        const tab = makeTab(station)
        const reads = station.log.count("getAccumStatistics")
        station.statistics = [sample(new Date(2024, 2, 14, 12), 1, 1, 1), sample(new Date(2024, 2, 14, 13), 2, 2, 2)]
        station.statisticsChanged(new Date(NaN), new Date(NaN))
        compare(station.log.count("getAccumStatistics"), reads + 1)
        compare(tab.statistics.length, 2)
        compare(tab.energyTotal, "3.00")
    }

    // The axis dialog lowers the axis by up to 10^T from the data maximum.
    function test_axis_dialog_data() {
        return [
            { tag: "2350 W", max: 2350, steps: 3, lowest: 2.35 },
            { tag: "5", max: 5, steps: 1, lowest: 0.5 },
            { tag: "100", max: 100, steps: 1, lowest: 10 },
            { tag: "100.5", max: 100.5, steps: 2, lowest: 1.005 },
            { tag: "no data", max: 0, steps: 1, lowest: 0 }
        ]
    }

    function test_axis_dialog(data) {
        const series = data.max > 0 ? [sample(new Date(2024, 2, 14, 12), data.max, 0, 0), sample(new Date(2024, 2, 14, 13), 1e-9, 0, 0)]
                                    : []
        const station = makeStation({ "statistics": series })
        const tab = makeTab(station)
        const graph = tab.details.graph
        compare(graph.implicitMax, data.max)
        graph.max = 1
        mouseClick(find(tab, "axisMaximumItem"))
        const dialog = openedDialog(tab.details.axisDialog)
        compare(graph.max, data.max)
        const slider = find(dialog.contentItem, "axisSlider")
        compare(slider.to, data.steps)
        compare(slider.value, data.steps)
        slider.value = 0
        slider.moved()
        fuzzyCompare(graph.max, data.lowest, 1e-9)
        compare(find(dialog.contentItem, "axisLabel").text, graph.max.toFixed(2) + " Вт")
        compare(find(tab, "axisMaximumItem").valueText, tab.axisValueText(graph.max) + " Вт")
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false, 10000)
    }

    function test_axis_value_text_data() {
        return [
            { tag: "whole", value: 2400, text: "2400" },
            { tag: "six significant digits", value: 2.3456789, text: "2.34568" },
            { tag: "short", value: 0.5, text: "0.5" }
        ]
    }

    function test_axis_value_text(data) {
        const tab = makeTab(null)
        compare(tab.axisValueText(data.value), data.text)
    }

    // The progress of a day's request from the replies' last times, closing near the end.
    function test_progress_data() {
        return [
            { tag: "before the start", to: new Date(2024, 1, 9, 6), percent: 0, open: true },
            { tag: "half", to: new Date(2024, 1, 10), percent: 50, open: true },
            { tag: "last step's start", to: new Date(2024, 1, 10, 11), percent: 96, open: true },
            { tag: "within the last step", to: new Date(2024, 1, 10, 11, 30), percent: 98, open: false },
            { tag: "past the end", to: new Date(2024, 1, 11), percent: 100, open: false },
            { tag: "invalid times", to: new Date(NaN), percent: 0, open: true }
        ]
    }

    function test_progress(data) {
        const station = makeStation()
        const tab = makeTab(station)
        tab.selector.setDay(new Date(2024, 1, 10))
        tab.details.requestDialog.requestStarted(3600)
        const dialog = openedDialog(tab.details.progressDialog)
        compare(find(dialog.contentItem, "progressLabel").text, "0%")
        station.statisticsChanged(new Date(2024, 1, 9, 12), data.to)
        if (data.open) {
            compare(find(dialog.contentItem, "progressBar").value, data.percent)
            compare(find(dialog.contentItem, "progressLabel").text, data.percent + "%")
            verify(dialog.visible)
            station.statisticsError()
        }
        tryCompare(dialog, "visible", false, 10000)
        if (!data.open)
            compare(tab.progressPercent(data.to, new Date(2024, 1, 9, 12), new Date(2024, 1, 10, 12, 0, 0, 999)),
                    data.percent)
    }

    // The floating button opens the request dialog; its Ок asks the station for the shown day
    // and follows with the progress dialog, whose "Отмена" only closes it.
    function test_request_flow() {
        const station = makeStation()
        const tab = makeTab(station)
        const fab = find(tab, "statisticsFab")
        verify(fab.visible)
        mouseClick(fab)
        const request = openedDialog(tab.details.requestDialog)
        mouseClick(find(request, "dialogPositiveButton"))
        tryCompare(request, "visible", false, 10000)
        const args = station.log.args("refreshStatisticsIncremental")
        compare(args[0].getTime(), new Date(2024, 2, 14, 12).getTime())
        compare(args[1].getTime(), new Date(2024, 2, 15, 10).getTime())
        compare(args[2], 3600)
        const progress = openedDialog(tab.details.progressDialog)
        verify(!find(progress, "dialogNegativeButton").visible)
        compare(find(progress, "dialogPositiveButton").text, "Отмена")
        mouseClick(find(progress, "dialogPositiveButton"))
        tryCompare(progress, "visible", false, 10000)
        compare(snackbar.texts, [])
    }

    // Nothing sent: the snackbar says why.
    function test_nothing_sent_data() {
        return [
            { tag: "data there", enabled: true, text: "Все данные за выбранный интервал уже собраны" },
            { tag: "no transport", enabled: false, text: "Нет возможности передачи сообщений" }
        ]
    }

    function test_nothing_sent(data) {
        const station = makeStation({ "enabled": data.enabled, "statisticsRequestResult": 0 })
        const tab = makeTab(station)
        tab.showRefreshDialog()
        const request = openedDialog(tab.details.requestDialog)
        mouseClick(find(request, "dialogPositiveButton"))
        tryCompare(request, "visible", false, 10000)
        compare(snackbar.texts, [data.text])
        verify(!tab.details.progressDialog.visible)
    }

    // The request and export dialogs take the selector's period, also over dates the operator
    // edited in the request dialog.
    function test_dialogs_follow_selector() {
        const station = makeStation()
        const tab = makeTab(station)
        const request = tab.details.requestDialog
        compare(request.objects, [station])
        tab.showRefreshDialog()
        openedDialog(request)
        find(request.contentItem, "fromField").selectedDate = new Date(2024, 1, 3)
        compare(request.from.getTime(), new Date(2024, 1, 3).getTime())
        mouseClick(find(request, "dialogNegativeButton"))
        tryCompare(request, "visible", false, 10000)

        tab.selector.setType("month")
        compare(request.from.getTime(), new Date(2024, 2, 1).getTime())
        compare(request.to.getTime(), new Date(2024, 2, 31, 23, 59, 59, 999).getTime())

        const exporter = tab.details.exportDialog
        compare(exporter.phones, ["+79001112233"])
        compare(exporter.from.getTime(), new Date(2024, 2, 1).getTime())
        compare(exporter.to.getTime(), new Date(2024, 2, 31, 23, 59, 59, 999).getTime())
        tab.openExportDialog()
        openedDialog(exporter)
        compare(find(exporter.contentItem, "firstDateField").selectedDate.getTime(), new Date(2024, 2, 1).getTime())
    }

    // The button triggers the page's action when the page gives one; the tab's own is enabled
    // only for an enabled station.
    function test_fab_action() {
        const station = makeStation({ "enabled": false })
        const tab = makeTab(station)
        const fab = find(tab, "statisticsFab")
        compare(fab.text, "Получить статистику")
        verify(!fab.enabled)
        station.enabled = true
        verify(fab.enabled)
        const action = createTemporaryQmlObject("import Fluid.Controls 1.1 as FLC; FLC.Action { text: \"Получить\" }", tab)
        let triggered = 0
        action.triggered.connect(() => ++triggered)
        tab.refreshAction = action
        compare(fab.action, action)
        mouseClick(fab)
        compare(triggered, 1)
        verify(!tab.details.requestDialog.visible)
    }

    // The floating button shows on wide windows with extended buttons, near the top only.
    function test_fab() {
        const station = makeStation({ "statistics": hourly(24, time => sample(time, 1, 1, 1)) })
        const tab = makeTab(station)
        const fab = find(tab, "statisticsFab")
        tryCompare(fab, "y", tab.height - fab.height - 16, 10000)
        tryVerify(() => tab.flickable.contentHeight > 2 * tab.height, 10000)
        tab.flickable.contentY = tab.flickable.contentHeight / 5
        tryVerify(() => fab.y >= tab.height, 10000)
        tab.flickable.contentY = 0
        tryCompare(fab, "y", tab.height - fab.height - 16, 10000)

        leftSidebar.mobileAspect = true
        verify(!fab.visible)
        leftSidebar.mobileAspect = false
        pirunSettings.showExtendedButtons = false
        verify(!fab.visible)
    }
}
