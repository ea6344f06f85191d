import QtQuick
import QtTest
import Fluid.Core 1.0 as FLCore

// Every Fluid type is created under both versions the pages import, without a warning, and
// the Core singletons hold the program's values.
TestCase {
    id: testCase
    name: "FluidTypes"

    readonly property var controlTypes: [
        "ApplicationWindow { visible: false; appBar.animated: false }",
        "Page { appBar.maxActionCount: 2; appBar.height: 64; appBar.elevation: 0 }", "Action {}", "ListItem {}", "Placeholder { icon.name: 'content/filter_list'; text: 'x' }",
        "Card {}", "Subheader {}", "ThinDivider {}", "ToolButton {}", "Icon {}", "DisplayLabel {}",
        "HeadlineLabel {}", "TitleLabel {}", "SubheadingLabel {}", "DialogLabel {}", "BodyLabel {}",
        "CaptionLabel {}", "DatePicker {}", "TimePicker { selectableModes: [FLC.TimePicker.Minute] }"
    ]

    function init() {
        failOnWarning(/.*/)
    }

    function test_create_data() {
        const rows = []
        for (const version of ["1.1", "1.0"]) {
            for (const type of controlTypes)
                rows.push({ tag: type + " " + version, version: version, type: type })
        }
        return rows
    }

    function test_create(data) {
        const object = createTemporaryQmlObject(
            "import QtQuick\nimport Fluid.Controls " + data.version + " as FLC\nFLC." + data.type, testCase)
        verify(object !== null)
    }

    function test_singletons() {
        compare(FLCore.Device.gridUnit, 48)
        compare(FLCore.Device.isMobile, false)
        compare(FLCore.Units.mediumDuration, 200)
        compare(FLCore.Units.smallSpacing, 8)
    }

    function test_isDarkColor_data() {
        return [
            { tag: "red 500", color: "#F44336", dark: true },
            { tag: "light green 100", color: "#DCEDC8", dark: false },
            { tag: "black", color: "#000000", dark: true },
            { tag: "white", color: "#FFFFFF", dark: false },
            { tag: "transparent", color: "transparent", dark: false },
            { tag: "half-transparent black", color: "#80000000", dark: true },
            { tag: "grey 600", color: "#757575", dark: true },
            { tag: "yellow 600", color: "#FDD835", dark: false }
        ]
    }

    function test_isDarkColor(data) {
        compare(FLCore.Color.isDarkColor(data.color), data.dark)
        compare(FLCore.Color.isDarkColor(Qt.color(data.color)), data.dark)
    }

    function test_iconUrl_data() {
        return [
            { tag: "material", name: "navigation/close", url: "image://materialicons/navigation/close" },
            { tag: "no category", name: "close", url: "image://materialicons/close" },
            { tag: "resource", name: "qrc:/icons/dravin/file-chart.svg", url: "qrc:/icons/dravin/file-chart.svg" },
            { tag: "file", name: "file:///tmp/icon.png", url: "file:///tmp/icon.png" },
            { tag: "image provider", name: "image://other/x", url: "image://other/x" },
            { tag: "empty", name: "", url: "" },
            { tag: "undefined", name: undefined, url: "" }
        ]
    }

    function test_iconUrl(data) {
        compare(FLCore.Utils.iconUrl(data.name), data.url)
    }
}
