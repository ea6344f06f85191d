import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM
import StationsListModel 1.0
import MassControlHelper 1.0
import StationObject 1.0
import SchedulePage 1.0 as Schedule
import Dravin as Main

// One mode and set of line states ("Управление"), or one schedule ("Расписания"), for every
// ticked station, written to them all by "Сохранить"; and the refresh, statistics request and
// statistics export of the ticked stations from "Меню шкафов". The control values live in
// MassControlHelper and the schedule in stationScheduleListModel, both fed with the ticks.
MassStationsPage {
    id: page

    readonly property bool hasSelection: selector.selectedStations.length > 0
    readonly property alias currentTab: tabBar.currentIndex
    readonly property alias stationsMenu: stationsMenu
    readonly property alias requestDialog: requestDialog
    readonly property alias exportDialog: exportDialog

    // Writes the edited mode and line states to every ticked station. Modes that differ among
    // the stations are written as manual. A station that has never reported its lines gets the
    // mode only: an empty line list would switch all of its lines off.
    function saveControl() {
        const mode = MassControlHelper.mode === StationEnums.Mode.Auto ? StationEnums.Mode.Auto : StationEnums.Mode.Manual
        const status = MassControlHelper.status
        const stations = StationsListModel.getStationObjects(selector.selectedStations)
        for (let i = 0; i < stations.length; ++i) {
            const station = stations[i]
            if (!station)
                continue
            station.mode = mode
            const lineCount = station.state ? station.state.length : 0
            if (lineCount > 0 && status.length > 0)
                station.state = status.slice(0, lineCount)
            else if (lineCount === 0)
                logListModel.logMessage("error", station.phone, station.name,
                                        qsTr("Состояние линий не записано: шкаф еще не сообщил, сколько у него линий. Обновите его состояние"))
        }
        MassControlHelper.modeModified = false
        MassControlHelper.statusModified = false
        snackbar.open(qsTr("Запущена запись состояния линий %1 шкафов управления").arg(MassControlHelper.stations.length))
    }

    function saveSchedules() {
        writeSchedule(selector.selectedStations)
        if (tabView.item)
            tabView.item.modified = false
    }

    // Opens the stations menu under the button that asked for it.
    function openStationsMenu(button) {
        const anchor = button && button.width !== undefined ? button : page
        stationsMenu.parent = anchor
        stationsMenu.x = anchor.width - 16 - stationsMenu.width
        stationsMenu.y = 16
        stationsMenu.open()
    }

    title: qsTr("Массовые операции")
    appBar.elevation: 0
    actions: [menuAction, saveAction]
    canSave: hasSelection && (currentTab === 0 || stationScheduleListModel.count <= maxSchedulePoints)

    onSaveRequested: {
        if (currentTab === 0)
            saveControl()
        else
            saveSchedules()
    }
    onPassSelection: phones => {
        stationScheduleListModel.stations = phones
        MassControlHelper.stations = phones
    }

    FLC.Action {
        id: menuAction
        objectName: "stationsMenuAction"
        text: qsTr("Меню шкафов")
        icon.name: "navigation/more_vert"
        // Qt 6.4's qmllint checks this handler against triggered() without its source parameter.
        onTriggered: source => page.openStationsMenu(source) // qmllint disable signal
    }

    header: QC2.Pane {
        objectName: "massHeader"
        padding: 0
        Material.elevation: 2

        Column {
            width: page.width

            Main.ModemStatusIndicator {
                objectName: "modemStatus"
                x: 16
                width: parent.width - 16
                height: implicitHeight
                visible: page.modemStatusShown
            }

            EM.TabBar {
                id: tabBar
                objectName: "tabBar"
                // The app bar's title keyline, less the tab's own inset.
                x: (page.leftAction.visible ? 72 : 16) - 12

                EM.TabButton {
                    objectName: "controlTab"
                    text: qsTr("Управление")
                }
                EM.TabButton {
                    objectName: "scheduleTab"
                    text: qsTr("Расписания")
                }
            }
        }
    }

    Loader {
        id: tabView
        objectName: "tabView"
        width: parent.width
        sourceComponent: page.currentTab === 0 ? controlView : scheduleView
    }

    Component {
        id: controlView

        MassControlView {
        }
    }

    // The page scrolls the list: it is as high as its rows, or as its empty state.
    Component {
        id: scheduleView

        Schedule.ScheduleListView {
            objectName: "scheduleList"
            interactive: false
            height: Math.max(contentHeight, placeholder.implicitHeight)
        }
    }

    QC2.Menu {
        id: stationsMenu
        objectName: "stationsMenu"
        width: 320

        QC2.MenuItem {
            objectName: "refreshItem"
            text: qsTr("Обновление")
            icon.source: FLCore.Utils.iconUrl("action/cached")
            enabled: page.hasSelection
            onTriggered: {
                refreshMenu.phones = page.selector.selectedStations
                refreshMenu.open()
            }
        }
        QC2.MenuItem {
            objectName: "requestItem"
            text: qsTr("Запрос статистики")
            icon.source: FLCore.Utils.iconUrl("file/file_download")
            enabled: page.hasSelection
            onTriggered: {
                requestDialog.objects = StationsListModel.getStationObjects(page.selector.selectedStations)
                requestDialog.open()
            }
        }
        QC2.MenuItem {
            objectName: "exportItem"
            text: qsTr("Экспорт статистики")
            icon.source: "qrc:/icons/dravin/file-chart.svg"
            enabled: page.hasSelection
            onTriggered: {
                const now = new Date()
                exportDialog.from = now
                exportDialog.to = now
                exportDialog.phones = page.selector.selectedStations
                exportDialog.open()
            }
        }
    }

    Main.StatisticsRequestDialog {
        id: requestDialog
        objectName: "requestDialog"
        onNothingToRequest: snackbar.open(qsTr("Все данные за выбранный интервал уже собраны"))
        onTransportUnavailable: snackbar.open(qsTr("Нет возможности передачи сообщений"))
    }

    Main.StatisticsExportDialog {
        id: exportDialog
        objectName: "exportDialog"
    }
}
