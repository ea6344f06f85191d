import QtQuick
import "../" as Main

// The schedule page of many stations (a placeholder until the page is built).
Main.PlaceholderPage {
    title: qsTr("Редактирование расписаний")
}
