import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The standard dialog with content taller than the window, scrolled halfway: both dividers and the scroll bar.
QC2.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial: dialog"
    font.family: "Roboto"
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    RobotoFontLoader {}

    QC2.Label {
        x: 24
        y: 24
        text: "Страница под диалогом"
        font.pixelSize: 20
    }

    EM.Dialog {
        id: dialog
        title: "Параметры станции"
        implicitWidth: 520

        ColumnLayout {
            spacing: 8

            Repeater {
                model: 24
                EM.TextField {
                    required property int index
                    Layout.fillWidth: true
                    label: "Параметр " + (index + 1)
                    text: index % 3 === 0 ? "" : "Значение " + (index + 1)
                }
            }
        }
    }

    Timer {
        interval: 300
        running: true
        onTriggered: dialog.open()
    }
    // Halfway down once the dialog has opened.
    Connections {
        target: dialog
        function onOpened() {
            dialog.flickable.contentY = (dialog.flickable.contentHeight - dialog.flickable.height) / 2
        }
    }
}
