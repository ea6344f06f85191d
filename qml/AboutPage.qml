import QtQuick

// The about page (a placeholder until the page is built).
PlaceholderPage {
    title: qsTr("О программе")
}
