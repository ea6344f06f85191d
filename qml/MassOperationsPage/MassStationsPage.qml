import QtQuick
import QtQuick.Controls as QC2
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import StationsListModel 1.0
import Dravin as Main

// The frame of the pages that act on many stations at once: the station checklist at the top
// of a scrolling column, a divider, the page's own items below it (its default content), and
// the page's "Сохранить" action, repeated as an extended floating button on wide windows.
// The page says when it can save (`canSave`) and what saving does (`saveRequested`), and
// hands the ticked phones on to its models on `passSelection`: at every change of the ticks
// while the page shows, and every time it becomes the current page again.
Main.NavigationPage {
    id: page

    // The largest schedule the mass pages write to many stations at once.
    readonly property int maxSchedulePoints: 6

    property bool canSave: false
    readonly property alias selector: selector
    readonly property alias flickable: flickable
    readonly property FLC.Action saveAction: FLC.Action {
        objectName: "saveAction"
        text: qsTr("Сохранить")
        icon.name: "content/save"
        enabled: page.canSave
        onTriggered: page.saveRequested()
    }
    readonly property bool extendedButtons: pirunSettings.showExtendedButtons && !leftSidebar.mobileAspect
    readonly property bool modemStatusShown: {
        const status = StationsListModel.modemStatus
        const briefState = status && status.briefState !== undefined ? status.briefState
                                                                     : StationsListModel.ModemInQueue
        return pirunSettings.showModemStatus && briefState !== StationsListModel.ModemInQueue
    }
    default property alias content: slot.data
    property bool activating: false

    signal saveRequested()
    signal passSelection(var phones)

    // Writes the schedule model's points as the schedule of each of these stations. The writes
    // reach the model again only after this loop, so every station gets the same points.
    function writeSchedule(phones) {
        const points = stationScheduleListModel.points
        const stations = StationsListModel.getStationObjects(phones)
        for (let i = 0; i < stations.length; ++i) {
            if (stations[i])
                stations[i].schedule = points
        }
        snackbar.open(qsTr("Запущена запись расписаний для %1 шкафов управления")
                      .arg(stationScheduleListModel.stations.length))
    }

    // Stations may have been disabled or removed meanwhile: the ticks are read afresh, then
    // handed on once.
    QC2.StackView.onActivating: {
        activating = true
        selector.recompute()
        activating = false
        passSelection(selector.selectedStations)
    }

    Flickable {
        id: flickable
        objectName: "massFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        QC2.ScrollBar.vertical: QC2.ScrollBar {
            width: 8
        }

        Column {
            id: column
            width: flickable.width
            topPadding: 16

            MassStationsSelector {
                id: selector
                objectName: "stationsSelector"
                width: parent.width
                flickable: flickable

                onSelectedStationsChanged: {
                    if (page.visible && !page.activating)
                        page.passSelection(selectedStations)
                }
            }

            FLC.ThinDivider {
            }

            Column {
                id: slot
                width: parent.width
            }

            // Room under the content, so the floating button never covers it.
            Item {
                width: parent.width
                height: page.extendedButtons ? 64 : 0
            }
        }
    }

    EM.HardMouseScroll {
        flickable: flickable
    }

    EM.ExtendedFAB {
        objectName: "saveFab"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: page.extendedButtons
        highlighted: true
        action: page.saveAction
    }
}
