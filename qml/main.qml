import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    visible: true
    width: 1280
    height: 800
    title: "Dravin Skelvar"
}
