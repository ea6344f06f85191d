import QtQuick
import QtTest
import Fluid.Controls 1.1 as FLC

// Icons are found by name or source; their pixels are checked by tst_materialicons.
TestCase {
    id: testCase
    name: "Icon"
    when: windowShown
    width: 200
    height: 200

    Component {
        id: iconComponent
        FLC.Icon {}
    }

    function test_size() {
        const icon = createTemporaryObject(iconComponent, testCase, { name: "navigation/close", size: 48 })
        compare(icon.width, 48)
        compare(icon.height, 48)
        tryCompare(icon, "status", Image.Ready, 10000)
    }

    function test_unknownNameIsLogged() {
        ignoreWarning(/Unknown Material icon navigation\/no_such_icon/)
        const icon = createTemporaryObject(iconComponent, testCase, { name: "navigation/no_such_icon" })
        tryCompare(icon, "status", Image.Ready, 10000)
        compare(icon.width, 24)
    }

    function test_sourceWinsOverName() {
        const icon = createTemporaryObject(iconComponent, testCase,
                                           { name: "navigation/close", source: "image://materialicons/content/add" })
        compare(icon.effectiveSource, "image://materialicons/content/add")
    }
}
