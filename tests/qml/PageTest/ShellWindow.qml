import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC

// A main window for a page under test: the Fluid application window with its app bar and page
// stack and the window's `dateDialog` (the fake), in the window's theme colours. Show a page
// with `pageStack.push(component, properties)`; the page then sees the window as
// `ApplicationWindow.window` just as in the program.
FLC.ApplicationWindow {
    property var dateDialog: fakes.dateDialog

    width: 1000
    height: 600
    visible: true
    // Qt 6.4 has no type information for QLocale, the type of every locale property.
    locale: Qt.locale("ru_RU") // qmllint disable type
    font.family: "Roboto"
    color: Material.background
    Material.theme: pirunSettings.darkTheme ? Material.Dark : Material.Light
    Material.accent: pirunSettings.darkTheme ? Material.Green : Material.Blue
    Material.primary: Material.color(Material.Grey, pirunSettings.darkTheme ? Material.Shade900 : Material.Shade200)
    Material.background: pirunSettings.darkTheme ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)
    appBar.animated: false
}
