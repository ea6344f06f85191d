import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The EnhancedMaterial pickers and small controls as the pages show them: date and time
// fields, the colour grid on its colours and on the shades of one, check box rows and
// sliders, the floating action button extended and compressed, and a snackbar whose action
// stands under its text.
QC2.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial pickers"
    font.family: "Roboto"
    locale: Qt.locale("ru_RU")
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.primary: galleryDark ? Material.color(Material.Grey, Material.Shade900)
                                  : Material.color(Material.Grey, Material.Shade200)
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    RobotoFontLoader {}

    component Heading: QC2.Label {
        font.pixelSize: 16
        font.weight: Font.Medium
        color: Material.accentColor
        Layout.topMargin: 8
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 24

        ColumnLayout {
            spacing: 8
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 340

            Heading { text: "Дата и время" }
            EM.DatePicker {
                label: "От"
                containerStyle: EM.ContainerStyle.Outlined
                selectedDate: new Date(2024, 1, 29, 14, 30)
                Layout.fillWidth: true
            }
            EM.TimePicker {
                label: "Время"
                selectedTime: new Date(2024, 1, 29, 21, 35, 10)
                Layout.fillWidth: true
            }
            EM.TimePicker {
                label: "Только чтение"
                readOnly: true
                selectedTime: new Date(2024, 1, 29, 6, 0, 0)
                Layout.fillWidth: true
            }

            Heading { text: "Флажки" }
            EM.CheckBox {
                text: "Флажок справа (узкая строка)"
                checked: true
                Layout.fillWidth: true
            }
            EM.CheckBox {
                text: "Тёмная тема"
                subText: "Флажок слева, строка не отмечена"
                leftCheckbox: true
                Layout.fillWidth: true
            }

            Heading { text: "Ползунки" }
            EM.Slider {
                label: "Яркость, %"
                from: 0
                to: 100
                value: 70
                Layout.fillWidth: true
            }
            EM.Slider {
                from: 0
                to: 10
                decimals: 1
                step: 0.5
                value: 2.5
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            spacing: 8
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 300

            Heading { text: "Цвета" }
            EM.ColorPicker {
                selectedColor: Material.Teal
                selectedShade: -1
                Layout.preferredWidth: 288
            }
            Heading { text: "Оттенки" }
            EM.ColorPicker {
                id: shades
                selectedColor: Material.DeepOrange
                selectedShade: Material.Shade300
                Layout.preferredWidth: 288
                Component.onCompleted: state = "shade"
            }
        }

        ColumnLayout {
            spacing: 16
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true

            Heading { text: "Кнопки действий" }
            Flow {
                spacing: 16
                Layout.fillWidth: true

                EM.ExtendedFAB { text: "Сохранить"; icon.name: "content/save" }
                EM.ExtendedFAB { text: "Загрузить статистику"; icon.name: "file/file_download"; highlighted: true }
                EM.ExtendedFAB { text: "Добавить"; icon.name: "content/add"; extended: false }
                EM.ExtendedFAB { text: "Вниз"; icon.name: "navigation/arrow_downward"; extended: false; mini: true }
                EM.ExtendedFAB { text: "Только текст"; display: QC2.AbstractButton.TextOnly }
                EM.ExtendedFAB { text: "Недоступно"; icon.name: "maps/my_location"; enabled: false }
                EM.ExtendedFAB { text: "Плоская"; icon.name: "content/add"; flat: true; highlighted: true }
            }
        }
    }

    EM.Snackbar {
        id: snackbar
        anchors.fill: parent
    }

    Component.onCompleted: snackbar.open("Шкаф управления 'Подстанция 12' удалён", 60000,
                                         "Восстановить шкаф управления", () => {}, 16)
}
