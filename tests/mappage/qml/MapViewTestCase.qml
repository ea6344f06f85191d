import QtQuick
import QtQuick.Window
import QtTest
import QtPositioning
import MapLayer 1.0
import MapPage 1.0
import StationsListModel 1.0

// What the map view tests share: a fresh profile and a view over it for each test function,
// the view's inner items by objectName, and waits for the view to settle.
TestCase {
    id: testCase

    width: 640
    height: 480
    visible: true
    when: windowShown

    Component {
        id: filterComponent
        StationsFilter {}
    }
    Component {
        id: viewComponent
        StationsMapView {
            width: 640
            height: 480
        }
    }
    Component {
        id: plainMapComponent
        Map {
            width: 640
            height: 480
            plugin: mapPlugin
        }
    }

    // The braced uid text of lamp number n.
    function uid(n) {
        return "{00000000-0000-0000-0000-" + String(n).padStart(12, "0") + "}"
    }

    // Opens a profile with these contents and shows a view over it (model and filter model as
    // the page sets them while no search text is entered), inside `parent` when given.
    function openView(contents, properties, parent) {
        verify(mapProfile.open(contents), "the profile was written")
        const filter = createTemporaryObject(filterComponent, testCase)
        const initial = Object.assign({model: StationsListModel, filterModel: filter}, properties || {})
        const view = createTemporaryObject(viewComponent, parent || testCase, initial)
        verify(view, "the view was made")
        return view
    }

    function part(view, name) {
        const item = findChild(view, name)
        verify(item, name + " found")
        return item
    }

    // Moves the view without a glide and waits until it is there; later moves glide again.
    function settle(view, center, zoom) {
        const glides = {zoom: view.zoomGlideMs, center: view.centerGlideMs}
        view.zoomGlideMs = 0
        view.centerGlideMs = 0
        view.center = center
        view.zoomLevel = zoom
        tryVerify(() => Math.abs(view.zoomLevel - zoom) < 1e-9
                  && Math.abs(view.center.latitude - center.latitude) < 1e-9
                  && Math.abs(view.center.longitude - center.longitude) < 1e-9, 10000, "the view settled")
        view.zoomGlideMs = glides.zoom
        view.centerGlideMs = glides.center
        // The layers place their items for the new view when the window draws.
        if (view.Window.window)
            waitForFrame(view)
    }

    // A map of the view's size on the same plug-in, with nothing of the view's own.
    function plainMap() {
        return createTemporaryObject(plainMapComponent, testCase)
    }

    // Where a plain map of the view's size goes when it fits the region.
    function fitOf(region) {
        const map = plainMap()
        map.visibleRegion = region
        return {center: map.center, zoom: map.zoomLevel}
    }

    // Waits until the window has drawn a frame. A frame is asked for first: a window with
    // nothing new to draw renders none, and waitForRendering() would wait out its whole time.
    function waitForFrame(item, timeout) {
        item.Window.window.update()
        return waitForRendering(item, timeout === undefined ? 5000 : timeout)
    }

    // The arguments of a recorded signal as an array.
    function argumentsOf(spy, index) {
        return Array.prototype.slice.call(spy.signalArguments[index])
    }

    // Waits for the view to come to the expected centre and zoom.
    function tryView(view, expected, message) {
        tryVerify(() => Math.abs(view.zoomLevel - expected.zoom) < 1e-9
                  && Math.abs(view.center.latitude - expected.center.latitude) < 1e-9
                  && Math.abs(view.center.longitude - expected.center.longitude) < 1e-9, 10000, message)
    }

    function compareView(view, expected, message) {
        fuzzyCompare(view.zoomLevel, expected.zoom, 1e-9, message + ": zoom")
        fuzzyCompare(view.center.latitude, expected.center.latitude, 1e-9, message + ": latitude")
        fuzzyCompare(view.center.longitude, expected.center.longitude, 1e-9, message + ": longitude")
    }
}
