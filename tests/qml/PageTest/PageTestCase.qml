import QtQuick
import QtQuick.Window
import QtTest

// The TestCase of page tests. Before every test function the fakes return to their start state,
// any warning is made a failure (expect one with ignoreWarning()) and `setUp()` runs (define it
// instead of init(), which this type uses). Helpers:
//     find(root, "name")           the object of that objectName below root (fails the test when
//                                  there is none)
//     createPage(component, {...}) an object of the component, shown in this test's window
//                                  (1000 × 600), destroyed after the test function
//     loadMainWindow({...})        the program's qrc:/main.qml over the fakes, 1000 × 600 unless
//                                  given otherwise, once its first page shows
//     waitForFrame(item)           a frame of item's window drawn after this call
//     shot(window, "name.png")     a picture into DRAVIN_SHOTS_DIR when the tests run to take
//                                  pictures (see tests/qml/CMakeLists.txt), nothing otherwise
TestCase {
    id: testCase

    // The test's window takes this size; the TestCase itself stays hidden, so pages are shown
    // beside it, on the window's content item.
    width: 1000
    height: 600
    when: windowShown

    function setUp() {
    }

    function init() {
        fakes.reset()
        failOnWarning(/.*/)
        setUp()
    }

    function find(root, objectName) {
        const object = fakes.findObject(root, objectName)
        verify(object !== null, "no object named '" + objectName + "'")
        return object
    }

    function createPage(component, properties) {
        const object = createTemporaryObject(component, testCase.parent, properties === undefined ? {} : properties)
        verify(object !== null, "could not create the object: " + component.errorString())
        return object
    }

    function loadMainWindow(properties) {
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        const settings = Object.assign({ "visibility": Window.Windowed, "width": 1000, "height": 600 },
                                       properties === undefined ? {} : properties)
        const window = createTemporaryObject(component, null, settings)
        verify(window !== null, "main.qml did not load")
        const nav = find(window, "nav")
        tryVerify(() => nav.currentLink !== "", 10000, "the first page did not show")
        return window
    }

    // Waits until the window has drawn a frame. A frame is asked for first: a window with
    // nothing new to draw renders none, and waitForRendering() would wait out its whole time.
    function waitForFrame(item, timeout) {
        item.Window.window.update()
        return waitForRendering(item, timeout === undefined ? 5000 : timeout)
    }

    function shot(window, fileName) {
        if (fakes.shotsDir === "")
            return
        waitForFrame(window.contentItem)
        verify(fakes.grab(window, fileName), "could not save " + fileName)
    }
}
