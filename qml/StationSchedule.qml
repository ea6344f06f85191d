import QtQuick
import SchedulePage 1.0 as Schedule

// The schedule tab of the station page: the shared schedule list, headed by the station's
// unseen errors and successes and its state banner (alerts stay on the information tab).
Schedule.ScheduleListView {
    id: root

    property var object: null

    header: Column {
        width: root.width

        Item {
            width: 1
            height: 16
            visible: scheduleAlerts.implicitHeight > 0
        }

        StationAlertView {
            id: scheduleAlerts
            objectName: "scheduleAlertView"
            object: root.object
            showAlerts: false
            x: 16
            width: parent.width - 32
        }
    }
}
