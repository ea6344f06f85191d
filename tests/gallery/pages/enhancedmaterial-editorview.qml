import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The editor view wide (the list beside the third row's editor) and narrow (the list alone,
// rows divided), side by side in the program's window.
FLC.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial: EditorView"
    font.family: "Roboto"
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.primary: galleryDark ? Material.color(Material.Grey, Material.Shade900)
                                  : Material.color(Material.Grey, Material.Shade200)
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)
    appBar.animated: false

    RobotoFontLoader {}

    ListModel {
        id: cabinets
        ListElement { name: "ШУНО-1 Центральная"; phone: "+79001234501"; lines: 3 }
        ListElement { name: "ШУНО-2 Вокзальная"; phone: "+79001234502"; lines: 2 }
        ListElement { name: "ШУНО-3 Набережная"; phone: "+79001234503"; lines: 4 }
        ListElement { name: "ШУНО-4 Промышленная зона, северный въезд у моста"; phone: "+79001234504"; lines: 1 }
        ListElement { name: "ШУНО-5 Парковая"; phone: "+79001234505"; lines: 2 }
    }

    component CabinetEditor: Item {
        required property string name
        required property string phone
        required property int lines

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            FLC.TitleLabel { text: name; Layout.fillWidth: true; elide: Text.ElideRight }
            EM.TextField { label: "Название"; text: name; Layout.fillWidth: true }
            EM.TextField { label: "Телефон"; text: phone; Layout.fillWidth: true }
            EM.Spinbox { label: "Линии"; value: lines; Layout.preferredWidth: 200 }
            Item { Layout.fillHeight: true }
        }
    }

    initialPage: FLC.Page {
        title: "Шкафы"

        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            QC2.Pane {
                Layout.preferredWidth: 780
                Layout.fillHeight: true
                padding: 0
                Material.elevation: 2

                EM.EditorView {
                    id: wide
                    anchors.fill: parent
                    model: cabinets
                    delegate: CabinetEditor {}
                    listDelegate: EM.EditorViewDelegate {
                        required property string name
                        text: name
                    }
                    Component.onCompleted: currentIndex = 2
                }
            }

            QC2.Pane {
                Layout.preferredWidth: 450
                Layout.fillHeight: true
                padding: 0
                Material.elevation: 2

                EM.EditorView {
                    anchors.fill: parent
                    model: cabinets
                    delegate: CabinetEditor {}
                    listDelegate: EM.EditorViewDelegate {
                        required property string name
                        text: name
                    }
                }
            }
        }
    }
}
