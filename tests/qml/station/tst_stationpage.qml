import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtTest
import PageTest
import StationObject 1.0
import "qrc:/" as Main

PageTestCase {
    name: "StationDisplayPage"

    Component {
        id: pageComponent

        Main.StationDisplayPage {
            width: 1000
            height: 600
        }
    }

    function newStation(properties) {
        return fakes.addStation(Object.assign({
            "name": "Котельная", "phone": "+70000000001", "password": "pass", "modemType": StationEnums.Type.GSM,
            "mode": StationEnums.Mode.Auto, "state": [0, 1]
        }, properties === undefined ? {} : properties))
    }

    function createStationPage(station) {
        const page = createPage(pageComponent, { "object": station })
        waitForRendering(page, 5000)
        station.log.clear()
        return page
    }

    // What the station was asked, without the change notifications its setters cause.
    function stationCalls(station) {
        const derived = ["phone", "password", "contactorAddress", "meterAddress"]
        return station.log.names().filter(name => derived.indexOf(name) < 0)
    }

    function clickMapRow(page) {
        const row = find(page.info, "mapRow")
        const flickable = page.info.flickable
        waitForRendering(page, 5000)
        flickable.contentY = Math.max(0, Math.min(row.mapToItem(flickable.contentItem, 0, 0).y - 100,
                                                  flickable.contentHeight - flickable.height))
        waitForRendering(page, 5000)
        mouseClick(row)
    }

    function editEverything(page) {
        const info = page.info
        info.name = "Школа"
        info.phone = "+7 000 000-00-02"
        info.password = "newpass"
        info.passwordChangeRemote = true
        info.modemType = StationEnums.Type.LoRa
        info.transformationRatioI = 2
        info.transformationRatioU = 3
        info.powerControl = StationEnums.PowerControl.ControlRavelux
        info.contactorAddress = 5
        info.contactorModified = true
        info.meterAddress = 77
        info.meterModified = true
        info.mode = StationEnums.Mode.Manual
        info.modeModified = true
        info.setLineState(0, StationEnums.State.Power50)
        info.timezoneHours = 3
        info.timeModified = true
        info.coordinates = [55.5, 37.25]
        info.coordinatesModified = true
        info.alertPhones = ["+7 111 111-11-11", ""]
        info.alertPhonesModified = true
        info.alertTargetValues = { "plusPercent": 10, "minusPercent": 20.5 }
        info.alertTargetValuesModified = true
        page.schedule.modified = true
        info.remoteRadioConfig = { "address": "2A", "frequency": 433175000, "power": 17, "bandwidth": 8,
                                   "spreadingFactor": 10, "codingRate": 2 }
        info.remoteRadioConfigModified = true
    }

    function test_saveOrder() {
        const station = newStation()
        const page = createStationPage(station)
        stationScheduleListModel.rows = [{ "type": 1, "offset": -60000, "status": [1, 0] }]
        editEverything(page)
        verify(page.info.anyModified)
        page.saveAction.trigger()
        compare(stationCalls(station), [
            "name", "setPhone", "setPasswordRemote", "setPasswordLocal", "modemType", "transformationRatioI",
            "transformationRatioU", "powerControl", "setRS485Addresses", "mode", "state", "timezoneHours",
            "coordinates", "alertPhones", "alertTargets", "schedule", "setRemoteRadioConfig"
        ])
        // The remote password change goes out with the new password, before it is set here.
        compare(station.log.args("setPasswordRemote"), ["newpass"])
        compare(station.log.args("setRS485Addresses"), [5, "77"])
        compare(station.log.arg("state"), [StationEnums.State.Power50, 1])
        compare(station.log.arg("alertTargets"), { "plusPercent": 10, "minusPercent": 20.5 })
        compare(station.log.arg("schedule")[0].offset, -60000)
        compare(station.log.args("setRemoteRadioConfig"), [433175000, 17, 8, 10, 2, "2A"])
        compare(snackbar.texts, ["Запущена запись и синхронизация шкафа управления 'Школа'"])
        verify(!page.info.anyModified)
        verify(!page.schedule.modified)
        verify(!page.info.passwordChangeRemote)
        compare(page.info.remoteRadioConfig, {})
    }

    function test_secondSaveSendsNoPasswordChange() {
        const station = newStation()
        const page = createStationPage(station)
        page.info.password = "other"
        page.info.passwordChangeRemote = true
        page.save()
        page.save()
        compare(station.log.count("setPasswordRemote"), 1)
        compare(snackbar.texts.length, 1)
    }

    function test_nothingEditedSendsNothing() {
        const station = newStation({ "timezoneHours": 3, "coordinates": [1, 2], "alertPhones": ["+71"] })
        const page = createStationPage(station)
        verify(!page.info.anyModified)
        page.save()
        compare(station.log.names(), [])
        compare(snackbar.log.count("open"), 0)
    }

    function test_rs485Addresses_data() {
        return [
            { tag: "both", contactor: true, meter: true, calls: ["setRS485Addresses"] },
            { tag: "contactor", contactor: true, meter: false, calls: ["contactorAddress"] },
            { tag: "meter", contactor: false, meter: true, calls: ["meterAddress"] }
        ]
    }

    function test_rs485Addresses(data) {
        const station = newStation()
        const page = createStationPage(station)
        if (data.contactor) {
            page.info.contactorAddress = 9
            page.info.contactorModified = true
        }
        if (data.meter) {
            page.info.meterAddress = 123
            page.info.meterModified = true
        }
        page.save()
        compare(station.log.names(), data.calls.concat(data.tag === "both" ? ["contactorAddress", "meterAddress"] : []))
        verify(!page.info.contactorModified)
        verify(!page.info.meterModified)
    }

    function test_addressClash_data() {
        return [
            { tag: "GSM", type: StationEnums.Type.GSM, title: "Ошибка номера", text: "Шкаф управления с таким номером уже существует" },
            { tag: "LoRa", type: StationEnums.Type.LoRa, title: "Ошибка адреса", text: "Шкаф управления с таким адресом уже существует" },
            { tag: "disabled", type: StationEnums.Type.None, title: "Ошибка адреса", text: "Шкаф управления с таким адресом уже существует" }
        ]
    }

    function test_addressClash(data) {
        const station = newStation({ "modemType": data.type, "setPhoneResult": false })
        const page = createStationPage(station)
        page.info.phone = "taken"
        page.info.timezoneHours = 5
        page.info.timeModified = true
        page.save()
        compare(errorDialog.title, data.title)
        compare(errorDialog.label, data.text)
        compare(errorDialog.buttonText, "Ок")
        compare(station.phone, "+70000000001")
        // The later edits are still written, and that is what the snackbar tells.
        compare(station.log.arg("timezoneHours"), 5)
        verify(station.log.seq("setPhone") < station.log.seq("timezoneHours"))
        compare(snackbar.texts, ["Запущена запись и синхронизация шкафа управления 'Котельная'"])
    }

    // A refused address was all there was to save: the refusal, and no word of a started write.
    function test_refusedAddressAloneStartsNothing_data() {
        return [
            { tag: "GSM", type: StationEnums.Type.GSM, phone: "+7 000 000-00-09" },
            { tag: "LoRa", type: StationEnums.Type.LoRa, phone: "115" }
        ]
    }

    function test_refusedAddressAloneStartsNothing(data) {
        const station = newStation({ "modemType": data.type, "setPhoneResult": false })
        const page = createStationPage(station)
        page.info.phone = data.phone
        page.save()
        compare(station.log.names(), ["setPhone"])
        compare(errorDialog.log.count("showError"), 1)
        compare(snackbar.log.count("open"), 0)
    }

    // A station that takes none of the writes (no transport): the flags go, the snackbar stays shut.
    function test_ignoredWritesStartNothing() {
        const station = newStation({ "ignoresWrites": true })
        const page = createStationPage(station)
        stationScheduleListModel.rows = [{ "type": 1, "offset": -60000, "status": [1, 0] }]
        editEverything(page)
        page.save()
        compare(snackbar.log.count("open"), 0)
        verify(!page.info.anyModified)
        verify(!page.schedule.modified)
        station.ignoresWrites = false
        page.info.alertPhones = ["+7 222 222-22-22"]
        page.info.alertPhonesModified = true
        page.save()
        compare(snackbar.log.count("open"), 1)
    }

    function test_timeWithoutZoneStaysPending() {
        const station = newStation()
        const page = createStationPage(station)
        page.info.timeModified = true
        page.save()
        verify(page.info.timeModified)
        compare(station.log.count("timezoneHours"), 0)
    }

    function test_manualModeAndLinesInOneSave() {
        const station = newStation({ "mode": StationEnums.Mode.Auto, "state": [0, 0] })
        const page = createStationPage(station)
        const control = find(page.info, "manualControl")
        control.autoModeChanged(StationEnums.Mode.Manual)
        verify(page.info.modeModified)
        compare(page.info.mode, StationEnums.Mode.Manual)
        control.lineStateChanged(1, StationEnums.State.On)
        verify(page.info.statusModified)
        compare(page.info.status, [0, 1])
        page.save()
        compare(station.log.names(), ["mode", "state"])
        compare(station.mode, StationEnums.Mode.Manual)
        compare(station.state, [0, 1])
    }

    function test_actionsPerTab_data() {
        return [
            { tag: "information", tab: 0, visible: ["refreshAction", "saveAction"] },
            { tag: "statistics", tab: 1, visible: ["refreshAction", "statisticsRequestAction", "exportAction"] },
            { tag: "schedule", tab: 2, visible: ["refreshAction", "saveAction"] }
        ]
    }

    function test_actionsPerTab(data) {
        const page = createStationPage(newStation())
        page.tabBar.currentIndex = data.tab
        const shown = page.appBar.visibleActions.map(action => action.objectName)
        compare(shown, data.visible)
        compare(page.appBar.overflowActions.length, 0)
    }

    function test_disabledStation() {
        const station = newStation({ "enabled": false })
        const page = createStationPage(station)
        const actions = {}
        for (let i = 0; i < page.actions.length; ++i)
            actions[page.actions[i].objectName] = page.actions[i]
        verify(!actions.refreshAction.enabled)
        verify(!actions.statisticsRequestAction.enabled)
        verify(actions.exportAction.enabled)
        verify(actions.saveAction.enabled)
        verify(!find(page, "scheduleTab").enabled)
        station.enabled = true
        verify(actions.refreshAction.enabled)
        verify(find(page, "scheduleTab").enabled)
    }

    function test_refreshOpensMenuForStation() {
        const page = createStationPage(newStation())
        page.actions[0].trigger()
        compare(refreshMenu.phones, ["+70000000001"])
        compare(refreshMenu.log.count("open"), 1)
    }

    function test_scheduleTabShowsStation() {
        const page = createStationPage(newStation())
        stationScheduleListModel.log.clear()
        page.tabBar.currentIndex = 2
        compare(stationScheduleListModel.log.args("stations"), [["+70000000001"]])
    }

    function test_title() {
        const station = newStation()
        const page = createStationPage(station)
        compare(page.title, "Котельная")
        station.name = "Другое"
        compare(page.title, "Другое")
        // Every tab shows the page's station.
        compare(page.info.object, station)
        compare(page.statistics.object, station)
        compare(page.schedule.object, station)
    }

    // The page in the window's navigator: covered by the map keeps the edits, popped drops them.
    function test_lifecycle() {
        const window = loadMainWindow()
        const nav = find(window, "nav")
        const station = newStation({ "coordinates": [10, 20] })
        const page = nav.show("station", { "object": station })
        compare(stationScheduleListModel.stations, ["+70000000001"])
        page.info.name = "Новое имя"
        page.info.mode = StationEnums.Mode.Manual
        page.info.modeModified = true
        page.info.remoteRadioConfig = { "address": "1" }
        page.info.remoteRadioConfigModified = true
        page.schedule.modified = true

        stationScheduleListModel.log.clear()
        // (The window is not the test's own: its rows take no test clicks.)
        page.info.openMapPicker()
        compare(nav.currentLink, "station_map")
        const map = window.pageStack.currentItem
        compare(map.object, station)
        compare(map.coordinates, [10, 20])
        map.coordinatesCallback([1.5, 2.5])
        window.pageStack.pop()
        tryCompare(window.pageStack, "busy", false)
        compare(nav.currentLink, "station")
        verify(page.info.modeModified)
        verify(page.info.remoteRadioConfigModified)
        verify(page.schedule.modified)
        verify(page.info.coordinatesModified)
        compare(page.info.coordinates, [1.5, 2.5])
        // Uncovered: the schedule list is rebuilt from the station's stored schedule.
        compare(stationScheduleListModel.log.args("stations"), [["+70000000001"]])

        window.pageStack.pop()
        tryCompare(window.pageStack, "busy", false)
        compare(nav.currentLink, "stations")
        verify(!page.info.modeModified)
        verify(!page.info.remoteRadioConfigModified)
        verify(!page.info.coordinatesModified)
        verify(!page.schedule.modified)
        compare(page.info.remoteRadioConfig, {})
        // Not a flag: the name stays as edited until the station says otherwise.
        compare(page.info.name, "Новое имя")
    }

    function test_mapPickIgnoredForDisabledStation() {
        const station = newStation({ "enabled": false })
        const page = createStationPage(station)
        clickMapRow(page)
        const properties = nav.log.args("show")[1]
        compare(nav.log.args("show")[0], "station_map")
        // No known position: none is handed to the map (not a point off the coast of Africa).
        verify(properties.coordinates === undefined)
        properties.coordinatesCallback([3, 4])
        verify(!page.info.coordinatesModified)
        station.enabled = true
        properties.coordinatesCallback([3, 4])
        verify(page.info.coordinatesModified)
        compare(page.info.coordinates, [3, 4])
    }
}
