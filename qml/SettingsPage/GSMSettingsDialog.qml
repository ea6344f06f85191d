import QtQuick
import EnhancedMaterial 1.0 as EM

// The GSM modem: on or off, its port, the delay between messages, the SMS format and how long
// a reply is awaited. Written on "Ок" only.
EM.Dialog {
    id: dialog

    implicitWidth: 480

    Column {
        function accept() {
            pirunSettings.gsmEnabled = enableBox.checked
            pirunSettings.smsSendIntervalMSec = Math.round(delayField.value) * 1000
            pirunSettings.gsmPort = portMenu.selectedPort
            if (methodMenu.selectedIndex >= 0 && methodMenu.selectedIndex < methodMenu.count)
                pirunSettings.gsmSmsMethod = methodMenu.selectedIndex
            pirunSettings.smsResponseTimeoutSeconds = Math.round(timeoutField.value)
        }

        spacing: 16

        EM.CheckBox {
            id: enableBox
            objectName: "gsmEnabledBox"
            width: parent.width
            leftCheckbox: false
            rightPadding: 0
            text: qsTr("Использовать AT-SMS")
            checked: pirunSettings.gsmEnabled
        }
        SecondsField {
            id: delayField
            objectName: "gsmDelayField"
            width: parent.width
            label: qsTr("Задержка между SMS")
            value: Math.floor(pirunSettings.smsSendIntervalMSec / 1000)
        }
        SerialPortMenu {
            id: portMenu
            objectName: "gsmPortMenu"
            width: parent.width
            initialPort: pirunSettings.gsmPort
        }
        EM.MenuField {
            id: methodMenu
            objectName: "gsmMethodMenu"
            width: parent.width
            label: qsTr("Формат исходящих SMS")
            containerStyle: EM.ContainerStyle.Outlined
            model: [qsTr("Авто"), qsTr("На усмотрение модема"), qsTr("Строгий формат (в виде PDU)")]
            selectedIndex: pirunSettings.gsmSmsMethod
        }
        EM.Spinbox {
            id: timeoutField
            objectName: "gsmTimeoutField"
            width: parent.width
            label: qsTr("Время ожидания ответа на SMS, сек")
            containerStyle: EM.ContainerStyle.Outlined
            minimumValue: 20
            maximumValue: 3600
            value: pirunSettings.smsResponseTimeoutSeconds
        }
    }
}
