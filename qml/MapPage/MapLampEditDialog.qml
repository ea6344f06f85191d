import QtQuick
import QtQuick.Controls.Material
import QtPositioning
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import StationsListModel 1.0

// Adds a lamp or a pole to a station, or edits one, through the lamps model. The fields start
// from the dialog's properties at every opening; the colour is kept from one adding to the next.
// The page provides the colour picker `colorDialog`.
EM.Dialog {
    id: dialog

    // Row of mapLampsListModel being edited; -1 while adding.
    property int existingIndex: -1
    property color selectedColor: Material.color(Material.Grey, Material.Shade900)
    property var coordinates: QtPositioning.coordinate(0, 0)
    // Row of StationsListModel preselected in the station field.
    property int stationIndex: -1
    property string annotation: ""
    property int power: 0
    // 0 lamp, 1 pole.
    property int typeIndex: 0

    function findStationIndex(phone) {
        return StationsListModel.indexByPhone(phone)
    }

    function openAddDialog(stationPhone, lastClickedCoordinate) {
        existingIndex = -1
        coordinates = lastClickedCoordinate
        power = 0
        annotation = ""
        typeIndex = 0
        stationIndex = findStationIndex(stationPhone)
        open()
    }

    function openEditDialog(index) {
        existingIndex = index
        const lamp = mapLampsListModel.get(index)
        console.debug("Editing lamp", index, JSON.stringify(lamp))
        selectedColor = lamp.color
        power = lamp.powerWatt
        annotation = lamp.annotation
        coordinates = QtPositioning.coordinate(lamp.latitude, lamp.longitude)
        typeIndex = lamp.type
        stationIndex = findStationIndex(lamp.stationPhone)
        open()
    }

    title: qsTr("Добавление светильника")
    implicitWidth: 400
    positiveButtonText: existingIndex === -1 ? qsTr("Добавить") : qsTr("Сохранить")
    // Nothing can be added without a station.
    positiveButton.enabled: existingIndex !== -1 || (item !== null && item.stationChosen)

    Column {
        id: content

        readonly property bool stationChosen: lampStationField.selectedIndex >= 0

        function accept() {
            const lamp = lampTypeField.selectedIndex === 0
            const latitude = lampLatitudeField.value
            const longitude = lampLongitudeField.value
            const power = Math.round(lampPowerField.value)
            const description = lampDescriptionField.text
            if (dialog.existingIndex === -1) {
                const station = lampStationField.get(lampStationField.selectedIndex)
                if (!station)
                    return
                if (lamp)
                    mapLampsListModel.addLamp(station.phone, latitude, longitude, dialog.selectedColor, power, description)
                else
                    mapLampsListModel.addPole(station.phone, latitude, longitude, dialog.selectedColor)
            } else if (lamp) {
                mapLampsListModel.changeLamp(dialog.existingIndex, latitude, longitude, dialog.selectedColor, power,
                                             description)
            } else {
                mapLampsListModel.changePole(dialog.existingIndex, latitude, longitude, dialog.selectedColor)
            }
        }

        spacing: 16

        EM.MenuFieldWithSearch {
            id: lampStationField
            objectName: "lampStationField"
            width: content.width
            containerStyle: EM.ContainerStyle.Outlined
            label: qsTr("Принадлежит шкафу")
            model: StationsListModel
            textRole: "name"
            selectedIndex: dialog.stationIndex
            enabled: dialog.existingIndex === -1
        }
        EM.MenuField {
            id: lampTypeField
            objectName: "lampTypeField"
            width: content.width
            containerStyle: EM.ContainerStyle.Outlined
            label: qsTr("Тип")
            model: [qsTr("Светильник"), qsTr("Опора")]
            selectedIndex: dialog.typeIndex
        }
        EM.TextField {
            id: lampDescriptionField
            objectName: "lampDescriptionField"
            width: content.width
            containerStyle: EM.ContainerStyle.Outlined
            label: qsTr("Описание")
            text: dialog.annotation
            visible: lampTypeField.selectedIndex === 0
        }
        EM.Spinbox {
            id: lampPowerField
            objectName: "lampPowerField"
            width: content.width
            containerStyle: EM.ContainerStyle.Outlined
            label: qsTr("Мощность, Вт")
            minimumValue: 0
            decimals: 0
            value: dialog.power
            visible: lampTypeField.selectedIndex === 0
        }
        FLC.ListItem {
            id: lampColorPicker
            objectName: "lampColorPicker"
            width: content.width
            leftPadding: 12
            text: qsTr("Цвет")
            rightItem: Rectangle {
                objectName: "lampColorCircle"
                width: 24
                height: 24
                radius: 12
                antialiasing: true
                color: dialog.selectedColor
            }
            onClicked: colorDialog.pickColor(lampColorPicker, lampColorPicker.width - colorDialog.width - 16, 0,
                                             color => dialog.selectedColor = color)
        }
        EM.Spinbox {
            id: lampLatitudeField
            objectName: "lampLatitudeField"
            width: content.width
            containerStyle: EM.ContainerStyle.Outlined
            label: qsTr("Широта")
            decimals: 12
            minimumValue: -90
            maximumValue: 90
            value: dialog.coordinates.latitude
        }
        EM.Spinbox {
            id: lampLongitudeField
            objectName: "lampLongitudeField"
            width: content.width
            containerStyle: EM.ContainerStyle.Outlined
            label: qsTr("Долгота")
            decimals: 12
            minimumValue: -180
            maximumValue: 180
            value: dialog.coordinates.longitude
        }
    }
}
