// Heads the sidebar's lamp editing page.
MapEditHeader {
    title: qsTr("Светильники")
    hint: qsTr("Для добавления нового светильника нажмите на карту.")
}
