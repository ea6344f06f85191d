import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import SortFilterProxyModel 0.2

// The lamps and poles of one station under a "Светильники" heading, in the lamps model's order.
// A row without a note is named after the station and its place in this list.
Column {
    id: list

    property string selectedPhone
    property string selectedLamp
    property string stationName

    // The row of the lamp in mapLampsListModel; (x, y) in global coordinates.
    signal openLampMenu(int index, real x, real y)
    signal lampSelected(string phone, string uid, real latitude, real longitude)

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined

    FLC.Subheader {
        objectName: "lampsSubheader"
        width: list.width
        text: qsTr("Светильники")
    }

    Repeater {
        objectName: "lampRows"
        model: SortFilterProxyModel {
            id: lampFilter
            sourceModel: mapLampsListModel
            ValueFilter {
                roleName: "stationPhone"
                value: list.selectedPhone
            }
            // Station markers are drawn with the stations, not listed as lamps.
            ValueFilter {
                roleName: "type"
                value: 2
                inverted: true
            }
        }

        delegate: FLC.ListItem {
            objectName: "lampRow"
            width: list.width
            text: model.annotation !== "" ? model.annotation : list.stationName + ": " + (index + 1)
            subText: model.powerWatt + " " + qsTr("Вт")
            highlighted: list.selectedLamp === model.uid
            onClicked: list.lampSelected(model.stationPhone, model.uid, model.latitude, model.longitude)
            rightItem: FLC.ToolButton {
                id: lampMenuButton
                objectName: "lampMenuButton"
                icon.source: FLCore.Utils.iconUrl("navigation/more_vert")
                onClicked: {
                    const point = lampMenuButton.mapToGlobal(lampMenuButton.width - 16, 16)
                    list.openLampMenu(lampFilter.mapToSource(index), point.x, point.y)
                }
            }
        }
    }
}
