import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtTest
import Fluid.Controls 1.1 as FLC
import PageTest
import StationObject 1.0
import SchedulePage 1.0 as Schedule
import "qrc:/" as Main

// Pictures of the station page and its parts, rendered by scripts/screenshots; not a test.
PageTestCase {
    name: "StationShots"

    Component {
        id: shellWindow

        ShellWindow {
        }
    }

    Component {
        id: partsPage

        FLC.Page {
            id: partsRoot
            property Component part
            property var properties: ({})
            readonly property Item item: loader.item
            title: "Части"

            Flickable {
                anchors.fill: parent
                contentHeight: loader.height + 32
                Loader {
                    id: loader
                    x: 16
                    y: 16
                    width: partsRoot.width - 32
                    sourceComponent: partsRoot.part
                    onLoaded: {
                        for (const key in partsRoot.properties)
                            item[key] = partsRoot.properties[key]
                    }
                }
            }
        }
    }

    Component {
        id: alertViewPart
        Main.StationAlertView {
            object: null
        }
    }

    Component {
        id: manualControlPart
        Main.StationManualControl {
            dimmingEnabled: false
            status: []
            mode: StationEnums.Mode.Manual
            statusModified: false
            modeModified: false
        }
    }

    Component {
        id: scheduleListPart
        Schedule.ScheduleListView {
            height: 500
        }
    }

    function setUp() {
        verify(fakes.shotsDir !== "", "no folder for the pictures: run scripts/screenshots")
    }

    function showPart(component, properties) {
        const window = createWindow(shellWindow)
        window.pageStack.push(partsPage, { "part": component, "properties": properties })
        tryVerify(() => window.pageStack.currentItem && window.pageStack.currentItem.item !== null, 5000)
        return window
    }

    function logEntry(type, message) {
        return { "phone": "+70000000001", "stationName": "Котельная", "type": type, "message": message,
                 "time": new Date(2026, 11, 17, 9, 30, 15), "seen": false }
    }

    function test_alertView() {
        logListModel.rows = [
            logEntry("alert", "Напряжение фазы B ниже нормы"),
            logEntry("error", "Ошибка разбора ответа: неизвестная команда"),
            logEntry("success", "Расписание записано")
        ]
        const station = fakes.createStation({ "phone": "+70000000001", "syncState": StationObject.StateWaiting,
                                              "syncStateText": "Ожидание ответа от устройства" })
        const window = showPart(alertViewPart, { "object": station })
        wait(300)
        shot(window, "alert-view.png")
    }

    function test_manualControl_data() {
        return [
            { tag: "relay", dimming: false, status: [1, 0, 1, 0], mode: StationEnums.Mode.Manual },
            { tag: "dimming", dimming: true, status: [0, 7, 3, 5, 1], mode: StationEnums.Mode.Manual },
            { tag: "dimming-dark", dimming: true, status: [0, 7, 3, 5, 1], mode: StationEnums.Mode.Manual, dark: true },
            { tag: "none", dimming: false, status: [1, 1], mode: StationEnums.Mode.None }
        ]
    }

    function test_manualControl(data) {
        pirunSettings.darkTheme = data.dark === true
        const window = showPart(manualControlPart, { "dimmingEnabled": data.dimming, "status": data.status,
                                                     "mode": data.mode, "statusModified": data.tag === "dimming" })
        wait(500)
        shot(window, "manual-control-" + data.tag + ".png")
    }

    function test_scheduleList_data() {
        return [
            { tag: "no-stations", stations: [], rows: [] },
            { tag: "empty", stations: ["+70000000001"], rows: [] },
            { tag: "rows", stations: ["+70000000001"], rows: [
                { "type": 1, "offset": -1800000, "status": [1, 1, 0, 1], "offsetTime": new Date(2000, 0, 1, 0, 30),
                  "todayActivation": new Date(2026, 11, 17, 16, 2), "tomorrowActivation": new Date(2026, 11, 18, 16, 3),
                  "nextActivation": new Date(2026, 11, 18, 16, 3) },
                { "type": 0, "offset": 3600000, "status": [0, 0, 0, 0], "offsetTime": new Date(2000, 0, 1, 1, 0),
                  "todayActivation": new Date(2026, 11, 17, 1, 0), "tomorrowActivation": new Date(2026, 11, 18, 1, 0),
                  "nextActivation": new Date(2026, 11, 18, 1, 0) },
                { "type": 2, "offset": 900000, "status": [0, 1, 0, 0], "offsetTime": new Date(2000, 0, 1, 0, 15),
                  "todayActivation": new Date(2026, 11, 17, 9, 12), "tomorrowActivation": new Date(2026, 11, 18, 9, 13),
                  "nextActivation": new Date(2026, 11, 17, 9, 12) }
            ] }
        ]
    }

    function test_scheduleList(data) {
        stationScheduleListModel.stations = data.stations
        stationScheduleListModel.relayCount = 4
        stationScheduleListModel.rows = data.rows
        const window = showPart(scheduleListPart, {})
        wait(300)
        shot(window, "schedule-list-" + data.tag + ".png")
        if (data.tag === "rows") {
            const list = window.pageStack.currentItem.item
            list.openPointDialog(0)
            tryCompare(list.pointDialog, "opened", true)
            wait(400)
            shot(window, "schedule-point-dialog.png")
            list.pointDialog.close()
        }
    }

    function stationPage(window, properties) {
        const station = fakes.addStation(Object.assign({
            "name": "Котельная №3", "phone": "+70000000001", "password": "secret12", "modemType": StationEnums.Type.GSM,
            "mode": StationEnums.Mode.Auto, "state": [1, 1, 0, 1], "syncState": StationObject.StateEmptyLocalStation,
            "syncStateText": "Нет данных устройства, обновите их"
        }, properties === undefined ? {} : properties))
        const nav = find(window, "nav")
        return nav.show("station", { "object": station })
    }

    function test_stationPageDark() {
        pirunSettings.darkTheme = true
        logListModel.rows = [logEntry("alert", "Напряжение фазы B ниже нормы")]
        const window = loadMainWindow({ "width": 1280, "height": 800 })
        stationPage(window)
        wait(500)
        shot(window, "station-info-dark.png")
    }

    function test_stationPage() {
        const window = loadMainWindow({ "width": 1280, "height": 800 })
        const page = stationPage(window)
        wait(500)
        shot(window, "station-info.png")

        page.info.name = "Котельная №3 (новая)"
        page.info.alertPhones = ["+7 900 111-22-33"]
        page.info.alertPhonesModified = true
        page.info.flickable.contentY = 200
        wait(500)
        shot(window, "station-info-edited.png")

        page.info.flickable.contentY = page.info.flickable.contentHeight - page.info.flickable.height
        wait(300)
        shot(window, "station-info-bottom.png")

        page.tabBar.currentIndex = 1
        wait(800)
        shot(window, "station-statistics.png")

        stationScheduleListModel.relayCount = 4
        stationScheduleListModel.rows = [{ "type": 1, "offset": -1800000, "status": [1, 1, 0, 1],
                                           "offsetTime": new Date(2000, 0, 1, 0, 30) }]
        page.tabBar.currentIndex = 2
        wait(800)
        shot(window, "station-schedule.png")

        page.tabBar.currentIndex = 0
        page.info.radioDialog.open()
        tryCompare(page.info.radioDialog, "opened", true)
        const frequency = find(page.info.radioDialog.item, "radioFrequencyField")
        frequency.textInput.text = "600"
        frequency.textInput.textEdited()
        wait(400)
        shot(window, "station-radio-dialog.png")
        page.info.radioDialog.close()

        page.info.passwordDialog.open()
        tryCompare(page.info.passwordDialog, "opened", true)
        find(page.info.passwordDialog.item, "remoteButton").checked = true
        wait(400)
        shot(window, "station-password-dialog.png")
        page.info.passwordDialog.close()
    }
}
