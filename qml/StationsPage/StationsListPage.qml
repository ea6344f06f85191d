import QtQuick
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// The first page of the program: the register of stations as a grid of large or compact tiles
// (by `viewMode`), a placeholder while the profile has no stations, and the add button.
StationsBasePage {
    id: stationsPage

    // The grid now shown; a change of `viewMode` replaces it with a new one.
    readonly property Item grid: gridLoader.item as Item

    title: qsTr("Шкафы управления")
    focus: true

    Loader {
        id: gridLoader
        objectName: "gridLoader"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 2
        anchors.topMargin: 8
        sourceComponent: stationsPage.viewMode === "table" ? tableGrid : listGrid
    }

    Component {
        id: listGrid

        StationsListView {
            objectName: "stationsListView"
            page: stationsPage
        }
    }

    Component {
        id: tableGrid

        StationsTableView {
            objectName: "stationsTableView"
            page: stationsPage
        }
    }

    FLC.Placeholder {
        objectName: "emptyPlaceholder"
        anchors.fill: parent
        visible: stationsPage.stationsFilterModel.count === 0 && stationsPage.searchField.text === ""
        icon.name: "content/filter_list"
        text: qsTr("Список шкафов управления пуст")
        subText: qsTr("Добавьте новые шкафы управления с помощью кнопки '+' в правом нижнем углу")
    }

    EM.ExtendedFAB {
        objectName: "addButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        text: qsTr("Добавить")
        icon.name: "content/add"
        highlighted: true
        extended: false
        onClicked: stationsPage.stationAddAction.trigger()
    }
}
