import QtQuick
import QtQuick.Controls.Material
import QtQuick.Window
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM
import MapLayer 1.0
import QtPositioning
import StationsListModel 1.0
import roboto_fonts 1.0
import StationsPage 1.0 as Stations
import SettingsPage 1.0 as Settings
import SchedulePage 1.0 as Schedule
import MassOperationsPage 1.0 as MassOp
import MapPage 1.0 as MapPage

// The application's one window. Everything the pages share lives here and is reached by its
// identifier: the navigator `nav`, the drawer `leftSidebar`, `snackbar`, `showError`,
// `refreshMenu`, `mapPlugin`, `magistralFont`, and the window's `dateDialog`.
FLC.ApplicationWindow {
    id: mainWindow

    readonly property bool darkTheme: pirunSettings.darkTheme
    property EM.DatePickerCalendarDialog dateDialog: EM.DatePickerCalendarDialog {
        objectName: "dateDialog"
        // Qt 6.4 has no type information for QLocale, the type of every locale property.
        locale: mainWindow.locale // qmllint disable type
    }
    // Left of the pages and the app bar: the docked drawer's room.
    readonly property real drawerRoom: leftSidebar.modal ? 0 : leftSidebar.width * leftSidebar.position
    // The errors waiting for the error dialog, the oldest first.
    property var waitingErrors: []

    // Opens the error dialog; a missing or empty button text gives "Ок". An error told while the
    // dialog shows another waits until that one is closed (the same one twice is shown once).
    function showError(title, text, buttonText) {
        if (buttonText === undefined || buttonText === null || buttonText === "")
            buttonText = qsTr("Ок")
        const error = { "title": title, "text": text, "buttonText": buttonText }
        if (errorDialog.visible) {
            const same = other => other.title === title && other.text === text
            if (!same({ "title": errorDialog.title, "text": errorDialog.label }) && !waitingErrors.some(same))
                waitingErrors.push(error)
            return
        }
        errorDialog.title = title
        errorDialog.label = text
        errorDialog.positiveButtonText = buttonText
        errorDialog.open()
    }

    title: "Dravin Skelvar " + Qt.application.version
    // Qt 6.4 has no type information for QLocale, the type of every locale property.
    locale: Qt.locale("ru_RU") // qmllint disable type
    width: 1000
    height: 600
    visible: true
    visibility: Qt.platform.os === "android" ? Window.FullScreen : Window.Maximized
    font.family: "Roboto"
    color: Material.background

    Material.theme: darkTheme ? Material.Dark : Material.Light
    Material.accent: darkTheme ? Material.Green : Material.Blue
    Material.primary: Material.color(Material.Grey, darkTheme ? Material.Shade900 : Material.Shade200)
    Material.background: darkTheme ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    // What waits to be stored is stored first; what the storage refuses is asked about.
    onClosing: (close) => { close.accepted = pirunManager.mayClose() }

    appBar.animated: false
    appBar.leftPadding: drawerRoom
    pageStack.anchors.leftMargin: drawerRoom

    RobotoFontLoader {
    }

    FontLoader {
        id: magistralFont
        source: "qrc:/fonts/MagistralC-Bold.otf"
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

    EM.StackNavigator {
        id: nav
        objectName: "nav"
        anchors.fill: parent
        stackView: mainWindow.pageStack
        initial: "stations"

        EM.StackItem {
            link: "stations"
            Stations.StationsListPage {
                viewMode: pirunSettings.stationsViewMode === "map" ? "list" : pirunSettings.stationsViewMode
            }
        }
        EM.StackItem {
            link: "map"
            preload: false
            cache: true
            MapPage.StationsMapPage {
                viewMode: "map"
            }
        }
        EM.StackItem {
            link: "log"
            LogPage {
            }
        }
        EM.StackItem {
            link: "settings"
            Settings.SettingsPage {
            }
        }
        EM.StackItem {
            link: "about"
            AboutPage {
            }
        }
        EM.StackItem {
            link: "profiles"
            level: 2
            ProfilesPage {
            }
        }
        EM.StackItem {
            link: "station"
            level: 2
            StationDisplayPage {
                object: StationsListModel.getDummyStation()
            }
        }
        EM.StackItem {
            link: "station_map"
            level: 3
            preload: false
            cache: false
            StationCoordinatesMap {
                object: StationsListModel.getDummyStation()
            }
        }
        EM.StackItem {
            link: "mass_schedule"
            Schedule.MassSchedulePage {
            }
        }
        EM.StackItem {
            link: "mass_operations"
            MassOp.MassOperationsPage {
            }
        }
    }

    EM.Dialog {
        id: errorDialog
        objectName: "errorDialog"

        property string label

        implicitWidth: 320
        negativeButton.visible: false
        onClosed: {
            const next = mainWindow.waitingErrors.shift()
            if (next)
                mainWindow.showError(next.title, next.text, next.buttonText)
        }

        FLC.DialogLabel {
            objectName: "errorDialogLabel"
            text: errorDialog.label
            wrapMode: Text.Wrap
        }
    }

    LeftSidebar {
        id: leftSidebar
        objectName: "leftSidebar"
        y: 0
    }

    EM.Snackbar {
        id: snackbar
        objectName: "snackbar"
    }

    // Files that could not be written and a database that could not be used: the operator hears
    // of them here as well as in the log.
    function showDatabaseError() {
        if (pirunManager.databaseError !== "")
            showError(qsTr("Ошибка базы данных"), pirunManager.databaseError)
    }
    // A settings or profile-list file that exists but could not be read: the program runs on
    // defaults and leaves the file as it is until it can be read.
    function showReadError(text) {
        if (text !== "")
            showError(qsTr("Ошибка чтения"), text)
    }
    Component.onCompleted: {
        showDatabaseError()
        showReadError(profilesManager.readError)
        showReadError(pirunSettings.readError)
    }
    Connections {
        target: pirunManager
        function onDatabaseErrorChanged() { mainWindow.showDatabaseError() }
        function onSaveFailed(message) { mainWindow.showError(qsTr("Ошибка сохранения"), message) }
        function onLeaveQuestion(stations, closing) { leaveQuestion.ask(stations, closing) }
    }
    Connections {
        target: pirunSettings
        function onSaveFailed(message) { mainWindow.showError(qsTr("Ошибка сохранения"), message) }
        function onReadErrorChanged() { mainWindow.showReadError(pirunSettings.readError) }
    }
    Connections {
        target: profilesManager
        function onSaveFailed(message) { mainWindow.showError(qsTr("Ошибка сохранения"), message) }
    }

    LeaveQuestionDialog {
        id: leaveQuestion
        objectName: "leaveQuestionDialog"
        onAnswered: (leave) => pirunManager.answerLeaveQuestion(leave)
    }

    RefreshMenu {
        id: refreshMenu
        objectName: "refreshMenu"
        parent: mainWindow.contentItem
        x: Math.floor((parent.width - width) / 2)
        y: Math.floor((parent.height - height) / 2)
        width: Math.min(480, parent.width - 2 * FLCore.Device.gridUnit)
    }
}
