import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The calendar and clock dialogs open side by side over the interval selectors they share a
// settings page with.
QC2.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial picker dialogs"
    font.family: "Roboto"
    locale: Qt.locale("ru_RU")
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.primary: galleryDark ? Material.color(Material.Grey, Material.Shade900)
                                  : Material.color(Material.Grey, Material.Shade200)
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    RobotoFontLoader {}

    ColumnLayout {
        x: 16
        y: 16
        width: 400
        spacing: 16

        EM.IntervalSelector {
            id: refresh
            Layout.fillWidth: true
            Component.onCompleted: setInterval(120)
        }
        EM.IntervalSelector {
            containerStyle: EM.ContainerStyle.Outlined
            Layout.fillWidth: true
            Component.onCompleted: setInterval(21 * 1440)
        }
        EM.MillisecondIntervalSelector {
            label: "Интервал отправки"
            milliseconds: 90000
            Layout.fillWidth: true
        }
        EM.MillisecondIntervalSelector {
            label: "Тайм-аут"
            containerStyle: EM.ContainerStyle.Outlined
            maxMs: 59999
            milliseconds: 1500
            Layout.fillWidth: true
        }
    }

    EM.DatePickerCalendarDialog {
        id: calendar
    }
    EM.TimePickerDialog {
        id: clock
        dim: false
    }

    Component.onCompleted: {
        calendar.getDate(new Date(2024, 1, 29, 14, 30), () => {})
        clock.getTime(new Date(2024, 1, 29, 21, 35, 10), () => {})
        calendar.x = 460
        clock.x = 860
    }
}
