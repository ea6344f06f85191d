import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtPositioning
import MapLayer 1.0
import StationsListModel 1.0
import roboto_fonts 1.0

// The main window. Until the pages exist it shows the current profile and its stations.
ApplicationWindow {
    id: window
    visible: true
    width: 1280
    height: 800
    title: "Dravin Skelvar " + Qt.application.version
    font.family: "Roboto"

    RobotoFontLoader {
        id: robotoFonts
    }

    // The map provider of every map page; the tile server is a deployment setting.
    Plugin {
        id: mapPlugin
        preferred: ["osm"]
        locales: ["ru_RU", "en_US"]
        PluginParameter {
            name: "osm.mapping.custom.host"
            value: TileServer.address
        }
        PluginParameter {
            name: "osm.mapping.copyright"
            value: qsTr("Данные карты") + " <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a>"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        Label {
            text: qsTr("Профиль: %1").arg(profilesManager.currentProfile)
            font.pixelSize: 20
        }
        Label {
            text: qsTr("Станций: %1").arg(stationList.count)
        }
        Label {
            text: StationsListModel.modemName
        }
        ListView {
            id: stationList
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: StationsListModel
            delegate: ItemDelegate {
                width: ListView.view.width
                text: model.name + "  " + model.phone + "  " + model.statusText
            }
        }
    }
}
