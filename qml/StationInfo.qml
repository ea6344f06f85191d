import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import StationObject 1.0

// The information tab of the station page: the station's stored and reported data in sections,
// and the edit state of the whole card. Editable rows open dialogs that change only the edit
// state below; the page's Save writes it to the station. The tariff check box and "Очистить"
// act at once.
FocusScope {
    id: root

    property var object: null
    // The page's "Сохранить" action, shown as the floating button.
    property QC2.Action saveAction: null

    // The edit state. Followed values take the station's value whenever it changes; an edit
    // overrides them until then. Flagged values are pending while their flag is set.
    property var status: []
    property int mode: StationEnums.Mode.None
    property string name
    property string phone
    property string password
    property bool passwordChangeRemote: false
    property int modemType: StationEnums.Type.GSM
    property var timezoneHours: undefined
    property var contactorAddress: undefined
    property var meterAddress: undefined
    property var coordinates: undefined
    property var alertPhones: []
    property var alertTargetValues: undefined
    property var remoteRadioConfig: ({})
    property real transformationRatioI: 1
    property real transformationRatioU: 1
    property int powerControl: StationEnums.PowerControl.ControlNone

    property bool statusModified: false
    property bool modeModified: false
    property bool timeModified: false
    property bool contactorModified: false
    property bool meterModified: false
    property bool coordinatesModified: false
    property bool alertPhonesModified: false
    property bool alertTargetValuesModified: false
    property bool remoteRadioConfigModified: false

    readonly property bool nameChangedHere: object !== null && name !== object.name
    readonly property bool phoneChangedHere: object !== null && phone !== object.phone
    readonly property bool passwordChangedHere: object !== null && password !== object.password
    readonly property bool modemTypeChangedHere: object !== null && modemType !== object.modemType
    readonly property bool ratiosChangedHere: object !== null && (transformationRatioI !== object.transformationRatioI
                                                                  || transformationRatioU !== object.transformationRatioU)
    readonly property bool powerControlChangedHere: object !== null && powerControl !== object.powerControl
    readonly property bool anyModified: modeModified || statusModified || timeModified || contactorModified
                                        || meterModified || coordinatesModified || alertPhonesModified
                                        || alertTargetValuesModified || remoteRadioConfigModified
                                        || nameChangedHere || phoneChangedHere || passwordChangedHere
                                        || modemTypeChangedHere || ratiosChangedHere || powerControlChangedHere
    readonly property bool stationEnabled: object !== null && object.enabled
    readonly property string unknownText: qsTr("Неизвестно")
    readonly property alias flickable: flickable

    // The texts that name the station's address by its kind: row title and dialog title.
    readonly property string addressTitle: modemType === StationEnums.Type.GSM ? qsTr("Телефон")
                                         : modemType === StationEnums.Type.LoRa ? qsTr("LoRa-адрес") : qsTr("Идентификатор")

    function isSet(value) {
        return value !== undefined && value !== null
    }

    function sameValue(a, b) {
        if (Array.isArray(a) || Array.isArray(b) || (isSet(a) && typeof a === "object" && a.length !== undefined)) {
            if (!isSet(a) || !isSet(b) || a.length !== b.length)
                return false
            for (let i = 0; i < a.length; ++i) {
                if (Number(a[i]) !== Number(b[i]))
                    return false
            }
            return true
        }
        if (!isSet(a) || !isSet(b))
            return isSet(a) === isSet(b)
        return a == b
    }

    function listCopy(list) {
        return isSet(list) ? Array.from(list) : []
    }

    function followStatus() { if (object) status = listCopy(object.state) }
    function followMode() { if (object) mode = object.mode }
    function followName() { if (object) name = object.name }
    function followPhone() { if (object) phone = object.phone }
    function followPassword() { if (object) password = object.password }
    function followModemType() { if (object) modemType = object.modemType }
    function followTimezone() { if (object) timezoneHours = object.timezoneHours }
    function followContactor() { if (object) contactorAddress = object.contactorAddress }
    function followMeter() { if (object) meterAddress = object.meterAddress }
    function followCoordinates() { if (object) coordinates = isSet(object.coordinates) ? listCopy(object.coordinates) : undefined }
    function followAlertPhones() { if (object) alertPhones = listCopy(object.alertPhones) }
    function followAlertTargets() { if (object) alertTargetValues = object.alertTargets }
    function followRatioI() { if (object) transformationRatioI = object.transformationRatioI }
    function followRatioU() { if (object) transformationRatioU = object.transformationRatioU }
    function followPowerControl() { if (object) powerControl = object.powerControl }

    function followAll() {
        followStatus(); followMode(); followName(); followPhone(); followPassword(); followModemType()
        followTimezone(); followContactor(); followMeter(); followCoordinates(); followAlertPhones()
        followAlertTargets(); followRatioI(); followRatioU(); followPowerControl()
    }

    // Drops every flagged edit (the page does it when it is left).
    function clearPending() {
        modeModified = false
        statusModified = false
        timeModified = false
        contactorModified = false
        meterModified = false
        coordinatesModified = false
        alertPhonesModified = false
        alertTargetValuesModified = false
        remoteRadioConfigModified = false
        remoteRadioConfig = {}
    }

    function setLineState(index, state) {
        const lines = Array.from(status)
        lines[index] = state
        status = lines
        statusModified = true
    }

    function formatDateTime(value) {
        return isSet(value) && !isNaN(new Date(value).getTime()) ? Qt.formatDateTime(value, "yyyy-MM-dd HH:mm")
                                                                  : unknownText
    }

    function alertPhonesText() {
        if (!object || !isSet(object.alertPhones) && !alertPhonesModified)
            return unknownText
        const shown = alertPhones.filter(phone => String(phone) !== "")
        return shown.length > 0 ? shown.join(", ") : qsTr("Отсутствуют")
    }

    function zoneText(hours) {
        return (hours >= 0 ? "+" : "") + hours
    }

    // "UTC+03:00"; the time dialog's zone entries.
    function zoneEntry(hours) {
        const size = Math.abs(hours)
        return "UTC" + (hours >= 0 ? "+" : "-") + (size < 10 ? "0" : "") + size + ":00"
    }

    function powerText() {
        const data = object ? object.electricalData : undefined
        if (!isSet(data))
            return unknownText
        const p1 = Number(data.p1), p2 = Number(data.p2), p3 = Number(data.p3)
        return "%1 + %2 + %3 = %4 Вт".arg(Math.round(p1)).arg(Math.round(p2)).arg(Math.round(p3))
                                      .arg(Math.round(p1 + p2 + p3))
    }

    function energyText() {
        const summary = object ? object.electricalSummary : undefined
        return isSet(summary) ? Number(summary.P).toFixed(2) + " " + qsTr("кВт-ч") : unknownText
    }

    function openNumberDialog(title, label, minimum, maximum, start, callback) {
        numberDialog.title = title
        numberDialog.label = label
        numberDialog.minimum = minimum
        numberDialog.maximum = maximum
        numberDialog.start = start
        numberDialog.callback = callback
        numberDialog.open()
    }

    // The map picker: the pick counts only while the station can be written.
    function openMapPicker() {
        const station = object
        nav.show("station_map", {
            "object": station,
            // A station with no known position gives none: the map then opens where it would.
            "coordinates": isSet(coordinates) ? coordinates : station.coordinates,
            "coordinatesCallback": function(picked) {
                if (root.object !== station || !station.enabled)
                    return
                root.coordinates = [Number(picked[0]), Number(picked[1])]
                root.coordinatesModified = true
            }
        })
    }

    onObjectChanged: followAll()
    Component.onCompleted: followAll()

    // A value from the station replaces a pending edit of the same field.
    onStatusChanged: if (object && sameValue(status, object.state)) statusModified = false
    onModeChanged: if (object && mode === object.mode) modeModified = false
    onTimezoneHoursChanged: if (object && sameValue(timezoneHours, object.timezoneHours)) timeModified = false
    onContactorAddressChanged: if (object && sameValue(contactorAddress, object.contactorAddress)) contactorModified = false
    onMeterAddressChanged: if (object && sameValue(meterAddress, object.meterAddress)) meterModified = false
    onCoordinatesChanged: if (object && sameValue(coordinates, object.coordinates)) coordinatesModified = false

    // A value the station reports replaces the edit of the same field and its pending flag.
    Connections {
        target: root.object
        ignoreUnknownSignals: true
        function onRelayStateChanged() {
            root.followStatus()
            root.statusModified = false
        }
        function onModeChanged() {
            root.followMode()
            root.modeModified = false
        }
        function onNameChanged() { root.followName() }
        function onPhoneChanged() { root.followPhone() }
        function onPasswordChanged() { root.followPassword() }
        function onModemTypeChanged() { root.followModemType() }
        function onTimezoneHoursChanged() {
            root.followTimezone()
            root.timeModified = false
        }
        function onContactorAddressChanged() {
            root.followContactor()
            root.contactorModified = false
        }
        function onMeterAddressChanged() {
            root.followMeter()
            root.meterModified = false
        }
        function onCoordinatesChanged() {
            root.followCoordinates()
            root.coordinatesModified = false
        }
        function onAlertPhonesChanged() { root.followAlertPhones() }
        function onAlertTargetsChanged() { root.followAlertTargets() }
        function onTransformationRatioIChanged() { root.followRatioI() }
        function onTransformationRatioUChanged() { root.followRatioU() }
        function onPowerControlChanged() { root.followPowerControl() }
    }

    Flickable {
        id: flickable
        objectName: "infoFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        QC2.ScrollBar.vertical: QC2.ScrollBar {
            width: 8
        }

        Column {
            id: column
            y: 16
            width: flickable.width

            InfoRow {
                objectName: "messagesRow"
                text: qsTr("Сообщения от шкафа")
                visible: alertView.hasContent
                readOnly: true
                rightItem: QC2.Button {
                    objectName: "clearMessagesButton"
                    flat: true
                    text: qsTr("Очистить")
                    icon.source: "image://materialicons/content/delete_sweep"
                    onClicked: logListModel.seenForPhone(root.object.phone)
                }
            }

            StationAlertView {
                id: alertView
                objectName: "infoAlertView"
                object: root.object
                x: 16
                width: parent.width - 32
            }

            Section {
                text: qsTr("Идентификация")
            }
            InfoRow {
                objectName: "nameRow"
                text: qsTr("Название")
                valueText: root.name
                pending: root.nameChangedHere
                onClicked: nameDialog.open()
            }
            InfoRow {
                objectName: "modemTypeRow"
                text: qsTr("Тип управления")
                valueText: root.modemType === StationEnums.Type.GSM ? "GSM"
                         : root.modemType === StationEnums.Type.LoRa ? "LoRa" : qsTr("Отключено")
                pending: root.modemTypeChangedHere
                onClicked: modemTypeDialog.open()
            }
            InfoRow {
                objectName: "phoneRow"
                text: root.addressTitle
                valueText: root.phone
                pending: root.phoneChangedHere
                onClicked: phoneDialog.open()
            }
            InfoRow {
                objectName: "passwordRow"
                text: qsTr("Пароль")
                valueText: "*".repeat(root.password.length)
                pending: root.passwordChangedHere
                enabled: root.stationEnabled
                onClicked: passwordDialog.open()
            }
            SectionEnd {}

            Section {
                text: qsTr("Оповещения")
            }
            InfoRow {
                objectName: "alertPhonesRow"
                text: qsTr("Номера для оповещения")
                subText: qsTr("Номера телефонов для отправки SMS в случае сбоя")
                valueText: root.alertPhonesText()
                pending: root.alertPhonesModified
                enabled: root.stationEnabled
                onClicked: alertPhonesDialog.open()
            }
            InfoRow {
                objectName: "alertTargetsRow"
                text: qsTr("Критическое отлонение суточного энергопотребления")
                subText: qsTr("Оповещать по SMS, если потребление отличается от накопленной статистики на заданный процент")
                valueText: root.isSet(root.alertTargetValues)
                           ? "+%1% -%2%".arg(root.alertTargetValues.plusPercent).arg(root.alertTargetValues.minusPercent)
                           : root.unknownText
                pending: root.alertTargetValuesModified
                enabled: root.stationEnabled
                onClicked: alertTargetsDialog.open()
            }
            SectionEnd {}

            Section {
                text: qsTr("Параметры")
            }
            InfoRow {
                objectName: "timeRow"
                text: qsTr("Текущее время")
                subText: root.isSet(root.timezoneHours) ? qsTr("Часовой пояс: %1").arg(root.zoneText(root.timezoneHours)) : ""
                valueText: root.isSet(root.timezoneHours) && root.object ? root.formatDateTime(root.object.currentTime)
                                                                          : root.unknownText
                pending: root.timeModified
                enabled: root.stationEnabled
                onClicked: timeDialog.open()
            }
            InfoRow {
                objectName: "contactorRow"
                text: qsTr("Адрес контактора по шине RS485")
                valueText: root.isSet(root.contactorAddress) ? String(root.contactorAddress) : qsTr("По-умолчанию")
                pending: root.contactorModified
                enabled: root.stationEnabled
                onClicked: root.openNumberDialog(qsTr("Установить адрес контактора"), qsTr("Адрес контактора"), 0, 255,
                                                 root.isSet(root.contactorAddress) ? Number(root.contactorAddress) : 2,
                                                 value => {
                                                     root.contactorAddress = value
                                                     root.contactorModified = true
                                                 })
            }
            InfoRow {
                objectName: "meterRow"
                text: qsTr("Адрес счетчика по шине RS485")
                valueText: root.isSet(root.meterAddress) ? String(root.meterAddress) : qsTr("По-умолчанию")
                pending: root.meterModified
                enabled: root.stationEnabled
                onClicked: root.openNumberDialog(qsTr("Установить адрес счетчика"), qsTr("Адрес счетчика"), 0, 99999999,
                                                 root.isSet(root.meterAddress) && !isNaN(Number(root.meterAddress))
                                                 ? Number(root.meterAddress) : 1,
                                                 value => {
                                                     root.meterAddress = value
                                                     root.meterModified = true
                                                 })
            }
            InfoRow {
                objectName: "radioRow"
                text: qsTr("Настройки LoRa-передатчика")
                pending: root.remoteRadioConfigModified
                enabled: root.stationEnabled
                onClicked: radioDialog.open()
            }
            InfoRow {
                objectName: "dimmingRow"
                text: qsTr("Управление яркостью")
                valueText: root.powerControl === StationEnums.PowerControl.ControlRavelux ? "Ravelux" : qsTr("Нет")
                pending: root.powerControlChangedHere
                enabled: root.stationEnabled
                onClicked: dimmingDialog.open()
            }
            SectionEnd {}

            Section {
                text: qsTr("Информация")
            }
            InfoRow {
                objectName: "coordinatesRow"
                text: qsTr("Местоположение")
                valueText: root.isSet(root.coordinates)
                           ? qsTr("Широта: %1, Долгота: %2").arg(root.coordinates[0]).arg(root.coordinates[1])
                           : root.unknownText
                pending: root.coordinatesModified
                enabled: root.stationEnabled
                onClicked: coordinatesDialog.open()
            }
            InfoRow {
                objectName: "mapRow"
                text: qsTr("Местоположение по карте")
                rightItem: FLC.Icon {
                    name: "maps/map"
                    size: 24
                }
                onClicked: root.openMapPicker()
            }
            InfoRow {
                objectName: "temperatureRow"
                text: qsTr("Температура")
                valueText: root.object && root.isSet(root.object.temperature) ? String(root.object.temperature)
                                                                               : root.unknownText
                readOnly: true
            }
            InfoRow {
                objectName: "rssiRow"
                text: qsTr("Уровень сигнала")
                subText: qsTr("Мощность принимаемого сигнала на конечном устройстве")
                valueText: root.object && root.isSet(root.object.rssi) ? root.object.rssi + " dBm" : root.unknownText
                readOnly: true
            }
            InfoRow {
                objectName: "poweronRow"
                text: qsTr("Время последнего включения")
                valueText: root.formatDateTime(root.object ? root.object.poweronTime : undefined)
                readOnly: true
            }
            InfoRow {
                objectName: "sentMessagesRow"
                text: qsTr("Счетчик отправленных SMS")
                valueText: root.object && root.isSet(root.object.sentMessages) ? String(root.object.sentMessages)
                                                                                : root.unknownText
                readOnly: true
            }
            InfoRow {
                objectName: "sentByIntervalRow"
                text: qsTr("Количество отправленных SMS за заданный период")
                valueText: root.object ? String(root.object.sentMessagesByInterval) : "0"
                readOnly: true
            }
            SectionEnd {}

            Section {
                text: qsTr("Управление")
            }
            StationManualControl {
                objectName: "manualControl"
                width: column.width
                dimmingEnabled: root.powerControl !== StationEnums.PowerControl.ControlNone
                status: root.status
                mode: root.mode
                statusModified: root.statusModified
                modeModified: root.modeModified
                onLineStateChanged: (index, state) => root.setLineState(index, state)
                onAutoModeChanged: mode => {
                    root.mode = mode
                    root.modeModified = true
                }
            }
            SectionEnd {}

            Section {
                text: qsTr("Показания счетчика")
            }
            InfoRow {
                objectName: "energyRow"
                text: qsTr("Энергопотребление")
                valueText: root.energyText()
                readOnly: true
            }
            InfoRow {
                objectName: "powerRow"
                text: qsTr("Потребляемая мощность")
                valueText: root.powerText()
                readOnly: true
            }
            InfoRow {
                objectName: "ratiosRow"
                text: qsTr("Коэффициенты трансформации")
                valueText: "K(I) = " + root.transformationRatioI + " K(U) = " + root.transformationRatioU
                pending: root.ratiosChangedHere
                onClicked: ratiosDialog.open()
            }
            EM.CheckBox {
                id: tariffRow
                objectName: "tariffRow"
                width: column.width
                leftCheckbox: false
                text: qsTr("Использовать тарификатор")
                subText: qsTr("При запросе состояния запрашивать информацию об энергопотреблении по тарифам")
                maximumLineCount: 3
                onCheckedChanged: {
                    if (root.object && checked !== root.object.tarifficatorEnabled)
                        root.object.tarifficatorEnabled = checked
                }

                Binding {
                    target: tariffRow
                    property: "checked"
                    value: root.object ? root.object.tarifficatorEnabled : false
                }
            }
            InfoRow {
                objectName: "tariffSumRow"
                text: qsTr("Сумма по тарифам")
                valueText: qsTr("%1 кВт-ч").arg(root.object && root.object.tarifficator ? root.object.tarifficator.sum : 0)
                readOnly: true
                enabled: root.object !== null && root.object.tarifficatorEnabled
            }
            Repeater {
                model: root.object && root.object.tarifficator && root.object.tarifficator.tariffs
                       ? root.object.tarifficator.tariffs : []
                InfoRow {
                    required property int index
                    required property var modelData
                    objectName: "tariffRow" + index
                    text: qsTr("Тариф №%1").arg(index + 1)
                    valueText: qsTr("%1 кВт-ч").arg(modelData)
                    readOnly: true
                    enabled: root.object !== null && root.object.tarifficatorEnabled
                }
            }
            SectionEnd {}

            Item {
                width: 1
                height: saveButton.visible ? saveButton.height + 16 : 0
            }
        }
    }

    EM.HardMouseScroll {
        flickable: flickable
    }

    EM.ExtendedFAB {
        id: saveButton
        objectName: "floatingSaveButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        action: root.saveAction
        highlighted: true
        visible: root.anyModified && !leftSidebar.mobileAspect && pirunSettings.showExtendedButtons
    }

    // A row of the tab: a pending edit shows the save icon in the row's icon place; read-only
    // rows give no hover or press feedback.
    component InfoRow: FLC.ListItem {
        property bool pending: false
        property bool readOnly: false

        width: column.width
        icon.name: pending ? "content/save" : ""
        hoverEnabled: !readOnly
        focusPolicy: readOnly ? Qt.NoFocus : Qt.StrongFocus
        background.visible: !readOnly
    }

    component Section: FLC.Subheader {
        width: column.width
        color: Material.accentColor
    }

    component SectionEnd: FLC.ThinDivider {
        width: column.width
    }

    StationInfoDialogs {
        id: dialogs
        info: root
    }

    readonly property alias nameDialog: dialogs.nameDialog
    readonly property alias modemTypeDialog: dialogs.modemTypeDialog
    readonly property alias phoneDialog: dialogs.phoneDialog
    readonly property alias passwordDialog: dialogs.passwordDialog
    readonly property alias numberDialog: dialogs.numberDialog
    readonly property alias coordinatesDialog: dialogs.coordinatesDialog
    readonly property alias timeDialog: dialogs.timeDialog
    readonly property alias alertPhonesDialog: dialogs.alertPhonesDialog
    readonly property alias alertTargetsDialog: dialogs.alertTargetsDialog
    readonly property alias radioDialog: dialogs.radioDialog
    readonly property alias ratiosDialog: dialogs.ratiosDialog
    readonly property alias dimmingDialog: dialogs.dimmingDialog
}
