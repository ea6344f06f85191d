import QtQuick
import QtQuick.Controls.Material
import QtTest
import "../../statistics"

// The bar graph: its grid values, the flags and maximum it derives from a series, the widths of
// its strip and bars, the heights and colours of the bars and what its legend holds.
Item {
    id: root
    width: 1400
    height: 700

    Component {
        id: graphComponent
        StatisticsBargraph {
            width: 900
            height: 480
        }
    }

    // A sample of the station object's series, at hour `hour` of 1 March 2024.
    function sample(hour, p1, p2, p3, phases, noData) {
        return {
            time: new Date(2024, 2, 1, hour),
            P: noData ? 0 : p1 + p2 + p3,
            p1: noData ? 0 : p1,
            p2: noData ? 0 : p2,
            p3: noData ? 0 : p3,
            noData: !!noData,
            phases: noData ? 3 : phases
        }
    }

    function series(count, make) {
        const samples = []
        for (let i = 0; i < count; ++i)
            samples.push(make(i))
        return samples
    }

    TestCase {
        name: "StatisticsBargraph"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function makeGraph(properties) {
            const graph = createTemporaryObject(graphComponent, root, properties || {})
            verify(graph)
            return graph
        }

        // Makes the plot `plotWidth` wide, whatever the tick column takes.
        function setPlotWidth(graph, plotWidth) {
            graph.width = graph.plot.x + plotWidth
            compare(graph.plot.width, plotWidth)
        }

        function visibleChild(item, name) {
            const child = findChild(item, name)
            verify(child, name)
            return child.visible
        }

        function test_tickmarks_data() {
            // Expected values from the same rule in python3's doubles.
            return [
                { tag: "zero", max: 0, count: 0 },
                { tag: "negative", max: -5, count: 0 },
                { tag: "below one", max: 0.5, count: 14, step: 0.040000000000000015, last: 0.5200000000000002,
                  labels: ["0", "0.04", "0.08", "0.12", "0.16", "0.2", "0.24", "0.28", "0.32", "0.36", "0.4",
                           "0.44", "0.48", "0.52"] },
                { tag: "one", max: 1, count: 12, step: 0.1, last: 1.0999999999999999 },
                { tag: "just above one", max: 1.01, count: 12, step: 0.10000000000000014, last: 1.1000000000000012 },
                { tag: "five", max: 5, count: 14, step: 0.40000000000000013, last: 5.200000000000004,
                  labels: ["0", "0.4", "0.8", "1.2", "1.6", "2", "2.4", "2.8", "3.2", "3.6", "4", "4.4", "4.8", "5.2"] },
                { tag: "870", max: 870, count: 12, step: 80, last: 880 },
                { tag: "power of ten", max: 1000, count: 12, step: 100, last: 1100 },
                { tag: "2350", max: 2350, count: 13, step: 200, last: 2400,
                  labels: ["0", "200", "400", "600", "800", "1000", "1200", "1400", "1600", "1800", "2000", "2200", "2400"] },
                { tag: "large", max: 123456, count: 14, step: 10000, last: 130000 }
            ]
        }

        function test_tickmarks(data) {
            const graph = makeGraph()
            const values = graph.tickmarks(data.max)
            compare(values.length, data.count)
            if (data.count === 0)
                return
            compare(values[0], 0)
            compare(values[1], data.step)
            compare(values[values.length - 1], data.last)
            if (data.labels)
                compare(values.map(v => graph.tickLabel(v)), data.labels)
        }

        function test_flags_and_maximum_data() {
            return [
                { tag: "empty", samples: [], max: 0, one: false, three: false },
                { tag: "three phases", samples: [sample(0, 1, 2, 3, 3), sample(1, 10, 20, 30, 3)], max: 60, one: false, three: true },
                { tag: "one phase", samples: [sample(0, 7, 0, 0, 1)], max: 7, one: true, three: false },
                { tag: "mixed", samples: [sample(0, 7, 0, 0, 1), sample(1, 1, 1, 1, 3)], max: 7, one: true, three: true },
                { tag: "all without data", samples: [sample(0, 0, 0, 0, 3, true), sample(1, 0, 0, 0, 1, true)],
                  max: 0, one: false, three: false },
                { tag: "data of zero", samples: [sample(0, 0, 0, 0, 3)], max: 0, one: false, three: true }
            ]
        }

        function test_flags_and_maximum(data) {
            const graph = makeGraph({ statistics: data.samples })
            compare(graph.implicitMax, data.max)
            compare(graph.max, data.max)
            compare(graph.hasSumOnGraph, data.one)
            compare(graph.hasInidvidualGraphs, data.three)
            if (data.max === 0)
                compare(graph.gridValues.length, 0)
        }

        // A lowered maximum stays for a series of the same maximum and goes with a new one.
        function test_host_maximum() {
            const graph = makeGraph({ statistics: [sample(0, 1000, 700, 650, 3)] })
            compare(graph.max, 2350)
            compare(graph.gridValues.length, 13)
            graph.max = 23.5
            compare(graph.implicitMax, 2350)
            compare(graph.gridValues[1], 2)
            graph.statistics = [sample(5, 2000, 300, 50, 3)]
            compare(graph.max, 23.5)
            graph.statistics = [sample(5, 100, 0, 0, 3)]
            compare(graph.max, 100)
        }

        function test_strip_data() {
            // The bars share the strip less the 24-px margin and the 1-px gaps.
            return [
                { tag: "hourly month", count: 744, plot: 1000, strip: 2231, bar: 2, step: 16 },
                { tag: "hourly day", count: 24, plot: 900, strip: 900, bar: (900 - 24 - 23) / 24, step: 1 },
                { tag: "hourly day, narrower", count: 24, plot: 800, strip: 800, bar: (800 - 24 - 23) / 24, step: 2 },
                { tag: "daily month", count: 31, plot: 1200, strip: 1200, bar: (1200 - 24 - 30) / 31, step: 1 },
                { tag: "narrow bars", count: 300, plot: 1000, strip: 1000, bar: (1000 - 24 - 299) / 300, step: 15 }
            ]
        }

        function test_strip(data) {
            const graph = makeGraph({ statistics: series(data.count, i => sample(i % 24, 1, 1, 1, 3)) })
            setPlotWidth(graph, data.plot)
            compare(graph.stripWidth, data.strip)
            compare(graph.barWidth, data.bar)
            compare(graph.labelStep, data.step)
            const strip = findChild(graph, "strip")
            for (const index of [0, 1, data.step, data.step + 1, 2 * data.step]) {
                const bar = strip.itemAtIndex(index)
                verify(bar, "bar " + index)
                compare(bar.width, data.bar)
                compare(visibleChild(bar, "timeLabel"), index % data.step === 0, "label of bar " + index)
            }
            // A series that fits is seen whole; a wider one is dragged to its last bar.
            compare(strip.interactive, data.strip > data.plot)
            const content = 24 + data.count * data.bar + data.count - 1
            tryVerify(() => Math.abs(strip.contentWidth - content) < 0.01, 10000, "content " + strip.contentWidth)
            strip.positionViewAtEnd()
            const last = strip.itemAtIndex(data.count - 1)
            verify(last)
            verify(last.x + last.width <= strip.contentX + strip.width + 0.01)
        }

        function test_time_label() {
            const graph = makeGraph({ statistics: [sample(13, 1, 1, 1, 3)] })
            const label = findChild(findChild(graph, "strip").itemAtIndex(0), "timeLabel")
            compare(label.text, "01.03\n13:00")
        }

        function test_bars_data() {
            const yellow = Material.color(Material.Yellow, Material.Shade700)
            const green = Material.color(Material.Green, Material.Shade700)
            const red = Material.color(Material.Red, Material.Shade700)
            const blue = Material.color(Material.Blue, Material.Shade700)
            return [
                { tag: "sum, three phases", phase: 0, sample: sample(0, 100, 50, 25, 3),
                  bars: { valueBar: [175, yellow], phaseBBar: [75, green], phaseCBar: [25, red] } },
                { tag: "sum, one phase", phase: 0, sample: sample(0, 120, 0, 0, 1),
                  bars: { valueBar: [120, blue], phaseBBar: [0, green], phaseCBar: [0, red] } },
                { tag: "phase A", phase: 1, sample: sample(0, 100, 50, 25, 3), bars: { valueBar: [100, yellow] } },
                { tag: "phase A, one phase", phase: 1, sample: sample(0, 120, 0, 0, 1), bars: { valueBar: [120, blue] } },
                { tag: "phase B", phase: 2, sample: sample(0, 100, 50, 25, 3), bars: { valueBar: [50, green] } },
                { tag: "phase C", phase: 3, sample: sample(0, 100, 50, 25, 3), bars: { valueBar: [25, red] } }
            ]
        }

        // With the axis maximum at the plot's value height one unit is one pixel.
        function test_bars(data) {
            const graph = makeGraph({ statistics: [data.sample], phase: data.phase })
            graph.max = graph.valueHeight
            const bar = findChild(graph, "strip").itemAtIndex(0)
            verify(!visibleChild(bar, "noDataBar"))
            for (const name of ["valueBar", "phaseBBar", "phaseCBar"]) {
                const expected = data.bars[name]
                const item = findChild(bar, name)
                compare(item.visible, expected !== undefined, name)
                if (!expected)
                    continue
                compare(item.height, expected[0], name)
                compare(item.color, expected[1], name)
                // All stand on the x axis.
                compare(item.mapToItem(graph, 0, item.height).y, graph.xAxisY, name)
            }
        }

        function test_no_data_bars() {
            const graph = makeGraph({ statistics: series(5, i => sample(i, 0, 0, 0, 3, true)) })
            compare(graph.implicitMax, 0)
            compare(graph.gridValues.length, 0)
            compare(findChild(graph, "gridLine0"), null)
            verify(!findChild(graph, "noDataText").visible)
            const strip = findChild(graph, "strip")
            for (let i = 0; i < 5; ++i) {
                const bar = strip.itemAtIndex(i)
                const grey = findChild(bar, "noDataBar")
                verify(grey.visible)
                compare(grey.height, graph.valueHeight)
                compare(grey.color, Material.color(Material.Grey, Material.Shade300))
                verify(!findChild(bar, "valueBar").visible)
            }
        }

        function test_empty_series() {
            const graph = makeGraph()
            verify(findChild(graph, "noDataText").visible)
            compare(findChild(graph, "noDataText").text, "Нет данных")
            compare(graph.gridValues.length, 0)
            verify(!visibleChild(graph, "legendPhases"))
            verify(visibleChild(graph, "legendNoData"))
            verify(!visibleChild(graph, "legendOnePhase"))
        }

        function test_grid() {
            const graph = makeGraph({ statistics: [sample(0, 1000, 700, 650, 3)] })
            compare(graph.gridValues.length, 13)
            const zero = findChild(graph, "gridLine0")
            const top = findChild(graph, "gridLine12")
            compare(zero.y, graph.xAxisY)
            compare(top.y, graph.xAxisY - 2400 / 2350 * graph.valueHeight)
            compare(findChild(top, "gridLabel").text, "2400")
            // Labels end 4 px left of the lines, which start 4 px left of the plot.
            const label = findChild(top, "gridLabel")
            compare(label.mapToItem(graph, label.width, 0).x, graph.plot.x - 8)
        }

        function test_legend_data() {
            return [
                { tag: "sum", phase: 0, samples: [sample(0, 1, 1, 1, 3)], phases: "Сумма мощностей по фазам A, B и C", one: false },
                { tag: "phase A", phase: 1, samples: [sample(0, 1, 1, 1, 3)], phases: "Фаза A", one: false },
                { tag: "phase B", phase: 2, samples: [sample(0, 1, 1, 1, 3)], phases: "Фаза B", one: false },
                { tag: "phase C", phase: 3, samples: [sample(0, 1, 1, 1, 3)], phases: "Фаза C", one: false },
                { tag: "one phase in the phase A view", phase: 1, samples: [sample(0, 5, 0, 0, 1)], phases: "", one: true },
                { tag: "both", phase: 0, samples: [sample(0, 5, 0, 0, 1), sample(1, 1, 1, 1, 3)],
                  phases: "Сумма мощностей по фазам A, B и C", one: true }
            ]
        }

        function test_legend(data) {
            const graph = makeGraph({ statistics: data.samples, phase: data.phase })
            compare(visibleChild(graph, "legendPhases"), data.phases !== "")
            if (data.phases !== "")
                compare(findChild(graph, "legendPhases").text, data.phases)
            compare(findChild(graph, "legendNoData").text, "Данные отсутствуют")
            verify(visibleChild(graph, "legendNoData"))
            compare(visibleChild(graph, "legendOnePhase"), data.one)
            compare(findChild(graph, "legendOnePhase").text, "Мощность по всем фазам")
            const legend = findChild(graph, "legend")
            compare(legend.y + legend.height, graph.height - 8)
            compare(graph.plot.y + graph.plot.height, legend.y - 16)
        }

        function test_units_label() {
            const graph = makeGraph({ statistics: [sample(0, 1, 1, 1, 3)] })
            const bare = graph.plot.x
            verify(!visibleChild(graph, "unitsLabel"))
            graph.unitsLabel = "кВт-ч"
            verify(visibleChild(graph, "unitsLabel"))
            verify(graph.plot.x > bare + 16)
        }
    }
}
