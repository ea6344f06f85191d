import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM
import Dravin as Main

// The daily schedule of the stations chosen in the shared stationScheduleListModel: one row per
// point with today's and tomorrow's firing, and a dialog to add or change a point. It edits the
// model only; the host writes the model's points to its stations when it saves.
ListView {
    id: root

    property bool modified: false
    readonly property alias placeholder: emptyState
    property color onColor: Material.color(Material.Green, Material.theme === Material.Dark ? Material.Shade200
                                                                                            : Material.Shade600)
    property color offColor: Material.color(Material.Red, Material.theme === Material.Dark ? Material.Shade200
                                                                                          : Material.Shade600)
    readonly property string onColorCode: colorToString(onColor)
    readonly property string offColorCode: colorToString(offColor)
    // The most points the footer lets a schedule have.
    readonly property int maxPoints: 6
    readonly property var kindWords: [qsTr("Полночь"), qsTr("Закат"), qsTr("Рассвет")]
    readonly property var dimmingLabels: ["Выкл", "0%", "50%", "60%", "70%", "80%", "90%", "100%"]
    readonly property bool dimming: Boolean(stationScheduleListModel.dimmingEnabled)
    readonly property alias pointDialog: pointDialog

    // Hexadecimal with an even number of digits.
    function toPaddedHex(num) {
        const hex = Math.round(num).toString(16)
        return hex.length % 2 === 1 ? "0" + hex : hex
    }

    // "#aarrggbb", lower case.
    function colorToString(color) {
        return "#" + toPaddedHex(color.a * 255) + toPaddedHex(color.r * 255) + toPaddedHex(color.g * 255)
               + toPaddedHex(color.b * 255)
    }

    // "Закат -00:30:00": the kind, the offset's sign and its size as a time of day.
    function pointTitle(type, offset, offsetTime) {
        const time = offsetTime instanceof Date && !isNaN(offsetTime.getTime()) ? Qt.formatTime(offsetTime, "HH:mm:ss")
                                                                                 : ""
        return kindWords[type] + (offset >= 0 ? " +" : " -") + time
    }

    // Today's and tomorrow's firing, the next of them in bold; empty without a next firing.
    function activationText(today, tomorrow, next) {
        console.debug("Today:", today, "Tomorrow:", tomorrow, "Next:", next)
        if (!(next instanceof Date) || isNaN(next.getTime()))
            return ""
        const todayText = Qt.formatTime(today, "HH:mm")
        const tomorrowText = Qt.formatTime(tomorrow, "HH:mm")
        if (next.getTime() > today.getTime())
            return "<html>" + qsTr("Сегодня: %1<br><b>Завтра: %2</b>").arg(todayText).arg(tomorrowText)
        return "<html>" + qsTr("<b>Сегодня: %1</b><br>Завтра: %2").arg(todayText).arg(tomorrowText)
    }

    function stateText(state) {
        if (dimming)
            return dimmingLabels[Main.DimmingPositions.stateToIndex(state)]
        return state > 0 ? qsTr("Вкл") : qsTr("Выкл")
    }

    // "1: <on>; 2: <off>" with each state in its colour.
    function statusText(status) {
        const parts = []
        for (let i = 0; status && i < status.length; ++i) {
            const state = Number(status[i])
            parts.push("%1: <font color=\"%2\">%3</font>".arg(i + 1).arg(state > 0 ? onColorCode : offColorCode)
                       .arg(stateText(state)))
        }
        return parts.join("; ")
    }

    function openPointDialog(row) {
        pointDialog.row = row
        if (row < 0) {
            pointDialog.kind = 0
            pointDialog.hours = 0
            pointDialog.minutes = 0
            pointDialog.seconds = 0
            pointDialog.forward = true
            const lines = []
            for (let i = 0; i < stationScheduleListModel.relayCount; ++i)
                lines.push(0)
            pointDialog.status = lines
        } else {
            const point = stationScheduleListModel.get(row)
            const size = Math.abs(point.offset)
            pointDialog.kind = point.type
            pointDialog.hours = Math.floor(size / 3600000)
            pointDialog.minutes = Math.floor(size % 3600000 / 60000)
            pointDialog.seconds = Math.floor(size % 60000 / 1000)
            pointDialog.forward = point.offset > 0
            pointDialog.status = Array.from(point.status)
        }
        pointDialog.open()
    }

    function removePoint(row) {
        stationScheduleListModel.removePoint(row)
        modified = true
    }

    model: stationScheduleListModel
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    QC2.ScrollBar.vertical: QC2.ScrollBar {
        width: 8
    }

    EM.HardMouseScroll {
        parent: root
        z: 1
        enabled: root.interactive
        flickable: root
    }

    delegate: FLC.ListItem {
        id: row

        required property int index
        required property int type
        required property int offset
        required property var status
        required property var offsetTime
        required property var todayActivation
        required property var tomorrowActivation
        required property var nextActivation

        objectName: "pointRow"
        textFormat: Text.AutoText
        width: ListView.view ? ListView.view.width : implicitWidth
        topPadding: 8
        bottomPadding: 8
        text: root.pointTitle(type, offset, offsetTime)
        subText: root.activationText(todayActivation, tomorrowActivation, nextActivation)
        valueText: root.statusText(status)
        rightItem: FLC.ToolButton {
            id: menuButton
            objectName: "pointMenuButton"
            icon.name: "content/create"
            onClicked: rowMenu.open()

            QC2.Menu {
                id: rowMenu
                objectName: "pointMenu"
                y: menuButton.height

                QC2.MenuItem {
                    objectName: "pointMenuEdit"
                    text: qsTr("Редактировать...")
                    onTriggered: root.openPointDialog(row.index)
                }
                QC2.MenuItem {
                    objectName: "pointMenuRemove"
                    text: qsTr("Удалить")
                    onTriggered: root.removePoint(row.index)
                }
            }
        }

        onClicked: root.openPointDialog(index)
    }

    footer: Item {
        width: root.width
        height: footerButton.visible ? footerButton.height + 16 : 0

        QC2.Button {
            id: footerButton
            objectName: "footerAddButton"
            x: 16
            y: 8
            visible: root.count > 0
            enabled: root.count < root.maxPoints
            flat: true
            highlighted: true
            text: qsTr("Добавить")
            icon.source: FLCore.Utils.iconUrl("content/add")
            onClicked: root.openPointDialog(-1)
        }
    }

    ColumnLayout {
        id: emptyState
        objectName: "emptyState"
        readonly property bool hasStations: stationScheduleListModel.stations.length > 0
        parent: root
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: root.count === 0
        spacing: 8

        FLC.Icon {
            name: "action/alarm_add"
            size: 96
            Layout.alignment: Qt.AlignHCenter
        }
        FLC.TitleLabel {
            objectName: "emptyTitle"
            text: emptyState.hasStations ? qsTr("Расписание пустое") : qsTr("Не выбраны шкафы управления")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        FLC.SubheadingLabel {
            objectName: "emptySubText"
            text: emptyState.hasStations
                  ? qsTr("Добавьте точки с помощью кнопки '+ Добавить' или выполните обновление расписания")
                  : qsTr("Для редактирования расписания, выберите нужные шкафы из списка")
            color: Material.secondaryTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        QC2.Button {
            objectName: "emptyAddButton"
            flat: true
            highlighted: true
            enabled: emptyState.hasStations
            text: qsTr("Добавить")
            icon.source: FLCore.Utils.iconUrl("content/add")
            Layout.alignment: Qt.AlignHCenter
            onClicked: root.openPointDialog(-1)
        }
    }

    SchedulePointDialog {
        id: pointDialog
        objectName: "pointDialog"
        dimming: root.dimming
        relayCount: stationScheduleListModel.relayCount
        onPointAccepted: (row, kind, offset, status) => {
            if (row < 0)
                stationScheduleListModel.addPoint(kind, offset, status)
            else
                stationScheduleListModel.changePoint(row, kind, offset, status)
            root.modified = true
        }
    }
}
