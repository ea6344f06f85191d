import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The icon picker opened from a row near the window's right edge (pushed back inside), over
// the list of icons it chooses from.
QC2.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial: IconPickerDialog"
    font.family: "Roboto"
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    RobotoFontLoader {}

    ListView {
        anchors.fill: parent
        anchors.rightMargin: 400
        model: EM.MaterialIconsListModel
        delegate: FLC.ListItem {
            required property var model
            width: ListView.view.width
            text: model.text
            subText: model.icon === "" ? "—" : model.icon
            icon.name: model.icon
        }
    }

    FLC.ListItem {
        id: lampRow
        x: window.width - 380
        y: 120
        width: 360
        text: "Иконка фонаря"
        subText: "Нажмите, чтобы выбрать"
        icon.name: "action/lightbulb_outline"
    }

    Loader {
        id: picker
        source: "qrc:/EnhancedMaterial/IconPickerDialog.qml"
    }

    // Opened once the window has its size, below the row's right end.
    Timer {
        interval: 300
        running: true
        onTriggered: picker.item.pickIcon(lampRow, lampRow.width - 16, lampRow.height, value => {})
    }
}
