import QtQuick
import QtQuick.Controls.Material
import QtTest
import PageTest
import StationObject 1.0
import colors 1.0
import "qrc:/" as Main

PageTestCase {
    name: "StationManualControl"

    Component {
        id: controlComponent

        Main.StationManualControl {
            width: 600
            dimmingEnabled: false
            status: []
            mode: StationEnums.Mode.Manual
            statusModified: false
            modeModified: false
        }
    }

    SignalSpy {
        id: lineSpy
        signalName: "lineStateChanged"
    }

    SignalSpy {
        id: modeSpy
        signalName: "autoModeChanged"
    }

    function create(properties) {
        const control = createPage(controlComponent, properties)
        lineSpy.clear()
        lineSpy.target = control
        modeSpy.clear()
        modeSpy.target = control
        return control
    }

    function argsOf(spy, index) {
        return Array.from(spy.signalArguments[index])
    }

    function row(control, name) {
        return find(control, name)
    }

    // The x of a slider position within the slider.
    function positionX(slider, position) {
        const handle = slider.handle
        return slider.leftPadding + 2 + position / 7 * (slider.availableWidth - handle.width - 4) + handle.width / 2
    }

    function test_positionTable() {
        const control = create()
        const states = [StationEnums.State.Off, StationEnums.State.Power0, StationEnums.State.Power50, StationEnums.State.Power60,
                        StationEnums.State.Power70, StationEnums.State.Power80, StationEnums.State.Power90, StationEnums.State.On]
        compare(control.indexLabels, ["Выкл", "0%", "50%", "60%", "70%", "80%", "90%", "100%"])
        for (let position = 0; position < 8; ++position) {
            compare(control.indexToState(position), states[position])
            compare(control.stateToIndex(states[position]), position)
        }
        compare(control.indexToState(8), StationEnums.State.Off)
        compare(control.indexToState(-1), StationEnums.State.Off)
        compare(control.stateToIndex(9), 0)
    }

    function test_sliderStartsAtItsState() {
        const control = create({ "dimmingEnabled": true, "status": [7, 3, 1, 42] })
        const expected = [1, 3, 7, 0]
        const labels = ["0%", "60%", "100%", "Выкл"]
        for (let i = 0; i < 4; ++i) {
            const line = row(control, "dimmingRow" + i)
            compare(find(line, "lineSlider").value, expected[i])
            compare(find(line, "positionLabel").text, labels[i])
        }
        // An unknown state shows as off and is not reported as a change.
        compare(lineSpy.count, 0)
    }

    function test_sliderDrop_data() {
        return [
            { tag: "off to 0%", start: StationEnums.State.Off, position: 1, emitted: [StationEnums.State.Power0] },
            { tag: "off to 100%", start: StationEnums.State.Off, position: 7, emitted: [StationEnums.State.On] },
            { tag: "100% to off", start: StationEnums.State.On, position: 0, emitted: [StationEnums.State.Off] },
            { tag: "50% to 80%", start: StationEnums.State.Power50, position: 5, emitted: [StationEnums.State.Power80] },
            { tag: "same position", start: StationEnums.State.Power70, position: 4, emitted: [] }
        ]
    }

    function test_sliderDrop(data) {
        const control = create({ "dimmingEnabled": true, "status": [StationEnums.State.Off, data.start] })
        const slider = find(row(control, "dimmingRow1"), "lineSlider")
        mouseClick(slider, positionX(slider, data.position), slider.height / 2)
        tryCompare(slider, "value", data.position)
        compare(lineSpy.count, data.emitted.length)
        if (data.emitted.length > 0)
            compare(argsOf(lineSpy, 0), [1, data.emitted[0]])
    }

    function test_sliderReportsOnRelease() {
        const control = create({ "dimmingEnabled": true, "status": [StationEnums.State.Off] })
        const slider = find(row(control, "dimmingRow0"), "lineSlider")
        mousePress(slider, positionX(slider, 0), slider.height / 2)
        mouseMove(slider, positionX(slider, 3), slider.height / 2)
        mouseMove(slider, positionX(slider, 6), slider.height / 2)
        compare(lineSpy.count, 0)
        compare(find(row(control, "dimmingRow0"), "positionLabel").text, "90%")
        mouseRelease(slider, positionX(slider, 6), slider.height / 2)
        compare(lineSpy.count, 1)
        compare(argsOf(lineSpy, 0), [0, StationEnums.State.Power90])
    }

    function test_fillColourAtRestPositions() {
        const brightness = [0, 0, 40, 50, 70, 80, 90, 100]
        const status = [StationEnums.State.Off, StationEnums.State.Power0, StationEnums.State.Power50, StationEnums.State.Power60,
                        StationEnums.State.Power70, StationEnums.State.Power80, StationEnums.State.Power90, StationEnums.State.On]
        const control = create({ "dimmingEnabled": true, "status": status })
        for (let i = 0; i < 8; ++i) {
            const slider = find(row(control, "dimmingRow" + i), "lineSlider")
            tryCompare(slider, "visualPosition", i / 7)
            compare(slider.fillColor, Colors.brightnessToColor(brightness[i]))
        }
    }

    function test_relayRows() {
        const control = create({ "status": [0, 1, 7] })
        const switches = [0, 1, 2].map(i => find(row(control, "relayRow" + i), "lineSwitch"))
        compare(switches.map(s => s.checked), [false, true, true])
        mouseClick(row(control, "relayRow0"))
        compare(argsOf(lineSpy, 0), [0, StationEnums.State.On])
        mouseClick(switches[2])
        compare(argsOf(lineSpy, 1), [2, StationEnums.State.Off])
    }

    function test_modeRow_data() {
        return [
            { tag: "auto", mode: StationEnums.Mode.Auto, on: true, noneText: false, linesEnabled: false },
            { tag: "manual", mode: StationEnums.Mode.Manual, on: false, noneText: false, linesEnabled: true },
            { tag: "none", mode: StationEnums.Mode.None, on: false, noneText: true, linesEnabled: true }
        ]
    }

    function test_modeRow(data) {
        const control = create({ "mode": data.mode, "status": [0, 1] })
        compare(find(control, "modeSwitch").checked, data.on)
        compare(find(control, "noneModeLabel").visible, data.noneText)
        compare(find(control, "noneModeLabel").text, "Состояние неопределено")
        compare(find(control, "noneModeLabel").color, Material.color(Material.Red, Material.Shade500))
        compare(row(control, "relayRow0").enabled, data.linesEnabled)
        compare(row(control, "relayRow1").enabled, data.linesEnabled)
    }

    function test_modeSwitchEmitsAndDisablesLinesAtOnce() {
        const control = create({ "mode": StationEnums.Mode.Manual, "status": [0, 1] })
        mouseClick(find(control, "modeRow"))
        compare(modeSpy.count, 1)
        compare(argsOf(modeSpy, 0), [StationEnums.Mode.Auto])
        // The host has written nothing yet: the lines are already locked.
        verify(!row(control, "relayRow0").enabled)
        compare(lineSpy.count, 0)
        mouseClick(find(control, "modeSwitch"))
        compare(argsOf(modeSpy, 1), [StationEnums.Mode.Manual])
        // A host that takes the change keeps switch and mode in step.
        control.mode = StationEnums.Mode.Auto
        verify(find(control, "modeSwitch").checked)
    }

    function test_saveMark() {
        const control = create({ "status": [0] })
        verify(!find(control, "modeSaveIcon").visible)
        control.statusModified = true
        verify(find(control, "modeSaveIcon").visible)
        control.statusModified = false
        control.modeModified = true
        verify(find(control, "modeSaveIcon").visible)
    }

    function test_emptyStatusShowsModeRowOnly() {
        const control = create()
        compare(find(control, "lineRows").count, 0)
        compare(control.implicitHeight, find(control, "modeRow").height)
    }
}
