import QtQuick
import EnhancedMaterial 1.0 as EM

// SMS through the phone (Android build): the SIM card, the delay between messages and how
// long a reply is awaited.
EM.Dialog {
    id: dialog

    implicitWidth: 480

    Column {
        function accept() {
            pirunSettings.smsSendIntervalMSec = Math.round(delayField.value) * 1000
            pirunSettings.smsResponseTimeoutSeconds = Math.round(timeoutField.value)
            pirunSettings.androidSIMIndex = Math.max(-1, simMenu.selectedIndex - 1)
        }

        spacing: 16

        EM.MenuField {
            id: simMenu
            objectName: "androidSimMenu"
            width: parent.width
            label: qsTr("SIM-карта для SMS")
            containerStyle: EM.ContainerStyle.Outlined
            // Asked once, when the dialog opens.
            model: [qsTr("Авто")].concat(modemManager.getAvailableAndroidSIMCards())
            selectedIndex: pirunSettings.androidSIMIndex + 1
        }
        SecondsField {
            id: delayField
            objectName: "androidDelayField"
            width: parent.width
            label: qsTr("Задержка между SMS")
            value: Math.floor(pirunSettings.smsSendIntervalMSec / 1000)
        }
        EM.Spinbox {
            id: timeoutField
            objectName: "androidTimeoutField"
            width: parent.width
            label: qsTr("Время ожидания ответа на SMS, сек")
            containerStyle: EM.ContainerStyle.Outlined
            minimumValue: 20
            maximumValue: 3600
            value: pirunSettings.smsResponseTimeoutSeconds
        }
    }
}
