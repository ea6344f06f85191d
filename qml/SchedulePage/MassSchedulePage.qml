import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import MassOperationsPage 1.0 as MassOp
import Dravin as Main

// One schedule for many stations: the ticked stations feed the shared schedule model, whose
// merged points the list below edits, and "Сохранить" writes them to every one of those
// stations while they are no more than the stations can take.
MassOp.MassStationsPage {
    id: page

    title: qsTr("Редактирование расписаний")
    appBar.elevation: modemStatusShown ? 0 : 2
    actions: [saveAction]
    canSave: stationScheduleListModel.count <= maxSchedulePoints && stationScheduleListModel.stations.length > 0

    onSaveRequested: {
        writeSchedule(stationScheduleListModel.stations)
        scheduleList.modified = false
    }
    onPassSelection: phones => { stationScheduleListModel.stations = phones }

    header: QC2.ToolBar {
        objectName: "modemStatusBar"
        visible: page.modemStatusShown
        height: modemStatus.implicitHeight + 4
        padding: 0
        Material.elevation: 2

        Main.ModemStatusIndicator {
            id: modemStatus
            objectName: "modemStatus"
            x: 16
            width: parent.width - 16
            height: implicitHeight
        }
    }

    // The page scrolls the list: it is as high as its rows, or as its empty state.
    ScheduleListView {
        id: scheduleList
        objectName: "scheduleList"
        width: parent.width
        interactive: false
        height: Math.max(contentHeight, placeholder.implicitHeight)
    }
}
