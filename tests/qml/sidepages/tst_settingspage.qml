import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import SettingsPage 1.0 as Settings

// The settings page over the fake settings and modem manager: rows, their texts and enabling,
// the writes of the check boxes and the value dialogs.
PageTestCase {
    name: "SettingsPage"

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

    function showPage() {
        const window = createWindow(shellWindow)
        window.pageStack.push(settingsPage, {}, QC2.StackView.Immediate)
        waitForFrame(window.contentItem)
        return window
    }

    function test_formatMinutes_data() {
        return [
            { tag: "zero", minutes: 0, text: "0 мин " },
            { tag: "minutes", minutes: 45, text: "45 мин " },
            { tag: "whole hours", minutes: 120, text: "2 ч " },
            { tag: "hours and minutes", minutes: 90, text: "1 ч 30 мин " },
            { tag: "whole days", minutes: 2880, text: "2 д " },
            { tag: "days and hours", minutes: 1500, text: "1 д 1 ч " },
            { tag: "days and minutes only", minutes: 1445, text: "1 д 5 мин " },
            { tag: "all three", minutes: 1440 + 180 + 7, text: "1 д 3 ч 7 мин " }
        ]
    }

    function test_formatMinutes(data) {
        const window = showPage()
        compare(window.pageStack.currentItem.formatMinutes(data.minutes), data.text)
    }

    function test_connectionRows_data() {
        return [
            { tag: "AT modem", gsm: "ATModem (/dev/ttyUSB0)", lora: "LoRa (/dev/ttyUSB1; break: 50ms)", enabled: true,
              gsmText: "GSM модем [ATModem (/dev/ttyUSB0)]", loraText: "LoRa модем [LoRa (/dev/ttyUSB1; break: 50ms)]" },
            { tag: "debug", gsm: "Debug Modem", lora: "Debug Modem", enabled: true, gsmText: "ОТЛАДКА", loraText: "ОТЛАДКА" },
            { tag: "android", gsm: "Android", lora: "", enabled: true, gsmText: "Android SMS", loraText: "Недоступна" },
            { tag: "disabled, none", gsm: "", lora: "", enabled: false, gsmText: "Отключена", loraText: "Отключена" },
            { tag: "enabled, none", gsm: "", lora: "", enabled: true, gsmText: "Недоступна", loraText: "Недоступна" }
        ]
    }

    function test_connectionRows(data) {
        pirunSettings.gsmEnabled = data.enabled
        pirunSettings.loraEnabled = data.enabled
        const window = showPage()
        modemManager.gsmModemName = data.gsm
        modemManager.loraModemName = data.lora
        compare(find(window, "smsRow").valueText, data.gsmText)
        compare(find(window, "loraRow").valueText, data.loraText)
        compare(find(window, "smsRow").subText, "Задержка между SMS: 8 сек")
        compare(find(window, "loraRow").subText, "Задержка между сообщениями: 1 сек")
    }

    function test_valuesShown() {
        pirunSettings.smsCounterInterval = 7
        pirunSettings.smsSendIntervalMSec = 8999
        const window = showPage()
        compare(find(window, "expirationRow").valueText, "1 ч ")
        compare(find(window, "timeSkewRow").valueText, "10 мин ")
        compare(find(window, "refreshIntervalRow").valueText, "1 д ")
        compare(find(window, "smsCounterIntervalRow").valueText, "N/A")
        compare(find(window, "smsCounterLimitRow").valueText, "100")
        compare(find(window, "smsRow").subText, "Задержка между SMS: 8 сек")
        pirunSettings.smsCounterInterval = 2
        compare(find(window, "smsCounterIntervalRow").valueText, "Квартал")
        for (const name of ["colorErrorRow", "colorOkRow", "colorWaitingRow", "colorNotRespondingRow", "colorNeedsUpdateRow"])
            compare(find(find(window, name), "swatch").color, pirunSettings[name.replace("Row", "")], name)
    }

    function test_checkBoxes_data() {
        return [
            { tag: "dark theme", box: "darkThemeBox", setting: "darkTheme" },
            { tag: "modem status", box: "showModemStatusBox", setting: "showModemStatus" },
            { tag: "extended buttons", box: "showExtendedButtonsBox", setting: "showExtendedButtons" },
            { tag: "refresh status", box: "refreshStatusBox", setting: "refreshStatus" },
            { tag: "schedule execution", box: "checkScheduleExecutionBox", setting: "checkScheduleExecution" },
            { tag: "refresh statistics", box: "refreshStatisticsBox", setting: "refreshStatistics" },
            { tag: "status on start", box: "refreshStatusOnStartupBox", setting: "refreshStatusOnStartup" },
            { tag: "statistics on start", box: "refreshStatisticsOnStartupBox", setting: "refreshStatisticsOnStartup" },
            { tag: "sms counter", box: "showSmsCounterBox", setting: "showSmsCounter" }
        ]
    }

    // A click writes the setting; a change from elsewhere moves the box, also after clicks.
    function test_checkBoxes(data) {
        const window = showPage()
        const box = find(window, data.box)
        const flickable = find(window, "settingsFlickable")
        flickable.contentY = Math.max(0, Math.min(box.mapToItem(flickable.contentItem, 0, 0).y,
                                                  flickable.contentHeight - flickable.height))
        const start = pirunSettings[data.setting]
        compare(box.checked, start)
        mouseClick(box)
        compare(pirunSettings[data.setting], !start)
        compare(pirunSettings.log.args(data.setting), [!start])
        mouseClick(find(box, "checkbox"))
        compare(pirunSettings[data.setting], start)
        pirunSettings[data.setting] = !start
        compare(box.checked, !start)
    }

    function test_enabling_data() {
        return [
            { tag: "counter off", counter: false, limit: true, statistics: false,
              enabled: { smsCounterIntervalRow: false, useSmsCounterLimitBox: false, smsCounterLimitRow: false,
                         refreshIntervalRow: false } },
            { tag: "counter on, limit off", counter: true, limit: false, statistics: true,
              enabled: { smsCounterIntervalRow: true, useSmsCounterLimitBox: true, smsCounterLimitRow: false,
                         refreshIntervalRow: true } },
            { tag: "both on", counter: true, limit: true, statistics: true,
              enabled: { smsCounterIntervalRow: true, useSmsCounterLimitBox: true, smsCounterLimitRow: true,
                         refreshIntervalRow: true } }
        ]
    }

    function test_enabling(data) {
        pirunSettings.showSmsCounter = data.counter
        pirunSettings.useSmsCounterLimit = data.limit
        pirunSettings.refreshStatistics = data.statistics
        const window = showPage()
        const flickable = find(window, "settingsFlickable")
        flickable.contentY = flickable.contentHeight - flickable.height
        waitForFrame(window.contentItem)
        pirunSettings.log.clear()
        for (const name in data.enabled) {
            const row = find(window, name)
            compare(row.enabled, data.enabled[name], name)
            if (!data.enabled[name])
                mouseClick(row)
        }
        // Inert rows neither write nor open anything.
        compare(pirunSettings.log.count(), 0)
        for (const name of ["smsCounterLimitDialog", "smsCounterIntervalDialog", "refreshIntervalDialog"])
            verify(!find(window, name).visible, name)
    }

    function test_intervalDialogs_data() {
        return [
            { tag: "expiration, hours", row: "expirationRow", dialog: "expirationDialog",
              setting: "statusUpdateExpirationMinutes", stored: 120, count: 2, unit: 1, typed: "3", written: 180 },
            { tag: "time skew, minutes", row: "timeSkewRow", dialog: "timeSkewDialog",
              setting: "maxTimeSkewMinutes", stored: 90, count: 90, unit: 0, typed: "15", written: 15 },
            { tag: "statistics, days", row: "refreshIntervalRow", dialog: "refreshIntervalDialog",
              setting: "refreshIntervalMinutes", stored: 1440, count: 1, unit: 2, typed: "2", written: 2880 }
        ]
    }

    // The dialog splits the stored minutes into a count and a unit and writes the product back.
    function test_intervalDialogs(data) {
        pirunSettings.refreshStatistics = true
        pirunSettings[data.setting] = data.stored
        const window = showPage()
        const dialog = find(window, data.dialog)
        const row = find(window, data.row)
        const flickable = find(window, "settingsFlickable")
        flickable.contentY = Math.max(0, Math.min(row.mapToItem(flickable.contentItem, 0, 0).y,
                                                  flickable.contentHeight - flickable.height))
        mouseClick(row)
        tryCompare(dialog, "opened", true)
        compare(dialog.implicitWidth, 520)
        const selector = find(dialog, "intervalSelector")
        compare(find(selector, "intervalValue").value, data.count)
        compare(find(selector, "intervalUnit").selectedIndex, data.unit)

        // "Отмена" writes nothing and the next opening shows the stored value again.
        find(selector, "intervalValue").textInput.text = "7"
        find(selector, "intervalValue").textInput.textEdited()
        pirunSettings.log.clear()
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog, "visible", false)
        compare(pirunSettings.log.count(), 0)

        mouseClick(row)
        tryCompare(dialog, "opened", true)
        const value = find(find(dialog, "intervalSelector"), "intervalValue")
        compare(value.value, data.count)
        value.textInput.text = data.typed
        value.textInput.textEdited()
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
        compare(pirunSettings[data.setting], data.written)
    }

    function test_smsCounterDialogs() {
        pirunSettings.showSmsCounter = true
        pirunSettings.useSmsCounterLimit = true
        const window = showPage()
        const flickable = find(window, "settingsFlickable")
        flickable.contentY = flickable.contentHeight - flickable.height
        waitForFrame(window.contentItem)

        const periodDialog = find(window, "smsCounterIntervalDialog")
        mouseClick(find(window, "smsCounterIntervalRow"))
        tryCompare(periodDialog, "opened", true)
        compare(periodDialog.implicitWidth, 320)
        const menu = find(periodDialog, "smsCounterIntervalMenu")
        compare(menu.selectedText, "Месяц")
        menu.selectedIndex = 3
        mouseClick(find(periodDialog, "dialogPositiveButton"))
        tryCompare(periodDialog, "visible", false)
        compare(pirunSettings.smsCounterInterval, 3)

        const limitDialog = find(window, "smsCounterLimitDialog")
        mouseClick(find(window, "smsCounterLimitRow"))
        tryCompare(limitDialog, "opened", true)
        const field = find(limitDialog, "smsCounterLimitField")
        compare(field.value, 100)
        compare(field.label, "Значение")
        field.textInput.forceActiveFocus()
        field.textInput.text = "-5"
        field.textInput.textEdited()
        verify(field.hasError)
        compare(field.errorText, "Значение от 0")
        field.textInput.text = "250"
        field.textInput.textEdited()
        mouseClick(find(limitDialog, "dialogPositiveButton"))
        tryCompare(limitDialog, "visible", false)
        compare(pirunSettings.smsCounterLimit, 250)
    }

    function test_colourRow() {
        const window = showPage()
        const row = find(window, "colorOkRow")
        const picker = find(window, "colorPicker")
        const flickable = find(window, "settingsFlickable")
        flickable.contentY = Math.min(row.mapToItem(flickable.contentItem, 0, 0).y, flickable.contentHeight - flickable.height)
        waitForFrame(window.contentItem)
        mouseClick(row)
        tryCompare(picker, "opened", true)
        picker.onSelectedCallback("#2196f3")
        compare(String(pirunSettings.colorOk), "#2196f3")
        compare(String(find(row, "swatch").color), "#2196f3")
        picker.close()
        tryCompare(picker, "visible", false)
    }

    function test_modemRowsOpenTheirDialogs() {
        const window = showPage()
        mouseClick(find(window, "smsRow"))
        tryCompare(find(window, "gsmDialog"), "opened", true)
        compare(find(find(window, "gsmDialog"), "dialogTitle").text, "Настройки GSM")
        find(window, "gsmDialog").close()
        tryCompare(find(window, "gsmDialog"), "visible", false)
        mouseClick(find(window, "loraRow"))
        tryCompare(find(window, "loraDialog"), "opened", true)
        compare(find(find(window, "loraDialog"), "dialogTitle").text, "Настройки LoRa")
        find(window, "loraDialog").close()
        tryCompare(find(window, "loraDialog"), "visible", false)
    }
}
