import QtQuick
import QtQuick.Controls.Material
import QtTest
import "../../statistics"

// The statistics table: how values are rounded and written, which cells a sample fills in the
// three-phase and the one-column layout, the header and the column colours.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: tableComponent
        StatisticsTableView {
            width: 700
        }
    }

    function sample(p1, p2, p3, phases, noData) {
        return {
            time: new Date(2024, 2, 1, 13, 0),
            P: noData ? 0 : p1 + p2 + p3,
            p1: noData ? 0 : p1,
            p2: noData ? 0 : p2,
            p3: noData ? 0 : p3,
            noData: !!noData,
            phases: noData ? 3 : phases
        }
    }

    TestCase {
        name: "StatisticsTableView"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function makeTable(properties) {
            const table = createTemporaryObject(tableComponent, root, properties || {})
            verify(table)
            return table
        }

        // The value cells' texts of row `index`.
        function rowTexts(table, index) {
            const row = findChild(table, "row" + index)
            verify(row, "row " + index)
            const texts = []
            for (let column = 0; column < table.valueColumns; ++column)
                texts.push(findChild(row, "cell" + column).text)
            return texts
        }

        function test_rounding_data() {
            return [
                { tag: "half, precision 0", value: 512.5, precision: 0, text: "513" },
                { tag: "half below one", value: 0.5, precision: 0, text: "1" },
                { tag: "just below a half", value: 1.49, precision: 0, text: "1" },
                { tag: "half of a cent", value: 0.125, precision: 2, text: "0.13" },
                { tag: "half at the third decimal", value: 1.0005, precision: 3, text: "1.001" },
                { tag: "a written half that scales below it", value: 1.005, precision: 2, text: "1.01" },
                { tag: "just below a half, precision 3", value: 1.00049, precision: 3, text: "1" },
                { tag: "four decimals", value: 12.3456, precision: 3, text: "12.346" },
                { tag: "fewer decimals than kept", value: 1.1, precision: 3, text: "1.1" },
                { tag: "below the unit", value: 0.0004, precision: 3, text: "0" },
                { tag: "trailing zeros dropped", value: 2.9996, precision: 3, text: "3" },
                { tag: "no thousands separator", value: 1234567.25, precision: 1, text: "1234567.3" },
                { tag: "negative half upward", value: -2.5, precision: 0, text: "-2" },
                { tag: "negative below a half", value: -0.4, precision: 0, text: "0" },
                { tag: "tiny", value: 1e-9, precision: 3, text: "0" },
                { tag: "zero", value: 0, precision: 3, text: "0" }
            ]
        }

        function test_rounding(data) {
            const table = makeTable({ precision: data.precision, hasThreePhases: false,
                                      model: [sample(data.value, 0, 0, 1)] })
            compare(table.formatValue(data.value), data.text)
            compare(rowTexts(table, 0), [data.text])
        }

        function test_cells_data() {
            return [
                { tag: "three phases", three: true, sample: sample(1.25, 2, 3, 3), texts: ["1.25", "2", "3", "6.25"] },
                { tag: "three phases, no data", three: true, sample: sample(0, 0, 0, 3, true), texts: ["Н/Д", "Н/Д", "Н/Д", "Н/Д"] },
                { tag: "one phase in a three-phase table", three: true, sample: sample(4.5, 0, 0, 1), texts: ["", "", "", "4.5"] },
                { tag: "one phase without data in a three-phase table", three: true,
                  sample: Object.assign(sample(0, 0, 0, 1, true), { phases: 1 }), texts: ["", "", "", "Н/Д"] },
                { tag: "sum column, three phases", three: false, sample: sample(1, 2, 3, 3), texts: ["6"] },
                { tag: "sum column, one phase", three: false, sample: sample(4.5, 0, 0, 1), texts: ["4.5"] },
                { tag: "sum column, no data", three: false, sample: sample(0, 0, 0, 3, true), texts: ["Н/Д"] }
            ]
        }

        function test_cells(data) {
            const table = makeTable({ precision: 3, hasThreePhases: data.three, model: [data.sample] })
            compare(rowTexts(table, 0), data.texts)
            compare(findChild(findChild(table, "row0"), "timeCell").text, "2024-03-01\n13:00")
        }

        function test_header_data() {
            return [
                { tag: "three phases", three: true, units: "Вт",
                  headers: ["P<sub>A Вт</sub>", "P<sub>B Вт</sub>", "P<sub>C Вт</sub>", "P<sub>Вт</sub>"],
                  colors: [Material.Yellow, Material.Green, Material.Red, Material.Blue] },
                { tag: "sum alone", three: false, units: "кВт-ч", headers: ["P<sub>кВт-ч</sub>"], colors: [Material.Blue] }
            ]
        }

        function test_header(data) {
            const table = makeTable({ units: data.units, hasThreePhases: data.three, model: [sample(1, 1, 1, 3)] })
            compare(findChild(table, "headerTime").text, "Время")
            compare(findChild(table, "timeColumn").width, 112)
            compare(findChild(table, "timeColumn").color, Material.color(Material.Grey, Material.Shade700))
            for (let i = 0; i < data.headers.length; ++i) {
                compare(findChild(table, "header" + i).text, data.headers[i])
                const column = findChild(table, "valueColumn" + i)
                compare(column.width, (700 - 112) / data.headers.length)
                tryCompare(column, "color", Material.color(data.colors[i], Material.Shade700))
            }
            compare(findChild(table, "header" + data.headers.length), null)
        }

        // An empty series shows the header alone; the table is as high as its rows.
        function test_height() {
            const table = makeTable({ model: [] })
            compare(findChild(table, "row0"), null)
            compare(table.height, 36 + 2)
            table.model = [sample(1, 1, 1, 3), sample(2, 2, 2, 3)]
            tryVerify(() => findChild(table, "row1") !== null)
            const row = findChild(table, "row1")
            verify(row.height > 40)
            tryCompare(table, "height", 36 + 2 + 2 * row.height)
        }
    }
}
