import QtQuick
import QtTest
import StationObject 1.0

TestCase {
    name: "StationEnums"

    function test_scopedValues() {
        compare(StationEnums.State.Power0, 7)
        compare(StationEnums.State.Power50, 2)
        compare(StationEnums.State.Power90, 6)
        compare(StationEnums.Type.None, 2)
        compare(StationEnums.Mode.None, 2)
        compare(StationEnums.Mode.Manual, 1)
        compare(StationEnums.PowerControl.ControlRavelux, 1)
    }
}
