import QtQuick

// The system log page (a placeholder until the page is built).
PlaceholderPage {
    title: qsTr("Журнал")
}
