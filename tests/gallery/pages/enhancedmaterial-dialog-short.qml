import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The standard dialog with short content: it shrinks to it, no scroll bar, no dividers.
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
        title: "Удалить станцию?"
        implicitWidth: 520
        positiveButtonText: "Удалить"

        QC2.Label {
            text: "Станция «Шкаф 12, Северная» и её расписание будут удалены."
            wrapMode: Text.Wrap
        }
    }

    Timer {
        interval: 300
        running: true
        onTriggered: dialog.open()
    }
}
