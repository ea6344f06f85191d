import QtQuick
import "../" as Main

// The mass operations page (a placeholder until the page is built).
Main.PlaceholderPage {
    title: qsTr("Массовые операции")
}
