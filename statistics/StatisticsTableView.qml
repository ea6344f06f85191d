import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC

// A statistics series as a table: one row per sample, in the given order, with its time and
// the values of the phases and their sum in columns coloured like the bar graph's phases. As
// high as its rows: the page around it scrolls.
Item {
    id: root

    // Samples: {time, P, p1, p2, p3, noData, phases}.
    property var model: []
    property string units: qsTr("кВт-ч")
    property int precision: 0
    readonly property real precisionMultiplier: Math.pow(10, precision)
    // Phases A, B, C and the sum; otherwise the sum alone.
    property bool hasThreePhases: true
    property bool hasOnePhase: false
    readonly property color borderColor: Material.theme === Material.Dark ? Material.background : "white"

    readonly property int timeColumnWidth: 112
    readonly property int valueColumns: hasThreePhases ? 4 : 1
    readonly property real valueColumnWidth: Math.max(0, (width - timeColumnWidth) / valueColumns)
    readonly property var columnColors: hasThreePhases
        ? [Material.color(Material.Yellow, Material.Shade700), Material.color(Material.Green, Material.Shade700),
           Material.color(Material.Red, Material.Shade700), Material.color(Material.Blue, Material.Shade700)]
        : [Material.color(Material.Blue, Material.Shade700)]
    readonly property var headers: hasThreePhases
        ? Array.from(["P<sub>A %1</sub>", "P<sub>B %1</sub>", "P<sub>C %1</sub>", "P<sub>%1</sub>"], h => h.arg(units))
        : ["P<sub>%1</sub>".arg(units)]
    // Text on the dark column colours, and on the yellow first one of several.
    readonly property color lightText: "#FFFFFF"
    readonly property color darkText: "#DD000000"

    // `value` rounded to `precision` decimals, halves upward, in its shortest form with a
    // decimal point ("1.1", "12.346", "513"). The rounding is done on the decimal digits, so a
    // value written with a half at the last kept digit (1.0005) rounds up like it reads.
    function formatValue(value) {
        const number = Number(value)
        if (!isFinite(number))
            return ""
        const written = String(number)
        const shifted = written.indexOf("e") < 0 ? Number(written + "e" + precision) : number * precisionMultiplier
        const result = Math.round(shifted) / precisionMultiplier
        return String(result === 0 ? 0 : result)
    }

    // The texts of a row's value cells, by the table's layout and the sample's phases.
    function cellTexts(sample) {
        const missing = qsTr("Н/Д")
        if (!hasThreePhases)
            return [sample.noData ? missing : formatValue(sample.P)]
        if (sample.phases === 1)
            return ["", "", "", sample.noData ? missing : formatValue(sample.P)]
        if (sample.noData)
            return [missing, missing, missing, missing]
        return [formatValue(sample.p1), formatValue(sample.p2), formatValue(sample.p3), formatValue(sample.P)]
    }

    implicitWidth: 480
    implicitHeight: rows.implicitHeight

    // The column colours behind the rows.
    Row {
        anchors.fill: parent

        Rectangle {
            objectName: "timeColumn"
            width: root.timeColumnWidth
            height: parent.height
            color: Material.color(Material.Grey, Material.Shade700)
            border.width: 1
            border.color: root.borderColor
        }
        Repeater {
            model: root.columnColors

            Rectangle {
                required property color modelData
                required property int index
                objectName: "valueColumn" + index
                width: root.valueColumnWidth
                height: parent.height
                color: modelData
                border.width: 1
                border.color: root.borderColor

                Behavior on color { ColorAnimation { duration: 300 } }
            }
        }
    }

    Column {
        id: rows
        width: parent.width

        Row {
            objectName: "headerRow"
            height: 36

            FLC.TitleLabel {
                objectName: "headerTime"
                width: root.timeColumnWidth
                height: parent.height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Время")
                color: root.lightText
            }
            Repeater {
                model: root.headers

                FLC.TitleLabel {
                    required property string modelData
                    required property int index
                    objectName: "header" + index
                    width: root.valueColumnWidth
                    height: parent.height
                    padding: 2
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.RichText
                    elide: Text.ElideRight
                    text: modelData
                    color: index === 0 && root.valueColumns > 1 ? root.darkText : root.lightText
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 2
            color: root.borderColor
        }

        Repeater {
            objectName: "rows"
            model: root.model

            Column {
                id: row
                required property var modelData
                required property int index
                readonly property var texts: root.cellTexts(modelData)

                objectName: "row" + index
                width: rows.width

                Row {
                    FLC.SubheadingLabel {
                        id: timeCell
                        objectName: "timeCell"
                        width: root.timeColumnWidth
                        topPadding: 4
                        bottomPadding: 4
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: Qt.formatDateTime(row.modelData.time, "yyyy-MM-dd\nHH:mm")
                        color: root.lightText
                    }
                    Repeater {
                        model: row.texts

                        FLC.SubheadingLabel {
                            required property string modelData
                            required property int index
                            objectName: "cell" + index
                            width: root.valueColumnWidth
                            height: timeCell.height
                            padding: 2
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: modelData
                            color: index === 0 && root.valueColumns > 1 ? root.darkText : root.lightText
                        }
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 2
                    color: root.borderColor
                }
            }
        }
    }
}
