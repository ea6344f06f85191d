import QtQuick
import EnhancedMaterial 1.0 as EM

// The LoRa modem: on or off, its port, the delay between messages and the radio settings.
// "Ок" stays disabled while a field holds a value the radio cannot take.
EM.Dialog {
    id: dialog

    property var bandwidthModel: [qsTr("62.5 кГц"), qsTr("125 кГц"), qsTr("250 кГц"), qsTr("500 кГц")]

    implicitWidth: 480
    positiveButton.enabled: dialog.item !== null && !dialog.item.hasError

    Column {
        id: content

        // The radio settings as stored when the dialog opened.
        readonly property var config: pirunSettings.loraConfig
        readonly property bool hasError: frequencyField.hasError || delayField.hasError || powerField.hasError

        // A stored code outside the menu's entries leaves it unselected and is written back as it was.
        function menuIndex(code, first, count) {
            const index = code - first
            return index >= 0 && index < count ? index : -1
        }

        function menuCode(menu, first, stored) {
            return menu.selectedIndex >= 0 && menu.selectedIndex < menu.count ? menu.selectedIndex + first : stored
        }

        function accept() {
            pirunSettings.loraEnabled = enableBox.checked
            pirunSettings.loraSendIntervalMSec = Math.round(delayField.value) * 1000
            pirunSettings.loraPort = portMenu.selectedPort
            pirunSettings.loraConfig = {
                "frequency": Math.round(frequencyField.value * 1000000),
                "power": Math.round(powerField.value),
                "bandwidth": menuCode(bandwidthMenu, 6, config.bandwidth),
                "spreadingFactor": menuCode(spreadingMenu, 6, config.spreadingFactor),
                "codingRate": menuCode(codingMenu, 1, config.codingRate)
            }
        }

        spacing: 16

        EM.CheckBox {
            id: enableBox
            objectName: "loraEnabledBox"
            width: parent.width
            leftCheckbox: false
            rightPadding: 0
            text: qsTr("Использовать LoRa")
            checked: pirunSettings.loraEnabled
        }
        SerialPortMenu {
            id: portMenu
            objectName: "loraPortMenu"
            width: parent.width
            initialPort: pirunSettings.loraPort
        }
        SecondsField {
            id: delayField
            objectName: "loraDelayField"
            width: parent.width
            label: qsTr("Задержка между сообщениями")
            value: Math.floor(pirunSettings.loraSendIntervalMSec / 1000)
        }
        EM.Spinbox {
            id: frequencyField
            objectName: "loraFrequencyField"
            width: parent.width
            label: qsTr("Частота, МГц")
            containerStyle: EM.ContainerStyle.Outlined
            decimals: 6
            minimumValue: 410
            maximumValue: 893
            value: content.config.frequency / 1000000
            // The radio takes the two bands only, not the gap between them.
            hasError: !acceptableInput || (value > 510 && value < 862)
            errorText: qsTr("Значение от 410 до 510 или от 862 до 893")
        }
        EM.Spinbox {
            id: powerField
            objectName: "loraPowerField"
            width: parent.width
            label: qsTr("Мощность передачи, dBm")
            containerStyle: EM.ContainerStyle.Outlined
            minimumValue: 10
            maximumValue: 30
            value: content.config.power
        }
        EM.MenuField {
            id: bandwidthMenu
            objectName: "loraBandwidthMenu"
            width: parent.width
            label: qsTr("Полоса пропускания")
            containerStyle: EM.ContainerStyle.Outlined
            model: dialog.bandwidthModel
            selectedIndex: content.menuIndex(content.config.bandwidth, 6, 4)
        }
        EM.MenuField {
            id: spreadingMenu
            objectName: "loraSpreadingMenu"
            width: parent.width
            label: qsTr("SF")
            containerStyle: EM.ContainerStyle.Outlined
            model: ["6", "7", "8", "9", "10", "11", "12"]
            selectedIndex: content.menuIndex(content.config.spreadingFactor, 6, 7)
        }
        EM.MenuField {
            id: codingMenu
            objectName: "loraCodingMenu"
            width: parent.width
            label: qsTr("CR")
            containerStyle: EM.ContainerStyle.Outlined
            model: ["1", "2", "3", "4"]
            selectedIndex: content.menuIndex(content.config.codingRate, 1, 4)
        }
    }
}
