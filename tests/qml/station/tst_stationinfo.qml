import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtTest
import PageTest
import StationObject 1.0
import "qrc:/" as Main

PageTestCase {
    name: "StationInfo"

    Component {
        id: infoComponent

        Main.StationInfo {
            width: 1000
            height: 600
        }
    }

    function newStation(properties) {
        return fakes.createStation(Object.assign({
            "name": "Котельная", "phone": "+70000000001", "password": "pass", "modemType": StationEnums.Type.GSM,
            "mode": StationEnums.Mode.Manual, "state": [0, 1]
        }, properties === undefined ? {} : properties))
    }

    function createInfo(station) {
        const info = createPage(infoComponent, { "object": station })
        waitForFrame(info, 5000)
        return info
    }

    // Scrolls the row into view and clicks it.
    function clickRow(info, rowName) {
        const row = find(info, rowName)
        const flickable = info.flickable
        flickable.contentY = Math.max(0, Math.min(row.mapToItem(flickable.contentItem, 0, 0).y - 100,
                                                  flickable.contentHeight - flickable.height))
        waitForFrame(info, 5000)
        mouseClick(row)
    }

    function rowValue(info, name) {
        return find(info, name).valueText
    }

    function openDialog(info, rowName, dialog) {
        clickRow(info, rowName)
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function accept(dialog) {
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
    }

    function cancel(dialog) {
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog, "visible", false)
    }

    function test_unknownValues() {
        const info = createInfo(newStation())
        compare(rowValue(info, "alertPhonesRow"), "Неизвестно")
        compare(rowValue(info, "alertTargetsRow"), "Неизвестно")
        compare(rowValue(info, "timeRow"), "Неизвестно")
        compare(find(info, "timeRow").subText, "")
        compare(rowValue(info, "contactorRow"), "По-умолчанию")
        compare(rowValue(info, "meterRow"), "По-умолчанию")
        compare(rowValue(info, "coordinatesRow"), "Неизвестно")
        compare(rowValue(info, "temperatureRow"), "Неизвестно")
        compare(rowValue(info, "rssiRow"), "Неизвестно")
        compare(rowValue(info, "poweronRow"), "Неизвестно")
        compare(rowValue(info, "sentMessagesRow"), "Неизвестно")
        compare(rowValue(info, "sentByIntervalRow"), "0")
        compare(rowValue(info, "energyRow"), "Неизвестно")
        compare(rowValue(info, "powerRow"), "Неизвестно")
        compare(rowValue(info, "passwordRow"), "****")
        compare(rowValue(info, "modemTypeRow"), "GSM")
        compare(find(info, "phoneRow").text, "Телефон")
    }

    function test_knownValues() {
        const station = newStation({
            "alertPhones": ["+71", "", "+72"], "alertTargets": { "plusPercent": 10, "minusPercent": 5.5 },
            "timezoneHours": 3, "currentTime": new Date(2026, 4, 6, 7, 8), "contactorAddress": 4,
            "meterAddress": "17", "coordinates": [55.75, 37.5], "temperature": 21, "rssi": -70,
            "poweronTime": new Date(2026, 0, 2, 3, 4), "sentMessages": 12, "sentMessagesByInterval": 3,
            "electricalSummary": { "P": 1234.567, "Q": 0 }, "electricalData": { "p1": 10.4, "p2": 20.5, "p3": 0 },
            "modemType": StationEnums.Type.LoRa, "powerControl": StationEnums.PowerControl.ControlRavelux
        })
        const info = createInfo(station)
        compare(rowValue(info, "alertPhonesRow"), "+71, +72")
        compare(rowValue(info, "alertTargetsRow"), "+10% -5.5%")
        compare(rowValue(info, "timeRow"), "2026-05-06 07:08")
        compare(find(info, "timeRow").subText, "Часовой пояс: +3")
        compare(rowValue(info, "contactorRow"), "4")
        compare(rowValue(info, "meterRow"), "17")
        compare(rowValue(info, "coordinatesRow"), "Широта: 55.75, Долгота: 37.5")
        compare(rowValue(info, "temperatureRow"), "21")
        compare(rowValue(info, "rssiRow"), "-70 dBm")
        compare(rowValue(info, "poweronRow"), "2026-01-02 03:04")
        compare(rowValue(info, "sentMessagesRow"), "12")
        compare(rowValue(info, "sentByIntervalRow"), "3")
        compare(rowValue(info, "energyRow"), "1234.57 кВт-ч")
        compare(rowValue(info, "powerRow"), "10 + 21 + 0 = 31 Вт")
        compare(rowValue(info, "modemTypeRow"), "LoRa")
        compare(find(info, "phoneRow").text, "LoRa-адрес")
        compare(rowValue(info, "dimmingRow"), "Ravelux")
        verify(find(info, "manualControl").dimmingEnabled)
        station.alertPhones = ["", ""]
        compare(rowValue(info, "alertPhonesRow"), "Отсутствуют")
        station.timezoneHours = -2
        compare(find(info, "timeRow").subText, "Часовой пояс: -2")
    }

    function test_stationReplyClearsPendingEdit() {
        const station = newStation({ "timezoneHours": 1, "contactorAddress": 2, "coordinates": [1, 2] })
        const info = createInfo(station)
        info.mode = StationEnums.Mode.Auto
        info.modeModified = true
        info.setLineState(0, 1)
        info.timezoneHours = 4
        info.timeModified = true
        info.contactorAddress = 8
        info.contactorModified = true
        info.coordinates = [5, 6]
        info.coordinatesModified = true
        verify(info.anyModified)
        station.mode = StationEnums.Mode.Auto
        verify(!info.modeModified)
        station.state = [1, 1]
        verify(!info.statusModified)
        compare(info.status, [1, 1])
        station.timezoneHours = 4
        verify(!info.timeModified)
        station.contactorAddress = 3
        verify(!info.contactorModified)
        compare(info.contactorAddress, 3)
        station.coordinates = [7, 8]
        verify(!info.coordinatesModified)
        verify(!info.anyModified)
    }

    function test_pendingIcons() {
        const info = createInfo(newStation())
        compare(find(info, "nameRow").icon.name, "")
        info.name = "Другое"
        compare(find(info, "nameRow").icon.name, "content/save")
        verify(info.anyModified)
        info.name = "Котельная"
        verify(!info.anyModified)
        info.transformationRatioU = 2
        compare(find(info, "ratiosRow").icon.name, "content/save")
        compare(rowValue(info, "ratiosRow"), "K(I) = 1 K(U) = 2")
    }

    function test_floatingSaveButton() {
        const info = createInfo(newStation())
        const button = find(info, "floatingSaveButton")
        verify(!button.visible)
        info.alertPhonesModified = true
        verify(button.visible)
        leftSidebar.mobileAspect = true
        verify(!button.visible)
        leftSidebar.mobileAspect = false
        pirunSettings.showExtendedButtons = false
        verify(!button.visible)
    }

    function test_clearMessages() {
        logListModel.rows = [{ "phone": "+70000000001", "type": "alert", "message": "a", "time": new Date(), "seen": false }]
        const info = createInfo(newStation())
        const row = find(info, "messagesRow")
        verify(row.visible)
        mouseClick(find(info, "clearMessagesButton"))
        compare(logListModel.log.args("seenForPhone"), ["+70000000001"])
        verify(!row.visible)
    }

    function test_tariffWritesAtOnce() {
        const station = newStation()
        const info = createInfo(station)
        const row = find(info, "tariffRow")
        verify(!row.checked)
        verify(!find(info, "tariffRow0").enabled)
        clickRow(info, "tariffRow")
        compare(station.log.args("tarifficatorEnabled"), [true])
        verify(find(info, "tariffRow0").enabled)
        station.tarifficatorEnabled = false
        verify(!row.checked)
    }

    function test_timeDialogZones() {
        const info = createInfo(newStation())
        const dialog = openDialog(info, "timeRow", info.timeDialog)
        const zones = find(dialog.item, "zoneField")
        compare(zones.count, 27)
        compare(zones.get(0).modelData, "UTC-12:00")
        compare(zones.get(12).modelData, "UTC+00:00")
        compare(zones.get(15).modelData, "UTC+03:00")
        compare(zones.get(26).modelData, "UTC+14:00")
        // A station without a zone opens on UTC+00:00.
        compare(zones.selectedText, "UTC+00:00")
        zones.selectedIndex = 15
        accept(dialog)
        compare(info.timezoneHours, 3)
        verify(info.timeModified)
        const again = openDialog(info, "timeRow", info.timeDialog)
        compare(find(again.item, "zoneField").selectedText, "UTC+03:00")
        cancel(again)
    }

    function test_passwordRemoteThenCancel() {
        const info = createInfo(newStation())
        const dialog = openDialog(info, "passwordRow", info.passwordDialog)
        verify(!find(dialog.item, "remoteWarning").visible)
        mouseClick(find(dialog.item, "remoteButton"))
        verify(find(dialog.item, "remoteWarning").visible)
        cancel(dialog)
        verify(!info.passwordChangeRemote)

        const second = openDialog(info, "passwordRow", info.passwordDialog)
        mouseClick(find(second.item, "remoteButton"))
        find(second.item, "passwordField").text = "NEW_1"
        accept(second)
        verify(info.passwordChangeRemote)
        compare(info.password, "NEW_1")
    }

    function test_passwordField_data() {
        return [
            { tag: "GSM empty", type: StationEnums.Type.GSM, text: "", ok: false },
            { tag: "GSM eight", type: StationEnums.Type.GSM, text: "abcdefgh", ok: true },
            { tag: "LoRa empty", type: StationEnums.Type.LoRa, text: "", ok: true }
        ]
    }

    function test_passwordField(data) {
        const info = createInfo(newStation({ "modemType": data.type }))
        const dialog = openDialog(info, "passwordRow", info.passwordDialog)
        const field = find(dialog.item, "passwordField")
        compare(field.characterLimit, data.type === StationEnums.Type.GSM ? 8 : 16)
        field.text = data.text
        compare(find(dialog, "dialogPositiveButton").enabled, data.ok)
        cancel(dialog)
    }

    function test_radioDialog() {
        const info = createInfo(newStation())
        const dialog = openDialog(info, "radioRow", info.radioDialog)
        const content = dialog.item
        const frequency = find(content, "radioFrequencyField")
        compare(find(content, "radioAddressField").text, "+70000000001")
        frequency.forceActiveFocus()
        frequency.textInput.text = "600"
        frequency.textInput.textEdited()
        verify(frequency.hasError)
        compare(frequency.errorText, "Значение от 410 до 510 или от 862 до 893")
        verify(!find(dialog, "dialogPositiveButton").enabled)

        find(content, "radioAddressField").text = "2A"
        frequency.textInput.text = "433.175"
        frequency.textInput.textEdited()
        verify(!frequency.hasError)
        verify(find(dialog, "dialogPositiveButton").enabled)
        const power = find(content, "radioPowerField")
        power.textInput.text = "17"
        power.textInput.textEdited()
        find(content, "radioBandwidthField").selectedIndex = 2
        compare(find(content, "radioBandwidthField").selectedText, "250 кГц")
        find(content, "radioSpreadingField").selectedIndex = 4
        find(content, "radioCodingField").selectedIndex = 1
        accept(dialog)
        compare(info.remoteRadioConfig, { "address": "2A", "frequency": 433175000, "power": 17, "bandwidth": 8,
                                          "spreadingFactor": 10, "codingRate": 2 })
        verify(info.remoteRadioConfigModified)

        // Reopened, it starts from the pending settings.
        const again = openDialog(info, "radioRow", info.radioDialog)
        compare(find(again.item, "radioAddressField").text, "2A")
        compare(find(again.item, "radioFrequencyField").value, 433.175)
        compare(find(again.item, "radioSpreadingField").selectedText, "10")
        cancel(again)
    }

    function test_alertPhonesDialog() {
        const info = createInfo(newStation({ "alertPhones": ["+7 111 111-11-11"] }))
        let dialog = openDialog(info, "alertPhonesRow", info.alertPhonesDialog)
        const add = find(dialog.item, "addAlertPhoneButton")
        for (let i = 0; i < 6; ++i) {
            if (add.enabled)
                mouseClick(add)
        }
        compare(find(dialog.item, "alertPhoneFields").count, 5)
        verify(!add.enabled)
        mouseClick(find(dialog.item, "alertPhoneDelete0"))
        compare(find(dialog.item, "alertPhoneFields").count, 4)
        cancel(dialog)
        compare(info.alertPhones, ["+7 111 111-11-11"])
        verify(!info.alertPhonesModified)

        dialog = openDialog(info, "alertPhonesRow", info.alertPhonesDialog)
        mouseClick(find(dialog.item, "addAlertPhoneButton"))
        accept(dialog)
        compare(info.alertPhones, ["+7 111 111-11-11", ""])
        verify(info.alertPhonesModified)
    }

    function test_numberDialogs() {
        const info = createInfo(newStation())
        let dialog = openDialog(info, "contactorRow", info.numberDialog)
        compare(dialog.title, "Установить адрес контактора")
        compare(find(dialog.item, "numberField").value, 2)
        compare(find(dialog.item, "numberField").maximumValue, 255)
        accept(dialog)
        compare(info.contactorAddress, 2)
        verify(info.contactorModified)
        dialog = openDialog(info, "meterRow", info.numberDialog)
        compare(dialog.title, "Установить адрес счетчика")
        compare(find(dialog.item, "numberField").value, 1)
        compare(find(dialog.item, "numberField").maximumValue, 99999999)
        cancel(dialog)
        verify(!info.meterModified)
    }

    function test_phoneDialogByType_data() {
        return [
            { tag: "GSM", type: StationEnums.Type.GSM, title: "Смена номера", mask: "+9 999 999-99-99" },
            { tag: "LoRa", type: StationEnums.Type.LoRa, title: "Смена адреса", mask: "" },
            { tag: "disabled", type: StationEnums.Type.None, title: "Смена идентификатора", mask: "" }
        ]
    }

    function test_phoneDialogByType(data) {
        const info = createInfo(newStation({ "modemType": data.type }))
        const dialog = openDialog(info, "phoneRow", info.phoneDialog)
        compare(dialog.title, data.title)
        compare(find(dialog.item, "phoneField").inputMask.split(";")[0], data.mask)
        cancel(dialog)
    }
}
