import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts

// What an empty view shows in its middle: a large icon (`icon.name` or `icon.source`), a
// `text` and a second line `subText`.
Item {
    id: placeholder

    readonly property alias icon: iconGroup
    property string text
    property string subText

    IconGroup {
        id: iconGroup
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, placeholder.width - 32)
        spacing: 8

        Icon {
            name: placeholder.icon.name
            source: placeholder.icon.source
            size: 96
            color: Material.hintTextColor
            visible: name !== "" || String(source) !== ""
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
        }
        TitleLabel {
            text: placeholder.text
            visible: text !== ""
            level: 2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Material.secondaryTextColor
            Layout.fillWidth: true
        }
        BodyLabel {
            text: placeholder.subText
            visible: text !== ""
            level: 2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Material.secondaryTextColor
            Layout.fillWidth: true
        }
    }
}
