import QtQuick
import QtTest
import PageTest
import StationsListModel 1.0
import "qrc:/" as Main

// Pictures of the statistics tab and its dialogs, rendered by scripts/screenshots; not a test.
PageTestCase {
    name: "StatisticsShots"

    Component {
        id: tabWindow

        ShellWindow {
            readonly property alias tab: tab
            width: 1100
            height: 800

            Main.StationStatistics {
                id: tab
                anchors.fill: parent

                function now() {
                    return new Date(2024, 2, 15, 10, 20)
                }
            }
        }
    }

    Component {
        id: dialogWindow

        ShellWindow {
            readonly property alias exportDialog: exportDialog
            readonly property alias requestDialog: requestDialog
            width: 1000
            height: 700

            Main.StatisticsExportDialog {
                id: exportDialog
                from: new Date(2024, 2, 1)
                to: new Date(2024, 2, 31)
                phones: ["+79001112233"]
            }
            Main.StatisticsRequestDialog {
                id: requestDialog
                from: new Date(2024, 2, 1)
                to: new Date(2024, 2, 31)
            }
        }
    }

    function setUp() {
        verify(fakes.shotsDir !== "", "no folder for the pictures: run scripts/screenshots")
    }

    // A day of hourly three-phase samples with a gap of no data, and one single-phase hour.
    function daySeries(scale) {
        const samples = []
        for (let i = 0; i < 24; ++i) {
            const time = new Date(2024, 2, 14, 12 + i)
            const noData = i >= 9 && i < 12
            const evening = i >= 5 && i < 19
            const p1 = noData ? 0 : (evening ? 820 + 37 * (i % 5) : 60) * scale
            const p2 = noData ? 0 : (evening ? 640 + 23 * (i % 7) : 45) * scale
            const p3 = noData ? 0 : (evening ? 510 + 41 * (i % 3) : 30) * scale
            const onePhase = i === 20
            samples.push({ "time": time, "P": p1 + p2 + p3, "p1": onePhase ? p1 + p2 + p3 : p1,
                           "p2": onePhase ? 0 : p2, "p3": onePhase ? 0 : p3, "noData": noData,
                           "phases": onePhase ? 1 : 3 })
        }
        return samples
    }

    function counterSeries() {
        const samples = []
        for (let i = 0; i < 24; ++i) {
            const value = 15230.125 + i * 1.75
            samples.push({ "time": new Date(2024, 2, 14, 12 + i), "P": value, "p1": value / 3, "p2": value / 3,
                           "p3": value / 3, "noData": false, "phases": 3 })
        }
        return samples
    }

    function makeTab(properties) {
        const window = createWindow(tabWindow)
        if (properties !== null) {
            const station = fakes.createStation(Object.assign({ "phone": "+79001112233", "name": "Котельная",
                                                                "currentTime": new Date(2024, 2, 15, 10, 20) },
                                                              properties))
            window.tab.object = station
            tryVerify(() => window.tab.details !== null, 10000)
            tryVerify(() => window.tab.flickable.contentHeight > window.height, 10000)
        }
        waitForFrame(window.contentItem, 5000)
        return window
    }

    function scrollTo(window, item) {
        const flickable = window.tab.flickable
        flickable.contentY = Math.min(item.mapToItem(flickable.contentItem, 0, 0).y - 8,
                                      flickable.contentHeight - flickable.height)
        wait(300)
    }

    function test_empty_tab() {
        const window = makeTab({ "statistics": [] })
        shot(window, "tab-empty-top.png")
        scrollTo(window, find(window.tab, "startEnergyItem"))
        shot(window, "tab-empty-values.png")
    }

    function test_day() {
        const window = makeTab({ "statistics": counterSeries(), "powerStatistics": daySeries(1) })
        scrollTo(window, window.tab.details.graph)
        shot(window, "tab-day-graph.png")
        scrollTo(window, window.tab.details.table)
        shot(window, "tab-day-table.png")
        find(window.tab, "graphField").selectedIndex = 1
        scrollTo(window, window.tab.details.graph)
        shot(window, "tab-day-phase-a.png")
        find(window.tab, "accumModeItem").clicked()
        scrollTo(window, find(window.tab, "startEnergyItem"))
        shot(window, "tab-day-counter.png")
    }

    function test_day_dark() {
        pirunSettings.darkTheme = true
        const window = makeTab({ "statistics": counterSeries(), "powerStatistics": daySeries(1) })
        scrollTo(window, window.tab.details.graph)
        shot(window, "tab-day-graph-dark.png")
        scrollTo(window, window.tab.details.table)
        shot(window, "tab-day-table-dark.png")
    }

    function test_month() {
        const samples = []
        for (let i = 0; i < 31; ++i) {
            const P = 900 + 300 * Math.sin(i / 3)
            samples.push({ "time": new Date(2024, 1, 29 + i, 12), "P": P, "p1": P / 2, "p2": P / 3, "p3": P / 6,
                           "noData": i === 12, "phases": 3 })
        }
        const window = makeTab({ "statistics": samples })
        window.tab.selector.setType("month")
        wait(200)
        shot(window, "tab-month-top.png")
        scrollTo(window, window.tab.details.graph)
        shot(window, "tab-month-graph.png")
        window.tab.flickable.contentY = 0
        mouseClick(find(window.tab.selector, "pickerEntry"))
        const dialog = find(window.tab.selector, "monthDialog")
        tryCompare(dialog, "opened", true, 10000)
        shot(window, "month-dialog.png")
    }

    function test_progress_and_axis() {
        const window = makeTab({ "statistics": daySeries(1) })
        window.tab.details.requestDialog.requestStarted(3600)
        tryCompare(window.tab.details.progressDialog, "opened", true, 10000)
        window.tab.object.statisticsChanged(new Date(2024, 2, 14, 12), new Date(2024, 2, 15, 1))
        wait(300)
        shot(window, "progress-dialog.png")
        window.tab.details.progressDialog.close()
        tryCompare(window.tab.details.progressDialog, "visible", false, 10000)
        find(window.tab, "axisMaximumItem").clicked()
        const axis = window.tab.details.axisDialog
        tryCompare(axis, "opened", true, 10000)
        const slider = find(axis.contentItem, "axisSlider")
        slider.value = slider.to - 0.6
        slider.moved()
        wait(300)
        shot(window, "axis-dialog.png")
        axis.close()
        tryCompare(axis, "visible", false, 10000)
        scrollTo(window, window.tab.details.graph)
        shot(window, "tab-axis-lowered.png")
    }

    function test_export_dialog() {
        const window = createWindow(dialogWindow)
        const dialog = window.exportDialog
        dialog.open()
        tryCompare(dialog, "opened", true, 10000)
        wait(300)
        shot(window, "export-kind0.png")
        find(dialog.contentItem, "kindField").selectedIndex = 2
        wait(300)
        shot(window, "export-kind2.png")
        const content = dialog.item
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false, 10000)
        content.fileDialog.accept()
        StationsListModel.exportStarted()
        tryCompare(content.waitDialog, "opened", true, 10000)
        wait(300)
        shot(window, "export-wait.png")
        StationsListModel.exportEnded(true)
        tryCompare(dialog.loader, "active", false, 10000)
    }

    function test_request_dialog() {
        const window = createWindow(dialogWindow)
        const dialog = window.requestDialog
        dialog.objects = [fakes.createStation({ "phone": "+79001112233" })]
        dialog.open()
        tryCompare(dialog, "opened", true, 10000)
        wait(300)
        shot(window, "request-dialog.png")
        const field = find(dialog.contentItem, "precisionField")
        field.popup.open()
        wait(400)
        shot(window, "request-dialog-precisions.png")
    }
}
