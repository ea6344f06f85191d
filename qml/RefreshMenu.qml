import QtQuick
import EnhancedMaterial 1.0 as EM
import StationsListModel 1.0

// The one dialog through which the operator asks stations for fresh data. A caller sets
// `phones` and opens it; the ticks start afresh at every opening ("Состояние" only), and
// "Обновить" hands the phones and the ticked kinds to the stations list in one call. Every
// refresh the list starts is announced in the snackbar.
EM.Dialog {
    id: menu

    property var phones: []

    // Tells the operator which stations the list has started to ask.
    function announce(askedPhones) {
        if (askedPhones.length > 1) {
            snackbar.open(qsTr("Запущено обновление %1 шкафов управления").arg(askedPhones.length))
        } else if (askedPhones.length === 1) {
            const objects = StationsListModel.getStationObjects([askedPhones[0]])
            const name = objects.length > 0 && objects[0] ? objects[0].name : askedPhones[0]
            snackbar.open(qsTr("Запущено обновление шкафа управления '%1'").arg(name))
        }
    }

    title: qsTr("Обновление")
    positiveButtonText: qsTr("Обновить")
    negativeButtonText: qsTr("Отменить")
    positiveButton.enabled: loader.status === Loader.Ready && item !== null && item.flags !== StationsListModel.RefreshNone
                            && menu.phones !== undefined && menu.phones !== null && menu.phones.length > 0

    readonly property Connections refreshAnnouncer: Connections {
        target: StationsListModel
        function onStationRefreshStarted(phones) { menu.announce(phones) }
    }

    Column {
        readonly property int flags: (statusBox.checked ? StationsListModel.RefreshStatus : 0)
                                     | (configBox.checked ? StationsListModel.RefreshConfig : 0)
                                     | (scheduleBox.checked ? StationsListModel.RefreshSchedule : 0)

        function accept() {
            StationsListModel.refreshStations(menu.phones, flags)
        }

        width: parent ? parent.width : 0

        EM.CheckBox {
            id: statusBox
            objectName: "refreshStatusBox"
            width: parent.width
            topPadding: 8
            bottomPadding: 8
            text: qsTr("Состояние")
            subText: qsTr("Режим работы, состояние линий, потребляемая мощность, показания счетчика и текущее время")
            checked: true
        }
        EM.CheckBox {
            id: configBox
            objectName: "refreshConfigBox"
            width: parent.width
            topPadding: 8
            bottomPadding: 8
            text: qsTr("Конфигурация")
            subText: qsTr("Координаты шкафа управления, настройки оповещений и адреса устройств по шине RS485")
        }
        EM.CheckBox {
            id: scheduleBox
            objectName: "refreshScheduleBox"
            width: parent.width
            text: qsTr("Расписание")
        }
    }
}
