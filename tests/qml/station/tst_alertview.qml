import QtQuick
import QtQuick.Controls.Material
import QtTest
import PageTest
import StationObject 1.0
import "qrc:/" as Main

PageTestCase {
    name: "StationAlertView"

    Component {
        id: viewComponent

        Main.StationAlertView {
            width: 600
        }
    }

    function entry(phone, type, message, seen) {
        return { "phone": phone, "stationName": "Шкаф", "type": type, "message": message,
                 "time": new Date(2026, 0, 2, 3, 4, 5), "seen": seen === true }
    }

    function listedMessages(view) {
        const repeater = find(view, "entries")
        const messages = []
        for (let i = 0; i < repeater.count; ++i)
            messages.push(find(repeater.itemAt(i), "entryMessage").text)
        return messages
    }

    function fillLog() {
        logListModel.rows = [
            entry("+71", "alert", "alert 1"),
            entry("+72", "alert", "other station"),
            entry("+71", "error", "error 1"),
            entry("+71", "info", "info 1"),
            entry("+71", "success", "success 1"),
            entry("+71", "system", "system 1"),
            entry("+71", "error", "seen error", true),
            entry("+710", "error", "longer phone")
        ]
    }

    function test_filter_data() {
        return [
            { tag: "all kinds", alerts: true, errors: true, successes: true,
              expected: ["alert 1", "error 1", "success 1"] },
            { tag: "without alerts", alerts: false, errors: true, successes: true,
              expected: ["error 1", "success 1"] },
            { tag: "successes only", alerts: false, errors: false, successes: true, expected: ["success 1"] },
            { tag: "none", alerts: false, errors: false, successes: false, expected: [] }
        ]
    }

    function test_filter(data) {
        fillLog()
        const station = fakes.createStation({ "phone": "+71" })
        const view = createPage(viewComponent, { "object": station, "showAlerts": data.alerts,
                                                 "showErrors": data.errors, "showSuccesses": data.successes })
        compare(view.count, data.expected.length)
        compare(view.hasContent, data.expected.length > 0)
        compare(listedMessages(view), data.expected)
    }

    function test_followsLogAndStation() {
        fillLog()
        const first = fakes.createStation({ "phone": "+71" })
        const second = fakes.createStation({ "phone": "+72" })
        const view = createPage(viewComponent, { "object": first })
        compare(view.count, 3)
        logListModel.append(entry("+71", "alert", "new alert"))
        compare(view.count, 4)
        logListModel.setValue(0, "seen", true)
        compare(listedMessages(view), ["error 1", "success 1", "new alert"])
        view.object = second
        compare(listedMessages(view), ["other station"])
    }

    function test_entryLooks() {
        fillLog()
        const view = createPage(viewComponent, { "object": fakes.createStation({ "phone": "+71" }) })
        const repeater = find(view, "entries")
        const looks = [["alert/warning", Material.Yellow], ["alert/error", Material.Red],
                       ["action/check_circle", Material.Green]]
        for (let i = 0; i < looks.length; ++i) {
            const icon = find(repeater.itemAt(i), "entryIcon")
            compare(icon.name, looks[i][0])
            compare(icon.color, Material.color(looks[i][1], Material.Shade600))
        }
        compare(find(repeater.itemAt(0), "entryTime").text, "2026-01-02 03:04:05")
    }

    function test_closeFadesThenMarksSeen() {
        fillLog()
        const view = createPage(viewComponent, { "object": fakes.createStation({ "phone": "+71" }) })
        const row = find(view, "entries").itemAt(1)
        const content = find(row, "entryContent")
        mouseClick(find(row, "entryCloseButton"))
        // The row fades first: the entry is still unseen while it does.
        verify(logListModel.get(2).seen === false)
        tryVerify(() => logListModel.get(2).seen === true, 10000)
        verify(content.opacity === 0 || find(view, "entries").count === 2)
        compare(view.count, 2)
        compare(listedMessages(view), ["alert 1", "success 1"])
    }

    function test_emptyOkStationTakesNoHeight() {
        const view = createPage(viewComponent, { "object": fakes.createStation({ "phone": "+71" }) })
        compare(view.hasContent, false)
        compare(view.implicitHeight, 0)
        verify(!find(view, "banner").visible)
    }

    function test_banner_data() {
        return [
            { tag: "waiting", state: StationObject.StateWaiting, icon: "device/access_time", color: Material.Blue },
            { tag: "time skew", state: StationObject.StateErrorTimeSkew, icon: "alert/error", color: Material.Red },
            { tag: "empty local", state: StationObject.StateEmptyLocalStation, icon: "alert/error_outline",
              color: Material.Yellow },
            { tag: "disabled", state: StationObject.StateDisabled, icon: "notification/sync_disabled",
              color: Material.Grey },
            { tag: "modem unavailable", state: StationObject.StateModemUnavailable, icon: "alert/warning",
              color: Material.Grey }
        ]
    }

    function test_banner(data) {
        const station = fakes.createStation({ "phone": "+71", "syncState": data.state,
                                              "syncStateText": "state " + data.tag })
        const view = createPage(viewComponent, { "object": station })
        const banner = find(view, "banner")
        verify(banner.visible)
        compare(view.hasContent, false)
        verify(view.implicitHeight > 0)
        compare(find(view, "bannerIcon").name, data.icon)
        compare(find(view, "bannerIcon").color, Material.color(data.color, Material.Shade600))
        compare(find(view, "bannerText").text, "state " + data.tag)
        station.syncState = StationObject.StateOk
        verify(!banner.visible)
        tryCompare(view, "implicitHeight", 0)
    }
}
