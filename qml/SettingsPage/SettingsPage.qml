import QtQuick
import "../" as Main

// The settings page (a placeholder until the page is built).
Main.PlaceholderPage {
    title: qsTr("Настройки")
}
