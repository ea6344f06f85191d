import QtQuick

// The profiles page (a placeholder until the page is built).
PlaceholderPage {
    title: qsTr("Управление профилями")
}
