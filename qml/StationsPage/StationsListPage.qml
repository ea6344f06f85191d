import QtQuick
import "../" as Main

// The stations page (a placeholder until the page is built): `viewMode` is "list" (large
// tiles) or "table" (compact tiles).
Main.PlaceholderPage {
    property string viewMode: "list"

    title: qsTr("Шкафы управления")
}
