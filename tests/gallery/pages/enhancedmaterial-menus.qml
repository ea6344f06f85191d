import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// A long list scrolled by the wheel, and the menu fields: one list opening below its field,
// one at the window's bottom covering its field, both container styles.
QC2.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial: menus"
    font.family: "Roboto"
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    RobotoFontLoader {}

    ListModel {
        id: stations
        Component.onCompleted: {
            const places = ["Северная", "Южная", "Заречная", "Парковая", "Вокзальная"]
            for (let i = 0; i < 200; ++i)
                append({ name: "Шкаф " + (i + 1) + ", " + places[i % places.length], phone: "+7999000" + (1000 + i) })
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 32

        ColumnLayout {
            Layout.preferredWidth: 380
            Layout.fillHeight: true

            QC2.Label {
                text: "Длинный список"
                font.pixelSize: 20
                font.weight: Font.Medium
            }
            ListView {
                id: longList
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: stations
                boundsBehavior: Flickable.StopAtBounds
                delegate: QC2.ItemDelegate {
                    required property string name
                    required property string phone
                    width: ListView.view.width
                    text: name + "   " + phone
                }
                QC2.ScrollBar.vertical: QC2.ScrollBar { policy: QC2.ScrollBar.AlwaysOn }

                EM.HardMouseScroll {
                    flickable: longList
                }
            }
        }

        ColumnLayout {
            Layout.preferredWidth: 360
            Layout.fillHeight: true
            spacing: 8

            QC2.Label {
                text: "Выбор из списка"
                font.pixelSize: 20
                font.weight: Font.Medium
            }
            EM.MenuField {
                id: modeField
                Layout.fillWidth: true
                label: "Режим работы"
                model: ["Автоматический", "Ручной", "Отключён", "По расписанию", "Астрономический", "Тестовый"]
                selectedIndex: 3
            }
            Item { Layout.preferredHeight: 300 }
            EM.MenuFieldWithSearch {
                Layout.fillWidth: true
                label: "Станция"
                model: stations
                textRole: "name"
                selectedIndex: 12
            }
            EM.MenuField {
                Layout.fillWidth: true
                containerStyle: EM.ContainerStyle.Outlined
                label: "Пустой список"
                model: []
            }
            Item { Layout.fillHeight: true }
            EM.MenuField {
                id: bottomField
                Layout.fillWidth: true
                containerStyle: EM.ContainerStyle.Outlined
                label: "Яркость линии"
                model: ["Выкл", "50%", "60%", "70%", "80%", "90%", "100%"]
                selectedIndex: 5
            }
        }
    }

    // Scrolls the long list and opens both lists once the layout has settled.
    Timer {
        interval: 300
        running: true
        onTriggered: {
            longList.positionViewAtIndex(40, ListView.Beginning)
            modeField.popup.open()
            bottomField.popup.open()
        }
    }
}
