import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC

// The Fluid calendar and clock pickers in both orientations, as the dialogs and pages show
// them, in the colours of the program's window.
QC2.ApplicationWindow {
    id: window
    visible: true
    title: "Fluid pickers"
    font.family: "Roboto"
    locale: Qt.locale("ru_RU")
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.primary: galleryDark ? Material.color(Material.Grey, Material.Shade900)
                                  : Material.color(Material.Grey, Material.Shade200)
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    component Frame: FLC.Card {
        default property alias content: holder.data
        implicitWidth: holder.childrenRect.width
        implicitHeight: holder.childrenRect.height
        Layout.alignment: Qt.AlignTop
        Material.background: window.Material.primary
        Item { id: holder; anchors.fill: parent }
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 16
        columns: 3
        columnSpacing: 16
        rowSpacing: 16

        Frame {
            Layout.rowSpan: 2
            FLC.DatePicker {
                orientation: Qt.Vertical
                weekNumbersVisible: false
                selectedDate: new Date(2024, 1, 29, 14, 30)
            }
        }
        Frame {
            Layout.rowSpan: 2
            FLC.TimePicker {
                orientation: Qt.Vertical
                selectedTime: new Date(2024, 1, 29, 21, 35, 10)
            }
        }
        Frame {
            FLC.TimePicker {
                orientation: Qt.Horizontal
                selectableModes: [FLC.TimePicker.Minute, FLC.TimePicker.Second]
                selectedTime: new Date(2024, 1, 29, 9, 42, 5)
            }
        }
        Frame {
            FLC.DatePicker {
                id: yearPicker
                orientation: Qt.Horizontal
                selectedDate: new Date(2019, 4, 17)
                Component.onCompleted: mode = "year"
            }
        }
        Frame {
            Layout.columnSpan: 3
            FLC.DatePicker {
                orientation: Qt.Horizontal
                selectedDate: new Date(2023, 11, 31)
                from: new Date(2023, 11, 5)
                to: new Date(2024, 0, 20)
            }
        }
    }
}
