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
//     createWindow(component, {...}) a window of the component, owned by the test case,
//                                  destroyed after the test function
//     loadMainWindow({...})        the program's qrc:/main.qml over the fakes, 1000 × 600 unless
//                                  given otherwise, once its first page shows
//     sharedMainWindow()           one such window (1000 × 600) for the test functions of a file
//                                  that need no fresh start: loaded on first use, back on its
//                                  first page alone for each caller (its pages made anew), destroyed
//                                  after the file's last test function (loading it costs most)
//     waitForFrame(item)           a frame of item's window drawn after this call
//     shot(window, "name.png")     a picture into DRAVIN_SHOTS_DIR when a scene file runs to take
//                                  pictures (scripts/screenshots), nothing otherwise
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
        // The shared window's pages go before the fakes they show are reset; its first page is
        // made anew when the test function asks for the window.
        if (sharedWindowObject !== null) {
            find(sharedWindowObject, "nav").clear()
            wait(0)
        }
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

    // Windows belong to the test case. A window without a parent belongs to the script engine,
    // whose collector may take it between destroy() and its deletion: its contexts then stay
    // live while it is torn down, and handlers and bindings run in a half-deleted tree.
    function createWindow(component, properties) {
        const window = createTemporaryObject(component, testCase, properties === undefined ? {} : properties)
        verify(window !== null, "could not create the window: " + component.errorString())
        return window
    }

    function loadMainWindow(properties) {
        return createMainWindow(properties, true)
    }

    property var sharedWindowObject: null

    function sharedMainWindow() {
        if (sharedWindowObject === null)
            sharedWindowObject = createMainWindow({}, false)
        const window = sharedWindowObject
        const nav = find(window, "nav")
        nav.show(nav.initial)
        tryVerify(() => !window.pageStack.busy, 10000, "the first page did not show again")
        compare(window.pageStack.depth, 1)
        compare(nav.currentLink, nav.initial)
        return window
    }

    function cleanupTestCase() {
        if (sharedWindowObject !== null)
            sharedWindowObject.destroy()
        sharedWindowObject = null
        // Gone now, while its engine still runs.
        wait(0)
    }

    function createMainWindow(properties, temporary) {
        const component = Qt.createComponent("qrc:/main.qml")
        verify(component.status === Component.Ready, component.errorString())
        const settings = Object.assign({ "visibility": Window.Windowed, "width": 1000, "height": 600 },
                                       properties === undefined ? {} : properties)
        // The shared window belongs to the test case too (see createWindow).
        const window = temporary ? createWindow(component, settings) : component.createObject(testCase, settings)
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
