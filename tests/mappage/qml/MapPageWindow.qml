import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import MapPage 1.0

// A main window around the stations map page for its tests: the window's theme, its page stack
// with the map page on it, and recording stand-ins of what the page reaches by name (`nav`,
// `showError`, `refreshMenu`, `leftSidebar`) beside the real snackbar.
FLC.ApplicationWindow {
    id: mainWindow

    readonly property Item page: pageStack.currentItem
    // Every showError() call: {title, text, buttonText}.
    property var errors: []
    // Every nav.show() call: {link, properties}.
    readonly property alias shown: nav.shown

    function showError(title, text, buttonText) {
        errors = errors.concat([{title: title, text: text, buttonText: buttonText}])
    }

    width: 1000
    height: 600
    visible: true
    locale: Qt.locale("ru_RU")
    font.family: "Roboto"
    color: Material.background
    Material.theme: pirunSettings.darkTheme ? Material.Dark : Material.Light
    Material.accent: pirunSettings.darkTheme ? Material.Green : Material.Blue
    Material.primary: Material.color(Material.Grey, pirunSettings.darkTheme ? Material.Shade900 : Material.Shade200)
    Material.background: pirunSettings.darkTheme ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)
    appBar.animated: false

    Component.onCompleted: pageStack.push(mapPageComponent)

    Component {
        id: mapPageComponent
        StationsMapPage {
            objectName: "mapPage"
        }
    }

    QtObject {
        id: nav
        property var shown: []
        function show(link, properties) {
            shown = shown.concat([{link: link, properties: properties}])
            return null
        }
    }

    QtObject {
        id: leftSidebar
        property bool mobileAspect: false
        function open() {}
    }

    QtObject {
        id: refreshMenu
        property var phones: []
        function open() {}
    }

    EM.Snackbar {
        id: snackbar
    }
}
