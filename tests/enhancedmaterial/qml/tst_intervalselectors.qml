import QtQuick
import QtTest
import EnhancedMaterial 1.0 as EM

// The interval selectors: the unit chosen by divisibility, the Russian unit names, a typed
// number keeping its unit, and the millisecond selector's units, conversions and bounds.
Item {
    id: root
    width: 800
    height: 500

    Component {
        id: minutesComponent
        EM.IntervalSelector { width: 500 }
    }
    Component {
        id: millisecondsComponent
        EM.MillisecondIntervalSelector { width: 500; label: "Интервал" }
    }

    TestCase {
        id: testCase
        name: "IntervalSelectors"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function typeNumber(field, text) {
            field.textInput.forceActiveFocus()
            field.textInput.selectAll()
            for (const character of text)
                keyClick(character)
        }

        function test_setInterval_data() {
            return [
                { tag: "zero: days", minutes: 0, number: 0, unit: 2, name: "Дней" },
                { tag: "not a whole hour", minutes: 90, number: 90, unit: 0, name: "Минут" },
                { tag: "one minute", minutes: 1, number: 1, unit: 0, name: "Минута" },
                { tag: "whole hours", minutes: 120, number: 2, unit: 1, name: "Часа" },
                { tag: "one hour", minutes: 60, number: 1, unit: 1, name: "Час" },
                { tag: "whole days", minutes: 2880, number: 2, unit: 2, name: "Дня" },
                { tag: "21 days", minutes: 21 * 1440, number: 21, unit: 2, name: "День" },
                { tag: "25 hours", minutes: 1500, number: 25, unit: 1, name: "Часов" }
            ]
        }

        function test_setInterval(data) {
            const selector = createTemporaryObject(minutesComponent, root)
            selector.setInterval(data.minutes)
            compare(selector.spinbox.value, data.number)
            compare(selector.unitMenu.selectedIndex, data.unit)
            compare(selector.unitMenu.selectedText, data.name)
            compare(selector.intervalMinutes, data.minutes)
        }

        function test_pluralForms_data() {
            // Russian plural categories of each number (python3, the CLDR rule: one for n % 10
            // == 1 except 11, few for 2-4 except 12-14, many otherwise).
            const table = [
                [0, "Минут", "Часов", "Дней"], [1, "Минута", "Час", "День"], [2, "Минуты", "Часа", "Дня"],
                [3, "Минуты", "Часа", "Дня"], [4, "Минуты", "Часа", "Дня"], [5, "Минут", "Часов", "Дней"],
                [11, "Минут", "Часов", "Дней"], [12, "Минут", "Часов", "Дней"], [14, "Минут", "Часов", "Дней"],
                [15, "Минут", "Часов", "Дней"], [20, "Минут", "Часов", "Дней"], [21, "Минута", "Час", "День"],
                [22, "Минуты", "Часа", "Дня"], [25, "Минут", "Часов", "Дней"], [100, "Минут", "Часов", "Дней"],
                [101, "Минута", "Час", "День"], [102, "Минуты", "Часа", "Дня"], [104, "Минуты", "Часа", "Дня"],
                [105, "Минут", "Часов", "Дней"], [111, "Минут", "Часов", "Дней"], [112, "Минут", "Часов", "Дней"],
                [114, "Минут", "Часов", "Дней"], [121, "Минута", "Час", "День"], [122, "Минуты", "Часа", "Дня"],
                [125, "Минут", "Часов", "Дней"], [200, "Минут", "Часов", "Дней"], [1001, "Минута", "Час", "День"],
                [1011, "Минут", "Часов", "Дней"], [1021, "Минута", "Час", "День"]
            ]
            return table.map(row => ({ tag: String(row[0]), number: row[0], names: row.slice(1) }))
        }

        function test_pluralForms(data) {
            const selector = createTemporaryObject(minutesComponent, root)
            compare(["m", "h", "d"].map(unit => selector.l10nFunction(data.number, unit)), data.names)
            selector.spinbox.value = data.number
            compare(selector.l10nModel, data.names)
            compare(selector.l10nFunction(data.number, "x"), "x")
        }

        function test_typedNumberKeepsItsUnit_data() {
            return [
                { tag: "3 hours", start: 120, typed: "3", unit: 1, name: "Часа", minutes: 180 },
                { tag: "5 hours", start: 120, typed: "5", unit: 1, name: "Часов", minutes: 300 },
                { tag: "21 days", start: 2880, typed: "21", unit: 2, name: "День", minutes: 21 * 1440 },
                { tag: "61 minutes", start: 90, typed: "61", unit: 0, name: "Минута", minutes: 61 }
            ]
        }

        function test_typedNumberKeepsItsUnit(data) {
            const selector = createTemporaryObject(minutesComponent, root)
            selector.setInterval(data.start)
            typeNumber(selector.spinbox, data.typed)
            compare(selector.spinbox.value, Number(data.typed))
            compare(selector.unitMenu.selectedIndex, data.unit)
            compare(selector.unitMenu.selectedText, data.name)
            compare(selector.intervalMinutes, data.minutes)
        }

        function test_containerStyleReachesBothFields() {
            const selector = createTemporaryObject(minutesComponent, root, { containerStyle: EM.ContainerStyle.Outlined })
            compare(selector.spinbox.containerStyle, EM.ContainerStyle.Outlined)
            compare(selector.unitMenu.containerStyle, EM.ContainerStyle.Outlined)
            compare(selector.spinbox.minimumValue, 0)
            const ms = createTemporaryObject(millisecondsComponent, root, { containerStyle: EM.ContainerStyle.Outlined })
            compare(ms.valueField.containerStyle, EM.ContainerStyle.Outlined)
            compare(ms.unitField.containerStyle, EM.ContainerStyle.Outlined)
            compare(ms.unitField.label, "Интервал")
            compare(ms.unitField.helperText, "Единица измерения")
        }

        function test_millisecondsShown_data() {
            return [
                { tag: "whole hours", ms: 7200000, unit: 3, number: 2 },
                { tag: "one hour", ms: 3600000, unit: 3, number: 1 },
                { tag: "whole days", ms: 172800000, unit: 4, number: 2 },
                { tag: "whole minutes", ms: 180000, unit: 2, number: 3 },
                { tag: "whole seconds", ms: 90000, unit: 1, number: 90 },
                { tag: "below a second", ms: 250, unit: 0, number: 250 },
                { tag: "a fraction", ms: 1500.7, unit: 0, number: 1500 }
            ]
        }

        function test_millisecondsShown(data) {
            const selector = createTemporaryObject(millisecondsComponent, root)
            selector.milliseconds = data.ms
            compare(selector.unitField.selectedIndex, data.unit)
            compare(selector.valueField.value, data.number)
            compare(selector.valueField.textInput.text, String(data.number))
            compare(selector.unitField.count, 5)
        }

        function test_unitChange_data() {
            return [
                { tag: "1500 ms to seconds", ms: 1500, unit: 1, number: 2, after: 2000 },
                { tag: "1499 ms to seconds", ms: 1499, unit: 1, number: 1, after: 1000 },
                { tag: "90 s to minutes", ms: 90000, unit: 2, number: 2, after: 120000 },
                { tag: "2 h to minutes", ms: 7200000, unit: 2, number: 120, after: 7200000 },
                { tag: "2 h to milliseconds", ms: 7200000, unit: 0, number: 7200000, after: 7200000 },
                { tag: "2 min to days", ms: 120000, unit: 4, number: 0, after: 0 },
                { tag: "past maxMs: the largest within", ms: 90000, maxMs: 100000, unit: 2, number: 1, after: 60000 },
                { tag: "rounded up past maxMs", ms: 5400000, maxMs: 5400000, unit: 3, number: 1, after: 3600000 }
            ]
        }

        function test_unitChange(data) {
            const selector = createTemporaryObject(millisecondsComponent, root,
                                                   data.maxMs !== undefined ? { maxMs: data.maxMs } : {})
            selector.milliseconds = data.ms
            selector.unitField.selectedIndex = data.unit
            compare(selector.valueField.value, data.number)
            compare(selector.milliseconds, data.after)
            compare(selector.unitField.selectedIndex, data.unit)
        }

        function test_unitPickedInTheMenu() {
            const selector = createTemporaryObject(millisecondsComponent, root)
            selector.milliseconds = 1500
            const menu = selector.unitField
            mouseClick(menu)
            tryCompare(menu.popup, "opened", true, 10000)
            const row = findChild(menu.list, "menuItem1") || menu.list.itemAtIndex(1)
            verify(row !== null)
            mouseClick(row)
            tryCompare(menu.popup, "visible", false, 10000)
            compare(menu.selectedIndex, 1)
            compare(selector.valueField.value, 2)
            compare(selector.milliseconds, 2000)
        }

        function test_maxMsShortensTheUnits_data() {
            return [
                { tag: "59999: ms and s", maxMs: 59999, units: ["Миллисекунды", "Секунды"] },
                { tag: "60000: up to minutes", maxMs: 60000, units: ["Миллисекунды", "Секунды", "Минуты"] },
                { tag: "999: ms only", maxMs: 999, units: ["Миллисекунды"] },
                { tag: "a day: all five", maxMs: 86400000, units: ["Миллисекунды", "Секунды", "Минуты", "Часы", "Дни"] }
            ]
        }

        function test_maxMsShortensTheUnits(data) {
            const selector = createTemporaryObject(millisecondsComponent, root, { maxMs: data.maxMs })
            compare(selector.unitField.count, data.units.length)
            for (let i = 0; i < data.units.length; ++i)
                compare(selector.unitField.get(i).modelData, data.units[i])
        }

        // A value whose own unit the shortened menu lacks shows in the last unit it offers,
        // whichever of the two is set first.
        function test_unitBeyondTheMenuIsClamped_data() {
            return [
                { tag: "zero, maxMs first", maxMs: 59999, ms: 0, maxFirst: true, unit: 1, number: 0 },
                { tag: "two minutes, maxMs first", maxMs: 59999, ms: 120000, maxFirst: true, unit: 1, number: 120 },
                { tag: "two minutes, maxMs after", maxMs: 59999, ms: 120000, maxFirst: false, unit: 1, number: 120 },
                { tag: "one hour, ms only", maxMs: 999, ms: 3600000, maxFirst: false, unit: 0, number: 3600000 },
                { tag: "a day, up to minutes", maxMs: 60000, ms: 86400000, maxFirst: true, unit: 2, number: 1440 }
            ]
        }

        function test_unitBeyondTheMenuIsClamped(data) {
            const selector = createTemporaryObject(millisecondsComponent, root)
            if (data.maxFirst) {
                selector.maxMs = data.maxMs
                selector.milliseconds = data.ms
            } else {
                selector.milliseconds = data.ms
                selector.maxMs = data.maxMs
            }
            compare(selector.unitField.selectedIndex, data.unit)
            compare(selector.unitField.selectedIndex < selector.unitField.count, true)
            compare(selector.valueField.value, data.number)
            compare(selector.milliseconds, data.ms)
        }

        function test_bounds() {
            const selector = createTemporaryObject(millisecondsComponent, root, { minMs: 1400, maxMs: 60000 })
            compare(selector.unitField.count, 3)
            selector.milliseconds = 30000
            compare(selector.unitField.selectedIndex, 1)
            compare(selector.valueField.minimumValue, 2)
            compare(selector.valueField.maximumValue, 60)
            typeNumber(selector.valueField, "45")
            compare(selector.milliseconds, 45000)
            // Typed below the minimum: the spin box holds its bound, and the interval follows.
            typeNumber(selector.valueField, "0")
            verify(selector.hasError)
            compare(selector.valueField.value, 2)
            compare(selector.milliseconds, 2000)
            root.forceActiveFocus()

            // A unit whose rounded number falls below the minimum: the number shows its range
            // error and the interval stays.
            selector.milliseconds = 1400
            compare(selector.unitField.selectedIndex, 0)
            selector.unitField.selectedIndex = 1
            compare(selector.valueField.value, 1)
            verify(selector.hasError)
            compare(selector.milliseconds, 1400)
        }

        function test_baselineBetweenTheFields() {
            const selector = createTemporaryObject(millisecondsComponent, root)
            compare(selector.baselineOffset,
                    Math.round((selector.unitField.baselineOffset + selector.valueField.baselineOffset) / 2))
        }
    }
}
