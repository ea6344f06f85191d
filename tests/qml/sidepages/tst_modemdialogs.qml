import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import SettingsPage 1.0 as Settings

// The GSM, LoRa and Android SMS dialogs of the settings page over the fake settings and modem
// manager: what they show of the stored settings, their limits and what "Ок" writes.
PageTestCase {
    id: modemDialogsTest
    name: "ModemDialogs"

    Component {
        id: shellWindow

        ShellWindow {
        }
    }

    Component {
        id: settingsPage

        Settings.SettingsPage {
        }
    }

    // One window with the settings page for every test function: the dialogs read the settings
    // anew each time they open, so only a dialog left open is closed between the functions.
    property var window: null

    function openDialog(name) {
        if (window === null) {
            // Owned by the test case, not the script engine (see createWindow()).
            window = shellWindow.createObject(modemDialogsTest)
            window.pageStack.push(settingsPage, {}, QC2.StackView.Immediate)
            waitForFrame(window.contentItem)
        }
        for (const other of ["gsmDialog", "loraDialog", "androidDialog"]) {
            const open = find(window, other)
            if (open.visible) {
                open.close()
                tryCompare(open, "visible", false)
            }
        }
        const dialog = find(window, name)
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    // Types into a field as the operator does: with the focus in it.
    function cleanupTestCase() {
        if (window !== null)
            window.destroy()
    }

    function type(field, text) {
        field.textInput.forceActiveFocus()
        field.textInput.text = text
        field.textInput.textEdited()
    }

    function accept(dialog) {
        verify(dialog.positiveButton.enabled)
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
    }

    function test_gsmSeconds_data() {
        return [
            { tag: "whole", stored: 8000, shown: 8, written: 8000 },
            { tag: "fraction dropped", stored: 8500, shown: 8, written: 8000 },
            { tag: "an hour", stored: 3600000, shown: 3600, written: 3600000 }
        ]
    }

    function test_gsmSeconds(data) {
        pirunSettings.smsSendIntervalMSec = data.stored
        const dialog = openDialog("gsmDialog")
        const delay = find(dialog, "gsmDelayField")
        compare(delay.textInput.text, String(data.shown))
        compare(find(delay, "secondsUnit").text, " сек")
        accept(dialog)
        compare(pirunSettings.smsSendIntervalMSec, data.written)
    }

    function test_gsmLimits_data() {
        return [
            { tag: "delay above", field: "gsmDelayField", typed: "5000", value: 3600 },
            { tag: "delay below", field: "gsmDelayField", typed: "0", value: 1 },
            { tag: "time-out above", field: "gsmTimeoutField", typed: "4000", value: 3600 },
            { tag: "time-out below", field: "gsmTimeoutField", typed: "5", value: 20 }
        ]
    }

    function test_gsmLimits(data) {
        const dialog = openDialog("gsmDialog")
        const field = find(dialog, data.field)
        type(field, data.typed)
        compare(field.value, data.value)
        verify(field.hasError)
        verify(dialog.positiveButton.enabled, "GSM \"Ок\" stays enabled")
    }

    function test_gsmWritesInOrder() {
        modemManager.comPorts = ["/dev/ttyS0", "/dev/ttyUSB0"]
        const dialog = openDialog("gsmDialog")
        mouseClick(find(dialog, "gsmEnabledBox"))
        type(find(dialog, "gsmDelayField"), "12")
        find(dialog, "gsmPortMenu").selectedIndex = 2
        find(dialog, "gsmMethodMenu").selectedIndex = 2
        type(find(dialog, "gsmTimeoutField"), "300")
        pirunSettings.log.clear()
        accept(dialog)
        compare(pirunSettings.log.names(),
                ["gsmEnabled", "smsSendIntervalMSec", "gsmPort", "gsmSmsMethod", "smsResponseTimeoutSeconds"])
        compare(pirunSettings.gsmEnabled, false)
        compare(pirunSettings.smsSendIntervalMSec, 12000)
        compare(pirunSettings.gsmPort, "/dev/ttyUSB0")
        compare(pirunSettings.gsmSmsMethod, 2)
        compare(pirunSettings.smsResponseTimeoutSeconds, 300)
    }

    function test_gsmUnchangedWritesNothing() {
        const dialog = openDialog("gsmDialog")
        compare(find(dialog, "gsmMethodMenu").selectedText, "Авто")
        compare(find(dialog, "gsmPortMenu").selectedText, "Авто")
        pirunSettings.log.clear()
        accept(dialog)
        compare(pirunSettings.log.count(), 0)
    }

    function test_cancelWritesNothing_data() {
        return [{ tag: "gsm", dialog: "gsmDialog", field: "gsmDelayField" },
                { tag: "lora", dialog: "loraDialog", field: "loraDelayField" },
                { tag: "android", dialog: "androidDialog", field: "androidDelayField" }]
    }

    function test_cancelWritesNothing(data) {
        const dialog = openDialog(data.dialog)
        type(find(dialog, data.field), "77")
        pirunSettings.log.clear()
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog, "visible", false)
        compare(pirunSettings.log.count(), 0)
        dialog.open()
        tryCompare(dialog, "opened", true)
        compare(find(dialog, data.field).value, data.dialog === "loraDialog" ? 1 : 8)
    }

    function test_loraDefaults() {
        const dialog = openDialog("loraDialog")
        compare(find(dialog, "loraFrequencyField").textInput.text, "434")
        compare(find(dialog, "loraPowerField").textInput.text, "20")
        compare(find(dialog, "loraBandwidthMenu").selectedText, "62.5 кГц")
        compare(find(dialog, "loraSpreadingMenu").selectedText, "12")
        compare(find(dialog, "loraCodingMenu").selectedText, "4")
        compare(find(dialog, "loraDelayField").textInput.text, "1")
        verify(find(dialog, "loraEnabledBox").checked)
        compare(find(dialog, "loraPortMenu").selectedText, "Авто")
    }

    function test_loraFrequency_data() {
        return [
            { tag: "lower band", typed: "433.92", ok: true, hertz: 433920000 },
            { tag: "lower band bottom", typed: "410", ok: true, hertz: 410000000 },
            { tag: "lower band top", typed: "510", ok: true, hertz: 510000000 },
            { tag: "upper band bottom", typed: "862", ok: true, hertz: 862000000 },
            { tag: "upper band", typed: "868.1", ok: true, hertz: 868100000 },
            { tag: "upper band top", typed: "893", ok: true, hertz: 893000000 },
            { tag: "six decimals", typed: "868.123456", ok: true, hertz: 868123456 },
            { tag: "gap", typed: "600", ok: false },
            { tag: "just above the lower band", typed: "510.000001", ok: false },
            { tag: "above the top", typed: "900", ok: false },
            { tag: "below the bottom", typed: "400", ok: false }
        ]
    }

    function test_loraFrequency(data) {
        const dialog = openDialog("loraDialog")
        const field = find(dialog, "loraFrequencyField")
        type(field, data.typed)
        compare(field.hasError, !data.ok)
        compare(dialog.positiveButton.enabled, data.ok)
        if (!data.ok) {
            compare(field.errorText, "Значение от 410 до 510 или от 862 до 893")
            return
        }
        pirunSettings.log.clear()
        accept(dialog)
        compare(pirunSettings.log.names(), ["loraConfig"])
        const config = pirunSettings.loraConfig
        compare(config.frequency, data.hertz)
        compare(Object.keys(config).sort(), ["bandwidth", "codingRate", "frequency", "power", "spreadingFactor"])
    }

    function test_loraPowerAndDelayErrors_data() {
        return [{ tag: "power", field: "loraPowerField", typed: "31" },
                { tag: "power low", field: "loraPowerField", typed: "9" },
                { tag: "delay", field: "loraDelayField", typed: "0" }]
    }

    function test_loraPowerAndDelayErrors(data) {
        const dialog = openDialog("loraDialog")
        type(find(dialog, data.field), data.typed)
        verify(!dialog.positiveButton.enabled)
    }

    function test_loraWritesInOrder() {
        pirunSettings.loraConfig = { "frequency": 868100000, "power": 14, "bandwidth": 9, "spreadingFactor": 7,
                                     "codingRate": 1 }
        const dialog = openDialog("loraDialog")
        compare(find(dialog, "loraFrequencyField").textInput.text, "868.1")
        compare(find(dialog, "loraBandwidthMenu").selectedText, "500 кГц")
        compare(find(dialog, "loraSpreadingMenu").selectedText, "7")
        compare(find(dialog, "loraCodingMenu").selectedText, "1")
        mouseClick(find(dialog, "loraEnabledBox"))
        type(find(dialog, "loraDelayField"), "3")
        find(dialog, "loraBandwidthMenu").selectedIndex = 1
        find(dialog, "loraSpreadingMenu").selectedIndex = 4
        find(dialog, "loraCodingMenu").selectedIndex = 2
        type(find(dialog, "loraPowerField"), "17")
        pirunSettings.log.clear()
        accept(dialog)
        compare(pirunSettings.log.names(), ["loraEnabled", "loraSendIntervalMSec", "loraConfig"])
        compare(pirunSettings.loraSendIntervalMSec, 3000)
        compare(pirunSettings.loraConfig, { "frequency": 868100000, "power": 17, "bandwidth": 7,
                                            "spreadingFactor": 10, "codingRate": 3 })
    }

    // A code outside the menu leaves it unselected and is written back unchanged.
    function test_loraOddCodesKept() {
        pirunSettings.loraConfig = { "frequency": 434000000, "power": 20, "bandwidth": 3, "spreadingFactor": 12,
                                     "codingRate": 4 }
        const dialog = openDialog("loraDialog")
        compare(find(dialog, "loraBandwidthMenu").selectedIndex, -1)
        accept(dialog)
        compare(pirunSettings.loraConfig.bandwidth, 3)
    }

    function test_ports_data() {
        return [
            { tag: "auto", stored: "", rows: ["Авто", "/dev/ttyS0", "/dev/ttyUSB0"], selected: 0, pick: 0, written: "" },
            { tag: "listed", stored: "/dev/ttyUSB0", rows: ["Авто", "/dev/ttyS0", "/dev/ttyUSB0"], selected: 2,
              pick: -1, written: "/dev/ttyUSB0" },
            { tag: "gone port kept last", stored: "/dev/ttyACM3", rows: ["Авто", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM3"],
              selected: 3, pick: -1, written: "/dev/ttyACM3" },
            { tag: "auto chosen", stored: "/dev/ttyACM3", rows: ["Авто", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM3"],
              selected: 3, pick: 0, written: "" }
        ]
    }

    function test_ports(data) {
        modemManager.comPorts = ["/dev/ttyS0", "/dev/ttyUSB0"]
        pirunSettings.loraPort = data.stored
        const dialog = openDialog("loraDialog")
        const menu = find(dialog, "loraPortMenu")
        const rows = []
        for (let i = 0; i < menu.count; ++i)
            rows.push(menu.get(i).text)
        compare(rows, data.rows)
        compare(menu.selectedIndex, data.selected)
        if (data.pick >= 0)
            menu.selectedIndex = data.pick
        accept(dialog)
        compare(pirunSettings.loraPort, data.written)
    }

    function test_android_data() {
        return [
            { tag: "no cards", cards: [], stored: -1, rows: ["Авто"], selected: 0, pick: -1, written: -1 },
            { tag: "second card", cards: ["SIM 1", "SIM 2"], stored: -1, rows: ["Авто", "SIM 1", "SIM 2"], selected: 0,
              pick: 2, written: 1 },
            { tag: "stored first", cards: ["SIM 1", "SIM 2"], stored: 0, rows: ["Авто", "SIM 1", "SIM 2"], selected: 1,
              pick: -1, written: 0 }
        ]
    }

    function test_android(data) {
        modemManager.simCards = data.cards
        pirunSettings.androidSIMIndex = data.stored
        const dialog = openDialog("androidDialog")
        const menu = find(dialog, "androidSimMenu")
        compare(menu.count, data.rows.length)
        compare(menu.selectedText, data.rows[data.selected])
        if (data.pick >= 0)
            menu.selectedIndex = data.pick
        type(find(dialog, "androidTimeoutField"), "60")
        pirunSettings.log.clear()
        accept(dialog)
        const names = pirunSettings.log.names()
        compare(names.indexOf("smsResponseTimeoutSeconds"), 0)
        compare(pirunSettings.androidSIMIndex, data.written)
        compare(pirunSettings.smsResponseTimeoutSeconds, 60)
    }
}
