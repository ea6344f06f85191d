import QtQuick
import QtQuick.Window
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC

// A statistics series as one bar per sample over a value grid: the three phases stacked into
// their sum, or one phase alone. The vertical axis follows the data maximum (`implicitMax`);
// a host may lower it through `max` until the data maximum next changes.
Rectangle {
    id: root

    // Samples: {time, P, p1, p2, p3, noData, phases}.
    property var statistics: []
    property real max: 0
    readonly property real implicitMax: priv.dataMax
    // 0 the sum of the phases, 1 to 3 phase A to C alone.
    property int phase: 0
    property string unitsLabel: ""
    property bool hasSumOnGraph: false
    property bool hasInidvidualGraphs: false

    // Laid-out sizes, for the host and the tests.
    readonly property alias plot: plot
    // The bars with the 1-px gaps between them: at least 2 px a bar, else the plot's width.
    readonly property real stripWidth: Math.max(plot.width, 3 * priv.count - 1)
    // The bars share the strip less the margin before the first bar and the gaps, so that a
    // series that fits is seen whole.
    readonly property int stripMargin: 24
    readonly property real barWidth: priv.count > 0
        ? Math.max(2, (stripWidth - stripMargin - (priv.count - 1)) / priv.count) : 0
    // Every labelStep-th bar carries its time.
    readonly property int labelStep: barWidth > 0 && barWidth < 32 ? Math.ceil(32 / barWidth) : 1
    readonly property real valueHeight: Math.max(0, plot.height - timeStripHeight)
    readonly property int timeStripHeight: 32
    // The x axis: on top of the time labels' strip at the bottom of the plot.
    readonly property real xAxisY: plot.y + plot.height - timeStripHeight
    readonly property var gridValues: tickmarks(max)

    readonly property color phaseAColor: Material.color(Material.Yellow, Material.Shade700)
    readonly property color phaseBColor: Material.color(Material.Green, Material.Shade700)
    readonly property color phaseCColor: Material.color(Material.Red, Material.Shade700)
    readonly property color onePhaseColor: Material.color(Material.Blue, Material.Shade700)
    readonly property color noDataColor: Material.color(Material.Grey, Material.Shade300)

    // The grid values for an axis maximum: steps of a tenth of the leading decimal unit, as
    // coarse as still gives ten steps below the maximum, up to one step past it.
    function tickmarks(maxVal) {
        if (!(maxVal > 0))
            return []
        const digits = Math.ceil(Math.log10(maxVal))
        const unit = Math.pow(10, digits - 1)
        let step = unit
        while (maxVal / step < 10)
            step = step - unit / 10
        const values = []
        for (let value = 0; value <= maxVal + step; value += step)
            values.push(value)
        return values
    }

    // A grid value with at most two decimals and no trailing zeros ("0", "0.4", "2400").
    function tickLabel(value) {
        const text = value.toFixed(2)
        return text.replace(/0+$/, "").replace(/\.$/, "")
    }

    // The height of a value on the axis.
    function heightOf(value) {
        return max > 0 ? value * valueHeight / max : 0
    }

    color: Material.theme === Material.Light ? "white" : Material.background
    border.color: Material.dividerColor
    border.width: Math.max(0.25, Math.round(4 / Screen.devicePixelRatio) / 4)
    clip: true

    onStatisticsChanged: priv.update()
    Component.onCompleted: priv.update()

    QtObject {
        id: priv

        property real dataMax: 0
        readonly property int count: root.statistics ? root.statistics.length : 0

        function update() {
            const samples = root.statistics || []
            let maximum = 0
            let onePhase = false
            let threePhases = false
            for (let i = 0; i < samples.length; ++i) {
                const sample = samples[i]
                maximum = Math.max(maximum, Number(sample.P) || 0)
                if (!sample.noData) {
                    onePhase = onePhase || sample.phases === 1
                    threePhases = threePhases || sample.phases === 3
                }
            }
            root.hasSumOnGraph = onePhase
            root.hasInidvidualGraphs = threePhases
            dataMax = maximum
        }

        onDataMaxChanged: root.max = dataMax
    }

    FLC.SubheadingLabel {
        id: unitsText
        objectName: "unitsLabel"
        visible: text !== ""
        text: root.unitsLabel
        rotation: -90
        // Rotated about its centre: its visual left edge lies 16 px from the graph's.
        x: 16 + height / 2 - width / 2
        y: plot.y + plot.height / 2 - 32 - height / 2
        color: Material.secondaryTextColor
    }

    // Widest grid label, for the tick column.
    TextMetrics {
        id: tickMetrics
        font: tickLabelFont.font
        text: root.gridValues.length > 0 ? root.tickLabel(root.gridValues[root.gridValues.length - 1]) : ""
    }
    QC2.Label {
        id: tickLabelFont
        visible: false
        font.pixelSize: 12
    }

    Item {
        id: plot
        objectName: "plot"
        x: (unitsText.visible ? 16 + unitsText.height : 0)
           + (root.gridValues.length > 0 ? Math.ceil(tickMetrics.advanceWidth) + 8 : 24)
        y: 48
        width: Math.max(0, root.width - x)
        height: Math.max(0, legend.y - 16 - y)
    }

    // Grid lines with their values.
    Repeater {
        model: root.gridValues

        Item {
            required property var modelData
            required property int index
            readonly property real lineY: root.xAxisY - root.heightOf(modelData)

            objectName: "gridLine" + index
            x: plot.x - 4
            y: lineY
            width: root.width - x
            height: 1

            Rectangle {
                anchors.fill: parent
                color: "grey"
            }
            QC2.Label {
                objectName: "gridLabel"
                anchors.right: parent.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                font: tickLabelFont.font
                text: root.tickLabel(parent.modelData)
            }
        }
    }

    // The y axis.
    Rectangle {
        objectName: "yAxis"
        x: plot.x
        y: 4
        width: 2
        height: Math.max(0, root.xAxisY + 4 - y)
        color: "grey"
    }

    ListView {
        id: strip
        objectName: "strip"
        x: plot.x
        y: plot.y
        width: plot.width
        height: plot.height
        orientation: ListView.Horizontal
        clip: true
        spacing: 1
        boundsBehavior: Flickable.StopAtBounds
        interactive: root.stripWidth > width
        model: root.statistics
        header: Item { width: root.stripMargin; height: 1 }
        QC2.ScrollBar.horizontal: QC2.ScrollBar { policy: QC2.ScrollBar.AsNeeded }

        delegate: Item {
            id: bar

            required property var modelData
            required property int index
            readonly property bool noData: !!modelData.noData
            readonly property bool onePhase: modelData.phases === 1
            readonly property color firstPhaseColor: onePhase ? root.onePhaseColor : root.phaseAColor
            readonly property bool showsTime: index % root.labelStep === 0

            objectName: "bar" + index
            width: root.barWidth
            height: strip.height

            // No data: one grey bar of the full plot height.
            Rectangle {
                objectName: "noDataBar"
                visible: bar.noData
                anchors.bottom: parent.bottom
                anchors.bottomMargin: root.timeStripHeight
                width: parent.width
                height: root.valueHeight
                color: root.noDataColor
            }

            // The bar of the chosen view: the sum (phase A's colour, then B and C over it from
            // the bottom) or one phase.
            Rectangle {
                objectName: "valueBar"
                visible: !bar.noData
                anchors.bottom: parent.bottom
                anchors.bottomMargin: root.timeStripHeight
                width: parent.width
                height: root.heightOf(root.phase === 0 ? bar.modelData.P
                                                       : [0, bar.modelData.p1, bar.modelData.p2, bar.modelData.p3][root.phase])
                color: root.phase === 0 || root.phase === 1 ? bar.firstPhaseColor
                                                            : root.phase === 2 ? root.phaseBColor : root.phaseCColor
            }
            Rectangle {
                objectName: "phaseBBar"
                visible: !bar.noData && root.phase === 0
                anchors.bottom: parent.bottom
                anchors.bottomMargin: root.timeStripHeight
                width: parent.width
                height: root.heightOf(bar.modelData.p2 + bar.modelData.p3)
                color: root.phaseBColor

                Rectangle { width: parent.width; height: 1; color: "white"; visible: parent.height >= 1 }
            }
            Rectangle {
                objectName: "phaseCBar"
                visible: !bar.noData && root.phase === 0
                anchors.bottom: parent.bottom
                anchors.bottomMargin: root.timeStripHeight
                width: parent.width
                height: root.heightOf(bar.modelData.p3)
                color: root.phaseCColor

                Rectangle { width: parent.width; height: 1; color: "white"; visible: parent.height >= 1 }
            }

            QC2.Label {
                objectName: "timeLabel"
                visible: bar.showsTime
                x: -width / 2
                y: parent.height - root.timeStripHeight
                height: root.timeStripHeight
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 2
                font.pixelSize: 11
                lineHeight: 0.95
                color: Material.secondaryTextColor
                text: Qt.formatDateTime(bar.modelData.time, "dd.MM\nHH:mm")
            }
        }
    }

    // The x axis, over the bars.
    Rectangle {
        objectName: "xAxis"
        x: plot.x - 4
        y: root.xAxisY
        width: root.width - x
        height: 2
        color: "grey"
    }

    FLC.TitleLabel {
        objectName: "noDataText"
        visible: priv.count === 0
        anchors.centerIn: plot
        text: qsTr("Нет данных")
        color: Material.color(Material.Grey, Material.Shade500)
    }

    Grid {
        id: legend
        objectName: "legend"
        columns: 2
        columnSpacing: 8
        rowSpacing: 8
        anchors.horizontalCenter: plot.horizontalCenter
        y: root.height - 8 - height

        LegendSwatch {
            visible: root.hasInidvidualGraphs
            objectName: "legendPhasesSwatch"
            color: [root.phaseAColor, root.phaseBColor, root.phaseCColor][root.phase - 1] || root.phaseAColor

            // The sum view: the three phase colours from the top.
            Rectangle {
                anchors.fill: parent
                visible: root.phase === 0
                gradient: Gradient {
                    GradientStop { position: 0; color: root.phaseAColor }
                    GradientStop { position: 0.33; color: root.phaseAColor }
                    GradientStop { position: 0.34; color: root.phaseBColor }
                    GradientStop { position: 0.66; color: root.phaseBColor }
                    GradientStop { position: 0.67; color: root.phaseCColor }
                    GradientStop { position: 1; color: root.phaseCColor }
                }
            }
        }
        LegendText {
            visible: root.hasInidvidualGraphs
            objectName: "legendPhases"
            text: root.phase === 0 ? qsTr("Сумма мощностей по фазам A, B и C")
                                   : [qsTr("Фаза A"), qsTr("Фаза B"), qsTr("Фаза C")][root.phase - 1] || ""
        }
        LegendSwatch {
            objectName: "legendNoDataSwatch"
            color: root.noDataColor
            border.width: 1
            border.color: "black"
        }
        LegendText {
            objectName: "legendNoData"
            text: qsTr("Данные отсутствуют")
        }
        LegendSwatch {
            visible: root.hasSumOnGraph
            objectName: "legendOnePhaseSwatch"
            color: root.onePhaseColor
        }
        LegendText {
            visible: root.hasSumOnGraph
            objectName: "legendOnePhase"
            text: qsTr("Мощность по всем фазам")
        }
    }

    component LegendSwatch: Rectangle {
        width: 16
        height: 16
    }

    component LegendText: QC2.Label {
        width: Math.min(implicitWidth, root.width - 24 - 16 - 8)
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 12
        color: Material.foreground
    }
}
