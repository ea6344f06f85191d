import QtQuick

// Loads every Roboto face the program ships into the font database, so that "Roboto" draws
// the same everywhere. Each family property is empty until its face has loaded.
Item {
    id: loader

    readonly property string regularFamily: regular.name
    readonly property string blackFamily: black.name
    readonly property string condensedFamily: condensed.name
    readonly property string mediumFamily: medium.name
    readonly property string lightFamily: light.name
    readonly property string thinFamily: thin.name

    readonly property string folder: "qrc:/roboto_fonts/roboto/"

    visible: false

    FontLoader { id: regular; source: loader.folder + "Roboto-Regular.ttf" }
    FontLoader { source: loader.folder + "Roboto-Bold.ttf" }
    FontLoader { source: loader.folder + "Roboto-Italic.ttf" }
    FontLoader { source: loader.folder + "Roboto-BoldItalic.ttf" }
    FontLoader { id: black; source: loader.folder + "Roboto-BlackItalic.ttf" }
    FontLoader { source: loader.folder + "Roboto-Black.ttf" }
    FontLoader { id: condensed; source: loader.folder + "RobotoCondensed-Regular.ttf" }
    FontLoader { source: loader.folder + "RobotoCondensed-Italic.ttf" }
    FontLoader { source: loader.folder + "RobotoCondensed-Light.ttf" }
    FontLoader { source: loader.folder + "RobotoCondensed-LightItalic.ttf" }
    FontLoader { source: loader.folder + "RobotoCondensed-Bold.ttf" }
    FontLoader { source: loader.folder + "RobotoCondensed-BoldItalic.ttf" }
    FontLoader { id: medium; source: loader.folder + "Roboto-Medium.ttf" }
    FontLoader { source: loader.folder + "Roboto-MediumItalic.ttf" }
    FontLoader { id: light; source: loader.folder + "Roboto-Light.ttf" }
    FontLoader { source: loader.folder + "Roboto-LightItalic.ttf" }
    FontLoader { id: thin; source: loader.folder + "Roboto-Thin.ttf" }
    FontLoader { source: loader.folder + "Roboto-ThinItalic.ttf" }
}
