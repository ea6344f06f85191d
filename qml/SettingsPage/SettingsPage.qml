import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import Dravin as Main

// The current profile's settings, each written as soon as it is changed (dialogs on "Ок").
// The transports are set up in the modem dialogs that the first two rows open.
Main.NavigationPage {
    id: page
    objectName: "settingsPage"

    readonly property alias flickable: flickable
    readonly property var smsCounterIntervals: [qsTr("День"), qsTr("Месяц"), qsTr("Квартал"), qsTr("Год")]

    // Minutes as "1 д 2 ч 5 мин ": every part that is not zero, each followed by a blank;
    // zero reads "0 мин ".
    function formatMinutes(value) {
        const days = Math.floor(value / 1440)
        const hours = Math.floor((value % 1440) / 60)
        const minutes = value % 60
        let text = ""
        if (days > 0)
            text += days + " " + qsTr("д") + " "
        if (hours > 0)
            text += hours + " " + qsTr("ч") + " "
        if (minutes > 0 || text === "")
            text += minutes + " " + qsTr("мин") + " "
        return text
    }

    function smsStatusText(name, enabled) {
        if (name.startsWith("ATModem"))
            return qsTr("GSM модем") + " [" + name + "]"
        if (name === "Android")
            return qsTr("Android SMS")
        if (name === "Debug Modem")
            return qsTr("ОТЛАДКА")
        return enabled ? qsTr("Недоступна") : qsTr("Отключена")
    }

    function loraStatusText(name, enabled) {
        if (name === "Debug Modem")
            return qsTr("ОТЛАДКА")
        if (name.startsWith("LoRa"))
            return qsTr("LoRa модем") + " [" + name + "]"
        return enabled ? qsTr("Недоступна") : qsTr("Отключена")
    }

    function smsCounterIntervalText(value) {
        return value >= 0 && value < smsCounterIntervals.length ? smsCounterIntervals[value] : qsTr("N/A")
    }

    // A check box row that shows one setting and writes it on every change of its state.
    component SettingCheck: EM.CheckBox {
        required property string setting

        width: parent ? parent.width : 0
        checked: pirunSettings[setting]
        onCheckedChanged: {
            if (pirunSettings[setting] !== checked)
                pirunSettings[setting] = checked
        }

        // A change from elsewhere (a profile switch) moves the box after a click broke the binding.
        Binding on checked {
            value: pirunSettings[setting]
        }
    }

    component ValueRow: FLC.ListItem {
        width: parent ? parent.width : 0
        showDivider: true
    }

    component ColorRow: FLC.ListItem {
        id: colorRow

        required property string setting

        width: parent ? parent.width : 0
        showDivider: true
        leftItem: width > 600 ? swatch : null
        rightItem: width > 600 ? null : swatch
        onClicked: colorPicker.pickColor(colorRow, colorRow.width - colorPicker.width - 16, 0,
                                         color => pirunSettings[colorRow.setting] = color)

        Rectangle {
            id: swatch
            objectName: "swatch"
            width: 24
            height: 24
            radius: 12
            color: pirunSettings[colorRow.setting]
        }
    }

    component SectionHeader: Column {
        property alias text: subheader.text

        width: parent ? parent.width : 0

        FLC.ThinDivider {
        }
        FLC.Subheader {
            id: subheader
            width: parent.width
            color: Material.accentColor
        }
    }

    // One whole-minutes setting in days, hours or minutes.
    component IntervalDialog: EM.Dialog {
        id: intervalDialog

        property string setting

        implicitWidth: 520

        Item {
            function accept() {
                pirunSettings[intervalDialog.setting] = selector.intervalMinutes
            }

            implicitHeight: selector.implicitHeight

            EM.IntervalSelector {
                id: selector
                objectName: "intervalSelector"
                width: parent.width
                containerStyle: EM.ContainerStyle.Outlined
                Component.onCompleted: setInterval(pirunSettings[intervalDialog.setting])
            }
        }
    }

    title: qsTr("Настройки")
    focus: true

    Flickable {
        id: flickable
        objectName: "settingsFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 32
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        QC2.ScrollBar.vertical: QC2.ScrollBar {
            width: 8
        }

        Column {
            id: column
            y: 16
            width: flickable.width

            ValueRow {
                objectName: "smsRow"
                icon.name: "device/network_cell"
                text: qsTr("Связь по SMS")
                subText: qsTr("Задержка между SMS: %1 сек").arg(Math.floor(pirunSettings.smsSendIntervalMSec / 1000))
                valueText: page.smsStatusText(modemManager.gsmModemName, pirunSettings.gsmEnabled)
                onClicked: Qt.platform.os === "android" ? androidDialog.open() : gsmDialog.open()
            }
            ValueRow {
                objectName: "loraRow"
                icon.name: "device/wifi_tethering"
                text: qsTr("Связь по LoRa-радио")
                subText: qsTr("Задержка между сообщениями: %1 сек").arg(Math.floor(pirunSettings.loraSendIntervalMSec / 1000))
                valueText: page.loraStatusText(modemManager.loraModemName, pirunSettings.loraEnabled)
                showDivider: false
                onClicked: loraDialog.open()
            }

            SectionHeader {
                text: qsTr("Отображение")
            }
            SettingCheck {
                objectName: "showModemStatusBox"
                setting: "showModemStatus"
                text: qsTr("Отображать состояние модема")
                subText: qsTr("Текущие действия, выполняемые модемом")
                showDivider: true
            }
            SettingCheck {
                objectName: "showExtendedButtonsBox"
                setting: "showExtendedButtons"
                text: qsTr("Крупные кнопки для часто используемых действий")
                subText: qsTr("Отображает крупные всплывающие кнопки для сохранения, загрузки статистики и других действий, если достаточно места на экране")
                showDivider: true
            }
            SettingCheck {
                objectName: "darkThemeBox"
                setting: "darkTheme"
                text: qsTr("Темная тема оформления")
                subText: qsTr("Отображение программы в темных тонах")
            }

            SectionHeader {
                text: qsTr("Обозначение состояний шкафов управления")
            }
            ColorRow {
                objectName: "colorErrorRow"
                setting: "colorError"
                text: qsTr("Цвет неисправного шкафа")
            }
            ColorRow {
                objectName: "colorOkRow"
                setting: "colorOk"
                text: qsTr("Цвет исправного шкафа")
            }
            ColorRow {
                objectName: "colorWaitingRow"
                setting: "colorWaiting"
                text: qsTr("Цвет ожидания ответа от шкафа")
            }
            ColorRow {
                objectName: "colorNotRespondingRow"
                setting: "colorNotResponding"
                text: qsTr("Цвет истекшего ожидания ответа")
            }
            ColorRow {
                objectName: "colorNeedsUpdateRow"
                setting: "colorNeedsUpdate"
                text: qsTr("Цвет устаревшего состояния шкафа")
                showDivider: false
            }

            SectionHeader {
                text: qsTr("Обновление состояния")
            }
            ValueRow {
                objectName: "expirationRow"
                icon.name: "device/access_time"
                text: qsTr("Устаревание состояния шкафа")
                subText: qsTr("Состояние шкафа считается устаревшим, если от его обновления прошел заданный промежуток времени")
                valueText: page.formatMinutes(pirunSettings.statusUpdateExpirationMinutes)
                onClicked: expirationDialog.open()
            }
            SettingCheck {
                objectName: "refreshStatusBox"
                setting: "refreshStatus"
                text: qsTr("Автоматически обновлять при устаревании")
                subText: qsTr("Режим работы, состояние линий, потребляемая мощность, показания счетчика и текущее время")
                showDivider: true
            }
            SettingCheck {
                objectName: "checkScheduleExecutionBox"
                setting: "checkScheduleExecution"
                text: qsTr("Обновлять состояние после выполнения расписания")
                subText: qsTr("Запрашивать статус шкафа управления после запланированного времени изменения состояния")
            }
            ValueRow {
                objectName: "timeSkewRow"
                icon.name: "device/access_alarm"
                text: qsTr("Максимально допустимое отклонение времени шкафа")
                subText: qsTr("При отклонении времени шкафа на заданное значение отобразится ошибка")
                valueText: page.formatMinutes(pirunSettings.maxTimeSkewMinutes)
                showDivider: false
                onClicked: timeSkewDialog.open()
            }

            SectionHeader {
                text: qsTr("Обновление статистики")
            }
            SettingCheck {
                objectName: "refreshStatisticsBox"
                setting: "refreshStatistics"
                text: qsTr("Автоматически обновлять статистику")
                subText: qsTr("Инкрементально обновлять статистику за последние 3 дня")
                showDivider: true
            }
            ValueRow {
                objectName: "refreshIntervalRow"
                icon.name: "device/access_time"
                text: qsTr("Интервал обновления статистики")
                valueText: page.formatMinutes(pirunSettings.refreshIntervalMinutes)
                enabled: pirunSettings.refreshStatistics
                showDivider: false
                onClicked: refreshIntervalDialog.open()
            }

            SectionHeader {
                text: qsTr("Обновление при запуске")
            }
            SettingCheck {
                objectName: "refreshStatusOnStartupBox"
                setting: "refreshStatusOnStartup"
                text: qsTr("Обновление состояния при старте программы")
                showDivider: true
            }
            SettingCheck {
                objectName: "refreshStatisticsOnStartupBox"
                setting: "refreshStatisticsOnStartup"
                text: qsTr("Обновление статистики при старте программы")
            }

            SectionHeader {
                text: qsTr("Счетчик SMS")
            }
            SettingCheck {
                objectName: "showSmsCounterBox"
                setting: "showSmsCounter"
                text: qsTr("Отображать счетчик отправленных SMS конечного устройства")
                showDivider: true
            }
            ValueRow {
                objectName: "smsCounterIntervalRow"
                icon.name: "device/access_time"
                text: qsTr("Интервал отсчета отправленных SMS")
                subText: qsTr("Отображать только количество SMS отправленных за этот интервал")
                valueText: page.smsCounterIntervalText(pirunSettings.smsCounterInterval)
                enabled: pirunSettings.showSmsCounter
                onClicked: smsCounterIntervalDialog.open()
            }
            SettingCheck {
                objectName: "useSmsCounterLimitBox"
                setting: "useSmsCounterLimit"
                text: qsTr("Оповещать при достижении лимита SMS")
                enabled: pirunSettings.showSmsCounter
                showDivider: true
            }
            ValueRow {
                objectName: "smsCounterLimitRow"
                icon.name: "action/info_outline"
                text: qsTr("Лимит SMS")
                valueText: String(pirunSettings.smsCounterLimit)
                enabled: pirunSettings.showSmsCounter && pirunSettings.useSmsCounterLimit
                showDivider: false
                onClicked: smsCounterLimitDialog.open()
            }

            FLC.ThinDivider {
            }
        }
    }

    EM.HardMouseScroll {
        anchors.fill: flickable
        flickable: flickable
    }

    EM.ColorPickerDialog {
        id: colorPicker
        objectName: "colorPicker"
    }

    IntervalDialog {
        id: expirationDialog
        objectName: "expirationDialog"
        title: qsTr("Устаревание состояния")
        setting: "statusUpdateExpirationMinutes"
    }
    IntervalDialog {
        id: timeSkewDialog
        objectName: "timeSkewDialog"
        title: qsTr("Максимальное отклонение времени")
        setting: "maxTimeSkewMinutes"
    }
    IntervalDialog {
        id: refreshIntervalDialog
        objectName: "refreshIntervalDialog"
        title: qsTr("Интервал обновления")
        setting: "refreshIntervalMinutes"
    }

    EM.Dialog {
        id: smsCounterIntervalDialog
        objectName: "smsCounterIntervalDialog"
        title: qsTr("Период счетчика SMS")
        implicitWidth: 320

        Item {
            function accept() {
                if (periodMenu.selectedIndex >= 0 && periodMenu.selectedIndex < periodMenu.count)
                    pirunSettings.smsCounterInterval = periodMenu.selectedIndex
            }

            implicitHeight: periodMenu.implicitHeight

            EM.MenuField {
                id: periodMenu
                objectName: "smsCounterIntervalMenu"
                width: parent.width
                containerStyle: EM.ContainerStyle.Outlined
                model: page.smsCounterIntervals
                selectedIndex: pirunSettings.smsCounterInterval
            }
        }
    }

    EM.Dialog {
        id: smsCounterLimitDialog
        objectName: "smsCounterLimitDialog"
        title: qsTr("Лимит SMS")
        implicitWidth: 320

        Item {
            function accept() {
                pirunSettings.smsCounterLimit = Math.round(limitField.value)
            }

            implicitHeight: limitField.implicitHeight

            EM.Spinbox {
                id: limitField
                objectName: "smsCounterLimitField"
                width: parent.width
                label: qsTr("Значение")
                containerStyle: EM.ContainerStyle.Outlined
                minimumValue: 0
                value: pirunSettings.smsCounterLimit
            }
        }
    }

    GSMSettingsDialog {
        id: gsmDialog
        objectName: "gsmDialog"
        title: qsTr("Настройки GSM")
    }
    LoRaSettingsDIalog {
        id: loraDialog
        objectName: "loraDialog"
        title: qsTr("Настройки LoRa")
    }
    AndroidSettingsDialog {
        id: androidDialog
        objectName: "androidDialog"
        title: qsTr("Настройки Android SMS")
    }
}
