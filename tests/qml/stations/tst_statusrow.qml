import QtQuick
import QtQuick.Controls.Material
import QtTest
import PageTest
import StationObject 1.0
import colors 1.0
import StationsPage 1.0 as Stations

// The station status row over a fake station: texts, colours, bars and column widths.
PageTestCase {
    name: "StatusRow"

    Component {
        id: rowComponent

        Stations.StatusRow {
            width: 800
        }
    }

    function makeRow(stationProperties, width) {
        const station = fakes.createStation(stationProperties)
        return createPage(rowComponent, { "stationObject": station, "width": width === undefined ? 800 : width })
    }

    function barTexts(row) {
        const texts = []
        for (let i = 0; i < 4; ++i)
            texts.push(find(find(row, "bar" + i), "barLabel").text)
        return texts
    }

    function test_power_data() {
        return [
            { tag: "phases with a zero and a fraction", data: { "p1": 120, "p2": 0, "p3": 35.5 }, summary: { "P": 1234.567 },
              power: "155.5 Вт", energy: "1234.57 кВт-ч",
              bars: ["Вкл: 120 Вт", "Выкл: 0 Вт", "35.5 Вт", ""] },
            { tag: "exponent form", data: { "p1": 1234567, "p2": 0, "p3": 0 }, summary: { "P": 999999 },
              power: "1.23457e+06 Вт", energy: "999999 кВт-ч",
              bars: ["Вкл: 1234567 Вт", "Выкл: 0 Вт", "0 Вт", ""] },
            { tag: "small figures", data: { "p1": 0.00001, "p2": 0, "p3": 0 }, summary: { "P": 12345678.9 },
              power: "1e-05 Вт", energy: "1.23457e+07 кВт-ч",
              bars: ["Вкл: 0.00001 Вт", "Выкл: 0 Вт", "0 Вт", ""] },
            { tag: "one phase", data: { "p1": 7 }, summary: undefined,
              power: "Н/Д", energy: "Н/Д", bars: ["Вкл: 7 Вт", "Выкл", "", ""] }
        ]
    }

    // Power and energy read as Qt's general number form; bars 1 to 3 carry their phase's power,
    // bar 4 never does.
    function test_power(data) {
        const row = makeRow({ "electricalData": data.data, "electricalSummary": data.summary, "state": [1, 0],
                              "mode": 0, "timezoneHours": 3 })
        compare(find(row, "powerLabel").text, data.power)
        compare(find(row, "energyLabel").text, data.energy)
        compare(barTexts(row), data.bars)
    }

    function test_dimmedStates_data() {
        return [
            { tag: "mid level", state: StationEnums.State.Power70, text: "70%", color: Colors.brightnessToColor(70) },
            { tag: "0 %", state: StationEnums.State.Power0, text: "0%", color: Material.color(Material.Red, Material.Shade600) },
            { tag: "fully on", state: StationEnums.State.On, text: "100%", color: Material.color(Material.Green, Material.Shade600) },
            { tag: "off", state: StationEnums.State.Off, text: "Выкл", color: Material.color(Material.Grey, Material.Shade700) }
        ]
    }

    function test_dimmedStates(data) {
        const row = makeRow({ "powerControl": StationEnums.PowerControl.ControlRavelux, "state": [data.state] })
        const bar = find(row, "bar0")
        compare(find(bar, "barLabel").text, data.text)
        verify(Qt.colorEqual(bar.color, data.color), bar.color + " is not " + data.color)
        compare(bar.border.width, 0)
    }

    // A relay station's lines are on above 0; a line it does not have is an empty outlined bar.
    function test_relayLinesAndMissingBars() {
        const row = makeRow({ "powerControl": StationEnums.PowerControl.ControlNone, "state": [2, 0] })
        compare(barTexts(row), ["Вкл", "Выкл", "", ""])
        verify(Qt.colorEqual(find(row, "bar0").color, row.onColor))
        verify(Qt.colorEqual(find(row, "bar1").color, row.offColor))
        verify(Qt.colorEqual(find(row, "bar2").color, row.Material.background))
        compare(find(row, "bar2").border.width, 1)
        row.stationObject.state = [1, 1, 1]
        compare(find(row, "bar2").border.width, 0)
        compare(find(find(row, "bar2"), "barLabel").text, "Вкл")
    }

    // A bar too narrow for the state shows only the power.
    function test_narrowBarsShowPowerOnly() {
        const row = makeRow({ "state": [1], "electricalData": { "p1": 5, "p2": 6, "p3": 7 } }, 250)
        compare(barTexts(row), ["5 Вт", "6 Вт", "7 Вт", ""])
    }

    function test_textColumnWidth_data() {
        return [
            { tag: "383", width: 383, column: 132 },
            { tag: "384", width: 384, column: 192 },
            { tag: "600", width: 600, column: 192 },
            { tag: "601", width: 601, column: 248 }
        ]
    }

    function test_textColumnWidth(data) {
        const row = makeRow({}, data.width)
        compare(find(row, "textColumn").width, data.column)
        compare(find(row, "bars").width, data.width - data.column - 8)
        compare(row.implicitHeight, 148)
    }

    function test_smsCounter_data() {
        return [
            { tag: "99 under the limit", limitOn: true, sent: 99, error: false },
            { tag: "100 at the limit", limitOn: true, sent: 100, error: true },
            { tag: "limit off", limitOn: false, sent: 500, error: false }
        ]
    }

    function test_smsCounter(data) {
        pirunSettings.showSmsCounter = true
        pirunSettings.useSmsCounterLimit = data.limitOn
        pirunSettings.smsCounterLimit = 100
        const row = makeRow({ "sentMessagesByInterval": data.sent, "mode": 0, "timezoneHours": 3 })
        const sms = find(row, "smsRow")
        verify(sms.visible)
        compare(sms.text, String(data.sent))
        const expected = data.error ? pirunSettings.colorError : sms.Material.secondaryTextColor
        verify(Qt.colorEqual(sms.color, expected), sms.color + " is not " + expected)
        pirunSettings.showSmsCounter = false
        verify(!sms.visible)
    }

    // A station never asked: "Н/Д" for both figures, manual mode in red and the status message in
    // place of the clock, power-on and SMS rows.
    function test_neverQueried() {
        pirunSettings.showSmsCounter = true
        const row = makeRow({ "syncState": StationObject.StateEmptyLocalStation,
                              "syncStateText": "Нет данных устройства, обновите их", "poweronTime": new Date() })
        compare(find(row, "powerLabel").text, "Н/Д")
        compare(find(row, "energyLabel").text, "Н/Д")
        const mode = find(row, "modeLabel")
        compare(mode.text, "Ручной режим")
        verify(mode.visible)
        verify(Qt.colorEqual(mode.color, row.errorColor))
        compare(find(row, "replyRow").text, "Н/Д")
        verify(!find(row, "clockRow").visible)
        verify(!find(row, "powerOnRow").visible)
        verify(!find(row, "smsRow").visible)
        const message = find(row, "statusMessage")
        verify(message.visible)
        compare(message.text, "Нет данных устройства, обновите их")
        verify(Qt.colorEqual(find(row, "powerLabel").color, row.Material.secondaryTextColor))
    }

    // A station in order: no status message, auto mode in secondary text, its clock and times.
    function test_stationInOrder() {
        const now = new Date(2026, 4, 6, 21, 15)
        const row = makeRow({ "mode": 0, "timezoneHours": 3, "currentTime": now, "lastStatusReply": now,
                              "poweronTime": now, "unseenAlertsCount": 2 })
        verify(!find(row, "statusMessage").visible)
        const mode = find(row, "modeLabel")
        compare(mode.text, "Авто-режим")
        verify(Qt.colorEqual(mode.color, mode.Material.secondaryTextColor))
        compare(find(row, "clockRow").text, "2026-05-06 21:15")
        compare(find(row, "replyRow").text, "2026-05-06 21:15")
        compare(find(row, "powerOnRow").text, "2026-05-06 21:15")
        verify(find(row, "alertsRow").visible)
        verify(Qt.colorEqual(find(row, "powerLabel").color, row.Material.primaryTextColor))
        row.stationObject.syncState = StationObject.StateNotResponding
        verify(!mode.visible)
        verify(!find(row, "clockRow").visible)
        row.stationObject.syncState = StationObject.StateNeedsUpdate
        verify(Qt.colorEqual(find(row, "replyRow").color, row.errorColor))
    }

    function test_disabledStationIsFaded() {
        const row = makeRow({ "enabled": false })
        compare(row.opacity, 0.5)
        row.stationObject.enabled = true
        compare(row.opacity, 1)
    }
}
