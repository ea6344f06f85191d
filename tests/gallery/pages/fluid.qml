import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore

// Every Fluid control in the colours of the program's window.
FLC.ApplicationWindow {
    id: window
    visible: true
    title: "Fluid"
    font.family: "Roboto"
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.primary: galleryDark ? Material.color(Material.Grey, Material.Shade900)
                                  : Material.color(Material.Grey, Material.Shade200)
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)
    appBar.animated: false

    initialPage: FLC.Page {
        title: "Fluid: все элементы"
        leftAction: FLC.Action { icon.name: "navigation/menu"; text: "Меню"; toolTip: "Меню навигации" }
        appBar.maxActionCount: 3
        actions: [
            FLC.Action { icon.name: "action/search"; text: "Поиск" },
            FLC.Action { icon.name: "action/delete"; text: "Очистить журнал" },
            FLC.Action { icon.name: "content/save"; text: "Экспорт" },
            FLC.Action { icon.name: "action/settings"; text: "Настройки" },
            FLC.Action { icon.name: "content/clear"; text: "Скрытое"; visible: false }
        ]

        RowLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 16

            ColumnLayout {
                spacing: 4
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 330

                FLC.DisplayLabel { level: 2; text: "57 Дисплей" }
                FLC.DisplayLabel { level: 0; text: "36 Дисплей" }
                FLC.HeadlineLabel { level: 2; text: "32 Заголовок" }
                FLC.HeadlineLabel { text: "28 Заголовок" }
                FLC.TitleLabel { level: 2; text: "22 Название" }
                FLC.TitleLabel { text: "16 Название" }
                FLC.SubheadingLabel { text: "16 Подзаголовок" }
                FLC.DialogLabel { text: "16 Текст диалога" }
                FLC.BodyLabel { level: 2; text: "16 Основной текст" }
                FLC.BodyLabel { text: "14 Основной текст" }
                FLC.BodyLabel { level: 0; text: "12 Основной текст" }
                FLC.CaptionLabel { text: "12 Подпись" }
                FLC.CaptionLabel { level: 0; text: "11 Подпись" }
                FLC.ThinDivider { Layout.fillWidth: true }
                RowLayout {
                    FLC.ToolButton { icon.name: "navigation/arrow_back"; toolTip: "Назад" }
                    FLC.ToolButton { icon.name: "navigation/close" }
                    FLC.ToolButton { icon.name: "navigation/more_vert"; enabled: false }
                    FLC.ToolButton { icon.name: "action/search"; checkable: true; checked: true }
                    FLC.Icon { name: "alert/warning"; size: 32; color: Material.color(Material.Yellow, Material.Shade600) }
                    FLC.Icon { name: "alert/error"; color: Material.color(Material.Red, Material.Shade600) }
                    FLC.Icon { name: "action/check_circle"; color: Material.color(Material.Green, Material.Shade600) }
                    FLC.Icon { name: "maps/my_location"; size: 18 }
                }
            }

            FLC.Card {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 420
                Layout.preferredHeight: listColumn.implicitHeight

                ColumnLayout {
                    id: listColumn
                    width: parent.width
                    spacing: 0

                    FLC.Subheader { text: "Шкафы управления"; color: Material.accent; Layout.fillWidth: true }
                    FLC.ListItem { text: "Одна строка"; icon.name: "action/settings"; Layout.fillWidth: true }
                    FLC.ListItem {
                        text: "Шкаф 1"
                        subText: "+7 999 000-11-22"
                        valueText: "12:30"
                        icon.name: "device/access_time"
                        showDivider: true
                        dividerLeftInset: 72
                        Layout.fillWidth: true
                    }
                    FLC.ListItem {
                        text: "Выбранная строка"
                        highlighted: true
                        icon.name: "file/folder"
                        Layout.fillWidth: true
                    }
                    FLC.ListItem {
                        text: "Автоматический режим"
                        leftItem: QC2.CheckBox { checked: true }
                        rightItem: QC2.Switch { checked: true }
                        showDivider: true
                        Layout.fillWidth: true
                    }
                    FLC.ListItem {
                        text: "Цвет"
                        leftPadding: 12
                        rightItem: Rectangle { width: 24; height: 24; radius: 12; color: "#E91E63"; antialiasing: true }
                        Layout.fillWidth: true
                    }
                    FLC.ListItem {
                        text: "Недоступная строка с очень длинным текстом, который переносится на вторую строку и обрезается"
                        subText: "Второй текст"
                        enabled: false
                        icon.name: "notification/sync_disabled"
                        maximumLineCount: 2
                        Layout.fillWidth: true
                    }
                    FLC.ListItem {
                        text: "Скруглённая строка"
                        radius: 4
                        down: true
                        icon.name: "action/event"
                        Layout.fillWidth: true
                    }
                }
            }

            ColumnLayout {
                spacing: 16
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true

                FLC.Card {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 300

                    FLC.Placeholder {
                        anchors.fill: parent
                        icon.name: "content/filter_list"
                        text: "Список шкафов управления пуст"
                        subText: "Добавьте новые шкафы управления с помощью кнопки '+' в правом нижнем углу"
                    }
                }

                FLC.Card {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 96

                    Rectangle {
                        id: header
                        anchors.fill: parent
                        color: Material.color(Material.Red, Material.Shade500)
                        Material.theme: FLCore.Color.isDarkColor(color) ? Material.Dark : Material.Light

                        Column {
                            anchors.fill: parent
                            anchors.margins: 16
                            FLC.TitleLabel { text: "Шкаф на тёмном фоне" }
                            FLC.DialogLabel { text: "isDarkColor: " + FLCore.Color.isDarkColor(header.color) }
                        }
                    }
                }

                FLC.BodyLabel {
                    text: "gridUnit " + FLCore.Device.gridUnit + ", mediumDuration " + FLCore.Units.mediumDuration
                          + ", smallSpacing " + FLCore.Units.smallSpacing
                }
            }
        }
    }
}
