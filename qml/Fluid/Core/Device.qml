pragma Singleton
import QtQuick

// What the interface knows of the machine it runs on: a desktop without a touch screen.
QtObject {
    // The basic layout unit: margins around dialogs and side panels are multiples of it.
    readonly property int gridUnit: 48
    readonly property bool isMobile: false
    readonly property bool hasTouchScreen: false
}
