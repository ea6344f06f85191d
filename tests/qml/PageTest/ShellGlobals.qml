import QtQuick
import MapLayer 1.0
import QtPositioning

// The main window's map plug-in and title font, as the page tests publish them.
QtObject {
    readonly property Plugin mapPlugin: Plugin {
        preferred: ["osm"]
        locales: ["ru_RU", "en_US"]
        PluginParameter {
            name: "osm.mapping.custom.host"
            value: TileServer.address
        }
    }
    readonly property FontLoader magistralFont: FontLoader {
        source: "qrc:/fonts/MagistralC-Bold.otf"
    }
}
