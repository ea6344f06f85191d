import QtQuick
import EnhancedMaterial 1.0 as EM

// The serial ports present now, after "Авто" (the transport's own search). A stored port that
// the system does not list stays in the list, at its end, so that it stays chosen.
EM.MenuField {
    id: menu

    // The port stored in the settings.
    property string initialPort
    // The chosen port; empty for "Авто".
    readonly property string selectedPort: selectedIndex > 0 ? selectedText : ""

    // Rebuilds the rows in place; rows beyond the new list stay as they were.
    function updateModel() {
        const names = modemManager.getAvailableComPorts()
        if (initialPort !== "" && names.indexOf(initialPort) < 0)
            names.push(initialPort)
        names.unshift(qsTr("Авто"))
        for (let i = 0; i < names.length; ++i) {
            if (i < ports.count)
                ports.setProperty(i, "text", names[i])
            else
                ports.append({ "text": names[i] })
        }
    }

    function selectInitialPort() {
        updateModel()
        if (initialPort === "") {
            selectedIndex = 0
            return
        }
        for (let i = 0; i < ports.count; ++i) {
            if (ports.get(i).text === initialPort) {
                selectedIndex = i
                return
            }
        }
    }

    label: qsTr("Последовательный порт")
    containerStyle: EM.ContainerStyle.Outlined
    textRole: "text"
    model: ListModel {
        id: ports
    }

    onInitialPortChanged: selectInitialPort()
    Component.onCompleted: selectInitialPort()

    Connections {
        target: menu.popup
        function onAboutToShow() {
            menu.updateModel()
        }
    }
}
