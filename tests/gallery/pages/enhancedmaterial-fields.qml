import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The EnhancedMaterial fields in both container styles and every state a page shows them
// in, with the shared context menu open over a selection.
QC2.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial"
    font.family: "Roboto"
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    RobotoFontLoader {}

    // One column of fields in one container style. Only one field of a window can hold the
    // focus (and the open menu takes it), so the "focused" field shows the focused look
    // through its bindings.
    component StyleColumn: ColumnLayout {
        id: styleColumn
        property int style
        property string title
        spacing: 8
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: 360

        QC2.Label {
            text: styleColumn.title
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        EM.TextField {
            Layout.fillWidth: true
            containerStyle: styleColumn.style
            label: "Пустое поле"
        }
        EM.TextField {
            Layout.fillWidth: true
            containerStyle: styleColumn.style
            label: "Поле в фокусе"
            text: "Шкаф 12"
            floatingLabel: true
            background.controlHasActiveFocus: true
        }
        EM.TextField {
            Layout.fillWidth: true
            containerStyle: styleColumn.style
            label: "Телефон"
            text: "+79990001122"
            helperText: "Номер SIM-карты шкафа"
        }
        EM.TextField {
            Layout.fillWidth: true
            containerStyle: styleColumn.style
            label: "Адрес"
            text: "12a"
            validator: IntValidator { bottom: 1; top: 255 }
            errorText: "Число от 1 до 255"
        }
        EM.TextField {
            Layout.fillWidth: true
            containerStyle: styleColumn.style
            label: "Название"
            text: "Подстанция"
            characterLimit: 20
            helperText: "Видно в списке станций"
        }
        EM.TextField {
            Layout.fillWidth: true
            containerStyle: styleColumn.style
            label: "Отключено"
            text: "Только чтение"
            enabled: false
        }
        EM.Spinbox {
            Layout.fillWidth: true
            containerStyle: styleColumn.style
            label: "Интервал, мин"
            minimumValue: 1
            maximumValue: 1440
            value: 15
            step: 5
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 32

        StyleColumn {
            style: EM.ContainerStyle.Filled
            title: "Заполненные"
        }
        StyleColumn {
            style: EM.ContainerStyle.Outlined
            title: "Обведённые"
        }

        ColumnLayout {
            spacing: 8
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 360

            QC2.Label {
                text: "Другие поля"
                font.pixelSize: 20
                font.weight: Font.Medium
            }
            EM.SearchField {
                Layout.fillWidth: true
                text: "Северная"
            }
            EM.SearchField {
                Layout.fillWidth: true
                containerStyle: EM.ContainerStyle.Outlined
            }
            EM.MultilineTextField {
                Layout.fillWidth: true
                containerStyle: EM.ContainerStyle.Outlined
                label: "Комментарий"
                text: "Шкаф стоит у ворот подстанции.\nКлюч у дежурного."
                characterLimit: 40
            }
            EM.Spinbox {
                Layout.fillWidth: true
                label: "Яркость, %"
                minimumValue: 0
                maximumValue: 100
                value: 150
            }
            EM.TextField {
                id: menuField
                Layout.fillWidth: true
                label: "Контекстное меню"
                text: "Выделенный текст"
            }
        }
    }

    // Opens the clipboard menu over a selection, once the layout has settled.
    Timer {
        interval: 300
        running: true
        onTriggered: {
            menuField.textInput.forceActiveFocus()
            menuField.textInput.select(0, 10)
            menuField.rightClicked()
            const menu = EM.GlobalDialogs.globalContextMenu
            menu.x = 24
            menu.y = menuField.height
        }
    }
}
