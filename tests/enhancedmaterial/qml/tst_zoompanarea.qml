import QtQuick
import QtTest
import EnhancedMaterial 1.0 as EM

// Zoom and pan of a flickable's content: sizes held between their limits, the view always
// inside the content, and the wheel zooming about the mouse.
Item {
    id: root
    width: 400
    height: 400

    Component {
        id: fixture
        Item {
            property alias flickable: flickable
            property alias area: area
            width: 300
            height: 200
            Flickable {
                id: flickable
                anchors.fill: parent
                contentWidth: 400
                contentHeight: 300
            }
            EM.ZoomPanArea {
                id: area
                anchors.fill: parent
                flickable: flickable
            }
        }
    }

    TestCase {
        name: "ZoomPanArea"
        when: windowShown

        function create(content, limits) {
            const item = createTemporaryObject(fixture, root, {})
            item.flickable.contentWidth = content[0]
            item.flickable.contentHeight = content[1]
            for (const key in limits)
                item.area[key] = limits[key]
            return item
        }

        function checkViewInside(flickable) {
            const maxX = Math.max(0, flickable.contentWidth - flickable.width)
            const maxY = Math.max(0, flickable.contentHeight - flickable.height)
            verify(flickable.contentX >= 0 && flickable.contentX <= maxX, "contentX " + flickable.contentX)
            verify(flickable.contentY >= 0 && flickable.contentY <= maxY, "contentY " + flickable.contentY)
        }

        function test_zoom_data() {
            return [
                { tag: "x2 held at the maximum width", content: [400, 300], limits: { maximumWidth: 600 },
                  center: [350, 250], scale: 2, size: [600, 600] },
                { tag: "x0.5 held at the minimum", content: [150, 120], limits: {},
                  center: [75, 60], scale: 0.5, size: [100, 100] },
                { tag: "rounded to whole pixels", content: [401, 301], limits: {},
                  center: [0, 0], scale: 1.1, size: [441, 331] },
                { tag: "fixed height: only the width changes", content: [400, 300],
                  limits: { minimumHeight: 300, maximumHeight: 300, maximumWidth: 500 },
                  center: [200, 150], scale: 1.5, size: [500, 300] },
                { tag: "zoom-out at the minimum keeps the size", content: [100, 100], limits: {},
                  center: [50, 50], scale: 0.9, size: [100, 100] }
            ]
        }

        function test_zoom(data) {
            const item = create(data.content, data.limits)
            const flickable = item.flickable
            flickable.contentX = Math.max(0, data.content[0] - flickable.width)
            flickable.contentY = Math.max(0, data.content[1] - flickable.height)
            verify(item.area.zoom(Qt.point(data.center[0], data.center[1]), data.scale))
            compare(flickable.contentWidth, data.size[0])
            compare(flickable.contentHeight, data.size[1])
            checkViewInside(flickable)
        }

        // The content point under the zoom centre stays where it was in the view.
        function test_zoomKeepsTheCentrePointInPlace() {
            const item = create([800, 800], {})
            const flickable = item.flickable
            flickable.contentX = 100
            flickable.contentY = 100
            item.area.zoom(Qt.point(250, 200), 2)
            compare(flickable.contentWidth, 1600)
            compare(flickable.contentX, 100 + 250)
            compare(flickable.contentY, 100 + 200)
        }

        function test_pan_data() {
            return [
                { tag: "within the content", from: [100, 100], to: [80, 70], start: [50, 50], end: [70, 80] },
                { tag: "past the left and top edges", from: [0, 0], to: [200, 200], start: [50, 50], end: [0, 0] },
                { tag: "past the right and bottom edges", from: [200, 200], to: [0, 0], start: [50, 50],
                  end: [100, 100] }
            ]
        }

        function test_pan(data) {
            const item = create([400, 300], {})
            const flickable = item.flickable
            flickable.contentX = data.start[0]
            flickable.contentY = data.start[1]
            verify(item.area.pan(Qt.point(data.to[0], data.to[1]), Qt.point(data.from[0], data.from[1])))
            compare(flickable.contentX, data.end[0])
            compare(flickable.contentY, data.end[1])
            flickable.cancelFlick()
            checkViewInside(flickable)
        }

        function test_wheelZoomsAboutTheMouse_data() {
            return [
                { tag: "away from the user: zoom in", dy: 120, size: [440, 330] },
                { tag: "towards the user: zoom out", dy: -120, size: [360, 270] },
                { tag: "a large turn is one step", dy: 480, size: [440, 330] }
            ]
        }

        function test_wheelZoomsAboutTheMouse(data) {
            const item = create([400, 300], {})
            const flickable = item.flickable
            mouseWheel(item, 100, 100, 0, data.dy)
            compare(flickable.contentWidth, data.size[0])
            compare(flickable.contentHeight, data.size[1])
            checkViewInside(flickable)
        }

        function test_disabledAreaLeavesTheWheel() {
            const item = create([400, 300], {})
            item.area.enabled = false
            mouseWheel(item, 100, 100, 0, 120)
            compare(item.flickable.contentWidth, 400)
        }
    }
}
