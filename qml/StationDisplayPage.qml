import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import StationsListModel 1.0
import StationObject 1.0

// The card of one station: information, statistics and schedule tabs, and the one Save that
// writes every pending edit of the card to the station in a fixed order. The window keeps one
// instance and hands it each station it opens as `object`.
NavigationPage {
    id: page

    property var object: null
    readonly property alias tabBar: tabBar
    readonly property alias info: info
    readonly property alias schedule: schedule
    readonly property alias statistics: statistics
    readonly property alias saveAction: saveAction
    readonly property int currentTab: tabBar.currentIndex
    readonly property bool stationEnabled: object !== null && object !== undefined && object.enabled

    function showStationSchedule() {
        if (object)
            stationScheduleListModel.stations = [object.phone]
    }

    // Drops the card's flagged edits; the followed values stay as they are.
    function dropPendingEdits() {
        schedule.modified = false
        info.clearPending()
    }

    // Writes the pending edits to the station and tells the operator when that started anything:
    // the station says which writes it took (a refused address, a write without transport or
    // line states outside manual mode start nothing).
    function save() {
        const station = object
        if (!station)
            return
        const e = {
            "name": info.name, "phone": info.phone, "password": info.password,
            "passwordChangeRemote": info.passwordChangeRemote, "modemType": info.modemType,
            "transformationRatioI": info.transformationRatioI, "transformationRatioU": info.transformationRatioU,
            "powerControl": info.powerControl, "contactorAddress": info.contactorAddress,
            "meterAddress": info.meterAddress, "contactorModified": info.contactorModified,
            "meterModified": info.meterModified, "mode": info.mode, "modeModified": info.modeModified,
            "status": info.status, "statusModified": info.statusModified, "timezoneHours": info.timezoneHours,
            "timeModified": info.timeModified, "coordinates": info.coordinates,
            "coordinatesModified": info.coordinatesModified, "alertPhones": info.alertPhones,
            "alertPhonesModified": info.alertPhonesModified, "alertTargetValues": info.alertTargetValues,
            "alertTargetValuesModified": info.alertTargetValuesModified, "remoteRadioConfig": info.remoteRadioConfig,
            "remoteRadioConfigModified": info.remoteRadioConfigModified, "scheduleModified": schedule.modified
        }
        let started = false
        const markStarted = () => { started = true }
        station.writeStarted.connect(markStarted)
        try {
            writePendingEdits(station, e)
        } finally {
            station.writeStarted.disconnect(markStarted)
        }
        if (started)
            snackbar.open(qsTr("Запущена запись и синхронизация шкафа управления '%1'").arg(station.name))
    }

    // Name and address go first, so that the later commands reach the new address under the
    // new name; the remote password change goes with the old password, before the local one
    // changes; the modem type comes before the commands that go through the new transport; the
    // mode before the line states, which the station takes only in manual mode.
    function writePendingEdits(station, e) {
        if (e.name !== station.name)
            station.name = e.name
        if (e.phone !== station.phone && !station.setPhone(e.phone)) {
            const gsm = e.modemType === StationEnums.Type.GSM
            showError(qsTr("Ошибка %1").arg(gsm ? qsTr("номера") : qsTr("адреса")),
                      qsTr("Шкаф управления с таким %1 уже существует").arg(gsm ? qsTr("номером") : qsTr("адресом")))
        }
        if (e.passwordChangeRemote) {
            station.setPasswordRemote(e.password)
            info.passwordChangeRemote = false
        }
        if (e.password !== station.password)
            station.setPasswordLocal(e.password)
        if (e.modemType !== station.modemType)
            station.modemType = e.modemType
        if (e.transformationRatioI !== station.transformationRatioI)
            station.transformationRatioI = e.transformationRatioI
        if (e.transformationRatioU !== station.transformationRatioU)
            station.transformationRatioU = e.transformationRatioU
        if (e.powerControl !== station.powerControl)
            station.powerControl = e.powerControl
        if (e.contactorModified && e.meterModified)
            station.setRS485Addresses(e.contactorAddress, String(e.meterAddress))
        else if (e.contactorModified)
            station.contactorAddress = e.contactorAddress
        else if (e.meterModified)
            station.meterAddress = e.meterAddress
        info.contactorModified = false
        info.meterModified = false
        if (e.modeModified) {
            station.mode = e.mode
            info.modeModified = false
        }
        if (e.statusModified) {
            station.state = e.status
            info.statusModified = false
        }
        if (e.timeModified && e.timezoneHours !== undefined && e.timezoneHours !== null) {
            station.timezoneHours = e.timezoneHours
            info.timeModified = false
        }
        if (e.coordinatesModified) {
            station.coordinates = e.coordinates
            info.coordinatesModified = false
        }
        if (e.alertPhonesModified) {
            station.alertPhones = e.alertPhones
            info.alertPhonesModified = false
        }
        if (e.alertTargetValuesModified) {
            station.alertTargets = e.alertTargetValues
            info.alertTargetValuesModified = false
        }
        if (e.scheduleModified) {
            station.schedule = stationScheduleListModel.points
            schedule.modified = false
        }
        if (e.remoteRadioConfigModified) {
            const radio = e.remoteRadioConfig
            station.setRemoteRadioConfig(radio.frequency, radio.power, radio.bandwidth, radio.spreadingFactor,
                                         radio.codingRate, radio.address)
            info.remoteRadioConfig = {}
            info.remoteRadioConfigModified = false
        }
    }

    title: object ? object.name : ""
    focus: true
    appBar.elevation: 0
    appBar.maxActionCount: 4

    navigationAction.shortcut: StandardKey.Back

    actions: [
        FLC.Action {
            objectName: "refreshAction"
            text: qsTr("Обновить")
            icon.name: "action/cached"
            enabled: page.stationEnabled
            onTriggered: {
                refreshMenu.phones = [page.object.phone]
                refreshMenu.open()
            }
        },
        FLC.Action {
            id: statisticsRequestAction
            objectName: "statisticsRequestAction"
            text: qsTr("Получить статистику")
            icon.name: "file/file_download"
            visible: page.currentTab === 1
            enabled: page.stationEnabled
            onTriggered: statistics.showRefreshDialog()
        },
        FLC.Action {
            objectName: "exportAction"
            text: qsTr("Экспорт в файл")
            icon.source: "qrc:/icons/dravin/file-chart.svg"
            visible: page.currentTab === 1
            onTriggered: statistics.openExportDialog()
        },
        FLC.Action {
            id: saveAction
            objectName: "saveAction"
            text: qsTr("Сохранить")
            icon.name: "content/save"
            visible: page.currentTab !== 1
            onTriggered: page.save()
        }
    ]

    // Opened or uncovered: the schedule list shows the station's stored schedule again.
    QC2.StackView.onActivating: showStationSchedule()
    // Popped (not covered, not replaced): the flagged edits go.
    QC2.StackView.onDeactivating: {
        const view = QC2.StackView.view
        const index = QC2.StackView.index
        if (!view || index < 0 || index >= view.depth)
            dropPendingEdits()
    }

    header: QC2.ToolBar {
        objectName: "stationHeader"
        Material.elevation: 3
        padding: 0

        Column {
            width: parent.width

            Item {
                objectName: "modemIndicatorHolder"
                width: parent.width
                height: visible ? indicator.implicitHeight : 0
                visible: pirunSettings.showModemStatus && StationsListModel.modemStatus !== undefined
                         && StationsListModel.modemStatus !== null
                         && StationsListModel.modemStatus.briefState !== StationsListModel.ModemInQueue

                ModemStatusIndicator {
                    id: indicator
                    objectName: "modemIndicator"
                    x: 16
                    width: parent.width - 16
                    height: implicitHeight
                }
            }

            EM.TabBar {
                id: tabBar
                objectName: "stationTabs"

                EM.TabButton {
                    objectName: "infoTab"
                    text: qsTr("Информация")
                }
                EM.TabButton {
                    objectName: "statisticsTab"
                    text: qsTr("Статистика")
                }
                EM.TabButton {
                    objectName: "scheduleTab"
                    text: qsTr("Расписание")
                    enabled: page.stationEnabled
                }
            }
        }
    }

    QC2.SwipeView {
        id: swipe
        objectName: "stationSwipe"
        anchors.fill: parent
        interactive: false
        clip: true
        currentIndex: tabBar.currentIndex

        onCurrentIndexChanged: {
            if (currentIndex === 2)
                page.showStationSchedule()
        }

        StationInfo {
            id: info
            objectName: "stationInfo"
            object: page.object
            saveAction: saveAction
        }

        StationStatistics {
            id: statistics
            objectName: "stationStatistics"
            object: page.object
            refreshAction: statisticsRequestAction
        }

        StationSchedule {
            id: schedule
            objectName: "stationSchedule"
            object: page.object
            enabled: page.stationEnabled
        }
    }
}
