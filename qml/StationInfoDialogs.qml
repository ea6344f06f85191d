import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import StationObject 1.0

// The dialogs of the station information tab. Each builds its fields afresh from the tab's
// edit state when it opens and changes that state only on "Ок"; nothing reaches the station
// before the page's Save.
Item {
    id: root

    required property var info

    readonly property alias nameDialog: nameDialog
    readonly property alias modemTypeDialog: modemTypeDialog
    readonly property alias phoneDialog: phoneDialog
    readonly property alias passwordDialog: passwordDialog
    readonly property alias numberDialog: numberDialog
    readonly property alias coordinatesDialog: coordinatesDialog
    readonly property alias timeDialog: timeDialog
    readonly property alias alertPhonesDialog: alertPhonesDialog
    readonly property alias alertTargetsDialog: alertTargetsDialog
    readonly property alias radioDialog: radioDialog
    readonly property alias ratiosDialog: ratiosDialog
    readonly property alias dimmingDialog: dimmingDialog

    // The most alert phones a cabinet keeps.
    readonly property int maxAlertPhones: 5
    // The LoRa bands a cabinet's transmitter works in, MHz.
    readonly property var radioBands: [[410, 510], [862, 893]]

    function inRadioBand(megahertz) {
        return radioBands.some(band => megahertz >= band[0] && megahertz <= band[1])
    }

    function zoneHours() {
        const hours = []
        for (let h = -12; h <= 14; ++h)
            hours.push(h)
        return hours
    }

    component InfoDialog: EM.Dialog {
        implicitWidth: 480
    }

    component OutlinedTextField: EM.TextField {
        width: parent ? parent.width : implicitWidth
        containerStyle: EM.ContainerStyle.Outlined
    }

    component OutlinedSpinbox: EM.Spinbox {
        width: parent ? parent.width : implicitWidth
        containerStyle: EM.ContainerStyle.Outlined
    }

    component OutlinedMenuField: EM.MenuField {
        width: parent ? parent.width : implicitWidth
        containerStyle: EM.ContainerStyle.Outlined
    }

    component DialogColumn: Column {
        spacing: 16
        topPadding: 8
    }

    InfoDialog {
        id: nameDialog
        objectName: "nameDialog"
        title: qsTr("Смена названия")

        DialogColumn {
            function accept() { root.info.name = nameField.text }

            OutlinedTextField {
                id: nameField
                objectName: "nameField"
                label: qsTr("Название")
                text: root.info.name
                focus: true
                onAccepted: nameDialog.accept()
            }
        }
    }

    InfoDialog {
        id: modemTypeDialog
        objectName: "modemTypeDialog"
        title: qsTr("Смена типа управления")

        DialogColumn {
            function accept() { root.info.modemType = typeField.selectedIndex }

            OutlinedMenuField {
                id: typeField
                objectName: "modemTypeField"
                label: qsTr("Тип управления")
                model: ["GSM", "LoRa", qsTr("Отключить управление")]
                selectedIndex: root.info.modemType
            }
        }
    }

    InfoDialog {
        id: phoneDialog
        objectName: "phoneDialog"
        title: root.info.modemType === StationEnums.Type.GSM ? qsTr("Смена номера")
             : root.info.modemType === StationEnums.Type.LoRa ? qsTr("Смена адреса") : qsTr("Смена идентификатора")

        DialogColumn {
            function accept() { root.info.phone = phoneField.text }

            OutlinedTextField {
                id: phoneField
                objectName: "phoneField"
                label: root.info.addressTitle
                inputMask: root.info.modemType === StationEnums.Type.GSM ? "+9 999 999-99-99" : ""
                text: root.info.phone
                focus: true
                onAccepted: phoneDialog.accept()
            }
        }
    }

    InfoDialog {
        id: passwordDialog
        objectName: "passwordDialog"
        title: qsTr("Смена пароля")
        // A GSM cabinet needs a password of 1 to 8 characters.
        positiveButton.enabled: item !== null && item.acceptable

        DialogColumn {
            readonly property bool gsm: root.info.modemType === StationEnums.Type.GSM
            readonly property bool acceptable: !gsm || passwordField.text.length > 0

            // The device request is taken with the password, on "Ок" only.
            function accept() {
                root.info.password = passwordField.text
                root.info.passwordChangeRemote = remoteButton.checked
            }

            QC2.RadioButton {
                objectName: "localOnlyButton"
                text: qsTr("Только в программе")
                checked: true
            }
            QC2.RadioButton {
                id: remoteButton
                objectName: "remoteButton"
                text: qsTr("В программе и на устройстве")
            }
            RowLayout {
                objectName: "remoteWarning"
                width: parent.width
                spacing: 16
                visible: remoteButton.checked

                FLC.Icon {
                    name: "alert/warning"
                    size: 48
                    color: Material.color(Material.Orange, Material.Shade500)
                }
                QC2.Label {
                    text: qsTr("Внимание, задание нового пароля приведет к смене пароля на конечном устройстве!")
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            OutlinedTextField {
                id: passwordField
                objectName: "passwordField"
                label: qsTr("Пароль")
                text: root.info.password
                characterLimit: parent.gsm ? 8 : 16
                echoMode: activeFocus ? TextInput.Normal : TextInput.Password
                validator: RegularExpressionValidator {
                    regularExpression: /[A-Za-z0-9_+*#]*/
                }
                hasError: (characterLimit > 0 && length > characterLimit) || !acceptableInput
                          || (parent.gsm && length === 0)
                errorText: parent.gsm && length === 0 ? qsTr("Пароль не может быть пустым") : ""
                onAccepted: {
                    if (passwordDialog.positiveButton.enabled)
                        passwordDialog.accept()
                }
            }
        }
    }

    InfoDialog {
        id: numberDialog
        objectName: "numberDialog"

        property string label
        property double minimum: 0
        property double maximum: 0
        property double start: 0
        property var callback: null

        DialogColumn {
            function accept() {
                if (numberDialog.callback)
                    numberDialog.callback(numberField.value)
            }

            OutlinedSpinbox {
                id: numberField
                objectName: "numberField"
                label: numberDialog.label
                minimumValue: numberDialog.minimum
                maximumValue: numberDialog.maximum
                value: numberDialog.start
                focus: true
                onAccepted: numberDialog.accept()
            }
        }
    }

    InfoDialog {
        id: coordinatesDialog
        objectName: "coordinatesDialog"
        title: qsTr("Изменение координат")

        DialogColumn {
            readonly property var start: root.info.isSet(root.info.coordinates) ? root.info.coordinates : [0, 0]

            function accept() {
                root.info.coordinates = [latitudeField.value, longitudeField.value]
                root.info.coordinatesModified = true
            }

            OutlinedSpinbox {
                id: latitudeField
                objectName: "latitudeField"
                label: qsTr("Широта")
                minimumValue: -90
                maximumValue: 90
                decimals: 6
                value: Number(parent.start[0])
                focus: true
                onAccepted: longitudeField.forceActiveFocus()
            }
            OutlinedSpinbox {
                id: longitudeField
                objectName: "longitudeField"
                label: qsTr("Долгота")
                minimumValue: -180
                maximumValue: 180
                decimals: 6
                value: Number(parent.start[1])
                onAccepted: coordinatesDialog.accept()
            }
        }
    }

    InfoDialog {
        id: timeDialog
        objectName: "timeDialog"
        title: qsTr("Установка времени")

        DialogColumn {
            readonly property var hours: root.zoneHours()
            property date now: new Date()

            function accept() {
                if (zoneField.selectedIndex < 0)
                    return
                root.info.timezoneHours = hours[zoneField.selectedIndex]
                root.info.timeModified = true
            }

            // The current UTC time shifted by the zone, shown as a plain date-time.
            function targetTime() {
                const hoursShift = zoneField.selectedIndex >= 0 ? hours[zoneField.selectedIndex] : 0
                const shifted = new Date(now.getTime() + hoursShift * 3600000)
                return Qt.formatDateTime(new Date(shifted.getUTCFullYear(), shifted.getUTCMonth(), shifted.getUTCDate(),
                                                  shifted.getUTCHours(), shifted.getUTCMinutes(),
                                                  shifted.getUTCSeconds()),
                                         "yyyy-MM-dd HH:mm:ss")
            }

            Timer {
                interval: 1000
                repeat: true
                running: true
                onTriggered: parent.now = new Date()
            }

            OutlinedTextField {
                objectName: "targetTimeField"
                label: qsTr("Целевое время")
                readOnly: true
                text: parent.targetTime()
            }
            OutlinedMenuField {
                id: zoneField
                objectName: "zoneField"
                label: qsTr("Часовой пояс")
                model: parent.hours.map(h => root.info.zoneEntry(h))
                selectedIndex: {
                    const zone = root.info.timezoneHours
                    return parent.hours.indexOf(root.info.isSet(zone) ? Number(zone) : 0)
                }
            }
        }
    }

    InfoDialog {
        id: alertPhonesDialog
        objectName: "alertPhonesDialog"
        title: qsTr("Настройки оповещения")

        DialogColumn {
            id: phonesColumn
            property var phones: Array.from(root.info.alertPhones)

            // Takes the fields' texts into the list; a field left blank holds only the mask's
            // literals and counts as empty.
            function collect() {
                const phones = []
                for (let i = 0; i < phoneFields.count; ++i) {
                    const text = phoneFields.itemAt(i).field.text
                    phones.push(/\d/.test(text) ? text : "")
                }
                return phones
            }

            function accept() {
                root.info.alertPhones = collect()
                root.info.alertPhonesModified = true
            }

            Repeater {
                id: phoneFields
                objectName: "alertPhoneFields"
                model: phonesColumn.phones.length

                RowLayout {
                    required property int index
                    readonly property alias field: alertPhoneField
                    width: phonesColumn.width
                    spacing: 8

                    EM.TextField {
                        id: alertPhoneField
                        objectName: "alertPhoneField" + index
                        containerStyle: EM.ContainerStyle.Outlined
                        label: qsTr("Телефон №%1").arg(index + 1)
                        inputMask: "+0 000 000-00-00"
                        focus: index === 0
                        Layout.fillWidth: true
                        Component.onCompleted: text = phonesColumn.phones[index]
                    }
                    FLC.ToolButton {
                        objectName: "alertPhoneDelete" + index
                        icon.name: "action/delete"
                        Layout.alignment: Qt.AlignVCenter
                        onClicked: {
                            const phones = phonesColumn.collect()
                            phones.splice(index, 1)
                            phonesColumn.phones = phones
                        }
                    }
                }
            }
            QC2.Button {
                objectName: "addAlertPhoneButton"
                flat: true
                highlighted: true
                text: qsTr("Добавить")
                icon.source: "image://materialicons/content/add"
                enabled: phonesColumn.phones.length < root.maxAlertPhones
                onClicked: phonesColumn.phones = phonesColumn.collect().concat([""])
            }
        }
    }

    InfoDialog {
        id: alertTargetsDialog
        objectName: "alertTargetsDialog"
        title: qsTr("Пределы оповещения")

        DialogColumn {
            readonly property var start: root.info.alertTargetValues

            function accept() {
                root.info.alertTargetValues = { "plusPercent": plusField.value, "minusPercent": minusField.value }
                root.info.alertTargetValuesModified = true
            }

            OutlinedSpinbox {
                id: plusField
                objectName: "plusPercentField"
                label: qsTr("Положительное отклонение, %")
                minimumValue: 0
                maximumValue: 100
                decimals: 1
                value: root.info.isSet(parent.start) ? Number(parent.start.plusPercent) : 0
                focus: true
                onAccepted: minusField.forceActiveFocus()
            }
            OutlinedSpinbox {
                id: minusField
                objectName: "minusPercentField"
                label: qsTr("Отрицательное отклонение, %")
                minimumValue: 0
                maximumValue: 100
                decimals: 1
                value: root.info.isSet(parent.start) ? Number(parent.start.minusPercent) : 0
                onAccepted: alertTargetsDialog.accept()
            }
        }
    }

    InfoDialog {
        id: radioDialog
        objectName: "radioDialog"
        title: qsTr("Настройки радио-передатчика")
        // A frequency outside the cabinet's bands would leave it unreachable.
        positiveButton.enabled: item !== null && !item.frequencyError

        DialogColumn {
            readonly property bool pending: root.info.remoteRadioConfigModified
            readonly property var pendingConfig: root.info.remoteRadioConfig
            readonly property var loraConfig: pirunSettings.loraConfig
            readonly property bool frequencyError: !frequencyField.acceptableInput || !root.inRadioBand(frequencyField.value)

            function accept() {
                root.info.remoteRadioConfig = {
                    "address": addressField.text,
                    "frequency": Math.round(frequencyField.value * 1000000),
                    "power": powerField.value,
                    "bandwidth": bandwidthField.selectedIndex + 6,
                    "spreadingFactor": spreadingField.selectedIndex + 6,
                    "codingRate": codingField.selectedIndex + 1
                }
                root.info.remoteRadioConfigModified = true
            }

            function start(key) {
                return pending ? pendingConfig[key] : loraConfig[key]
            }

            OutlinedTextField {
                id: addressField
                objectName: "radioAddressField"
                label: qsTr("Адрес")
                characterLimit: 15
                text: parent.pending ? parent.pendingConfig.address : root.info.phone
                focus: true
            }
            OutlinedSpinbox {
                id: frequencyField
                objectName: "radioFrequencyField"
                label: qsTr("Частота, МГц")
                minimumValue: 410
                maximumValue: 893
                decimals: 6
                value: Number(parent.start("frequency")) / 1000000
                hasError: parent.frequencyError
                errorText: qsTr("Значение от 410 до 510 или от 862 до 893")
            }
            OutlinedSpinbox {
                id: powerField
                objectName: "radioPowerField"
                label: qsTr("Мощность передачи, dBm")
                minimumValue: 10
                maximumValue: 30
                value: Number(parent.start("power"))
            }
            OutlinedMenuField {
                id: bandwidthField
                objectName: "radioBandwidthField"
                label: qsTr("Полоса пропускания")
                model: [qsTr("62.5 кГц"), qsTr("125 кГц"), qsTr("250 кГц"), qsTr("500 кГц")]
                selectedIndex: Number(parent.start("bandwidth")) - 6
            }
            OutlinedMenuField {
                id: spreadingField
                objectName: "radioSpreadingField"
                label: "SF"
                model: ["6", "7", "8", "9", "10", "11", "12"]
                selectedIndex: Number(parent.start("spreadingFactor")) - 6
            }
            OutlinedMenuField {
                id: codingField
                objectName: "radioCodingField"
                label: "CR"
                model: ["1", "2", "3", "4"]
                selectedIndex: Number(parent.start("codingRate")) - 1
            }
        }
    }

    InfoDialog {
        id: ratiosDialog
        objectName: "ratiosDialog"
        title: qsTr("Коэффициенты трансформации")

        DialogColumn {
            function accept() {
                root.info.transformationRatioI = ratioIField.value
                root.info.transformationRatioU = ratioUField.value
            }

            OutlinedSpinbox {
                id: ratioIField
                objectName: "ratioIField"
                label: qsTr("По току K(I)")
                minimumValue: 0
                decimals: 6
                value: root.info.transformationRatioI
                focus: true
                onAccepted: ratioUField.forceActiveFocus()
            }
            OutlinedSpinbox {
                id: ratioUField
                objectName: "ratioUField"
                label: qsTr("По напряжению K(U)")
                minimumValue: 0
                decimals: 6
                value: root.info.transformationRatioU
                onAccepted: ratiosDialog.accept()
            }
        }
    }

    InfoDialog {
        id: dimmingDialog
        objectName: "dimmingDialog"
        title: qsTr("Тип управления яркостью")

        DialogColumn {
            function accept() { root.info.powerControl = dimmingField.selectedIndex }

            OutlinedMenuField {
                id: dimmingField
                objectName: "dimmingField"
                label: qsTr("Тип диммирования")
                model: [qsTr("Без диммирования"), "Ravelux"]
                selectedIndex: root.info.powerControl
            }
        }
    }
}
