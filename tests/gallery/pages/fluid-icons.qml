import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC

// Every Material icon the pages name, drawn from the icon font through Fluid's Icon.
Item {
    readonly property var names: [
        "action/alarm", "action/alarm_add", "action/cached", "action/check_circle", "action/chrome_reader_mode",
        "action/delete", "action/done", "action/event", "action/info", "action/info_outline",
        "action/power_settings_new", "action/restore", "action/search", "action/settings",
        "action/settings_remote", "action/view_day", "action/view_module",
        "alert/add_alert", "alert/error", "alert/error_outline", "alert/warning",
        "content/add", "content/add_circle_outline", "content/clear", "content/create", "content/delete_sweep",
        "content/filter_list", "content/remove", "content/remove_circle_outline", "content/save", "content/sort",
        "device/access_alarm", "device/access_time", "device/network_cell", "device/wifi_tethering",
        "editor/insert_drive_file", "editor/mode_edit",
        "file/file_download", "file/folder", "file/folder_open",
        "maps/map", "maps/my_location", "maps/place",
        "navigation/arrow_back", "navigation/arrow_downward", "navigation/arrow_drop_down",
        "navigation/arrow_forward", "navigation/arrow_upward", "navigation/cancel", "navigation/chevron_left",
        "navigation/chevron_right", "navigation/close", "navigation/expand_less", "navigation/expand_more",
        "navigation/menu", "navigation/more_vert",
        "notification/sms", "notification/sync_disabled"
    ]

    Flow {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 0

        Repeater {
            model: names

            Item {
                required property string modelData
                width: 206
                height: 64

                FLC.Icon {
                    id: glyph
                    name: modelData
                    anchors.verticalCenter: parent.verticalCenter
                    color: Material.accent
                }
                FLC.CaptionLabel {
                    anchors.left: glyph.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData
                    elide: Text.ElideRight
                }
            }
        }
    }
}
