import QtQuick
import QtTest
import EnhancedMaterial 1.0 as EM

// The swipe-like view over three pages that record their lives: which pages exist during and
// after a slide, where the incoming page starts, and the object the pages share.
Item {
    id: root
    width: 600
    height: 400

    Component {
        id: viewComponent

        EM.SwipelikeView {
            id: view

            // The page instances alive now, in order of creation.
            property var live: []

            function born(page) { live.push(page) }
            function died(page) { live = live.filter(other => other !== page) }
            function liveNumbers() { return live.map(page => page.number).sort() }

            width: 300
            height: 200
            customProperties: ({ note: "start" })

            Component {
                Item {
                    readonly property int number: 0
                    readonly property var seen: swipelike.note
                    function write(value) { swipelike.note = value }
                    Component.onCompleted: view.born(this)
                    Component.onDestruction: view.died(this)
                }
            }
            Component {
                Item {
                    readonly property int number: 1
                    readonly property var seen: swipelike.note
                    function write(value) { swipelike.note = value }
                    Component.onCompleted: view.born(this)
                    Component.onDestruction: view.died(this)
                }
            }
            Component {
                Item {
                    readonly property int number: 2
                    readonly property var seen: swipelike.note
                    function write(value) { swipelike.note = value }
                    Component.onCompleted: view.born(this)
                    Component.onDestruction: view.died(this)
                }
            }
        }
    }

    TestCase {
        name: "SwipelikeView"
        when: windowShown

        function makeView(index) {
            const view = createTemporaryObject(viewComponent, root, { currentIndex: index })
            compare(view.liveNumbers(), [index])
            compare(view.currentItem.number, index)
            return view
        }

        function xInView(view, page) {
            return page.mapToItem(view.contentItem, 0, 0).x
        }

        function waitForOnePage(view, number) {
            tryVerify(() => view.liveNumbers().length === 1 && view.liveNumbers()[0] === number, 10000,
                      "only page " + number + " is left")
            compare(view.currentItem.number, number)
            compare(xInView(view, view.currentItem), 0)
            verify(view.currentItem.parent.visible)
        }

        // `via` is an index set before `to`, out of range and so without effect. `start` is
        // where the incoming page starts, in view widths.
        function test_slide_data() {
            return [
                { tag: "0 to 2 slides left", from: 0, to: 2, start: 1 },
                { tag: "2 to 1 slides right", from: 2, to: 1, start: -1 },
                { tag: "1 to 0 after 7 compares with 1", from: 1, via: 7, to: 0, start: -1 },
                { tag: "1 to 2 after -1 compares with 1", from: 1, via: -1, to: 2, start: 1 }
            ]
        }

        function test_slide(data) {
            const view = makeView(data.from)
            const outgoing = view.currentItem
            if (data.via !== undefined)
                view.currentIndex = data.via

            view.currentIndex = data.to

            compare(view.liveNumbers(), [data.from, data.to].sort(), "both pages exist during the slide")
            const incoming = view.live.find(page => page.number === data.to)
            compare(xInView(view, incoming), data.start * view.width)
            verify(view.currentItem === outgoing, "the outgoing page is current until the slide ends")
            waitForOnePage(view, data.to)
            verify(view.currentItem === incoming)
        }

        function test_keepsThePage_data() {
            return [
                { tag: "the same index", index: 1 },
                { tag: "past the last page", index: 7 },
                { tag: "the last page plus one", index: 3 },
                { tag: "a negative index", index: -1 }
            ]
        }

        function test_keepsThePage(data) {
            const view = makeView(1)
            const page = view.currentItem
            view.currentIndex = data.index
            compare(view.liveNumbers(), [1])
            verify(view.currentItem === page)
            compare(xInView(view, page), 0)
        }

        // Indices set one after the other within one slide.
        function test_indexChangesDuringASlide_data() {
            return [
                { tag: "1 then 2", from: 0, indices: [1, 2] },
                { tag: "2 then 1", from: 0, indices: [2, 1] },
                { tag: "1 then back to 0", from: 0, indices: [1, 0] },
                { tag: "0, 2, then 1", from: 1, indices: [0, 2, 1] },
                { tag: "2 then out of range", from: 0, indices: [2, 5] }
            ]
        }

        function test_indexChangesDuringASlide(data) {
            const view = makeView(data.from)
            view.animationDuration = 1000
            for (const index of data.indices)
                view.currentIndex = index
            let last = data.from
            for (const index of data.indices) {
                if (index >= 0 && index < 3)
                    last = index
            }
            verify(view.liveNumbers().length <= 2)
            waitForOnePage(view, last)
        }

        function test_replacedComponentsLoadInPlace() {
            const view = makeView(0)
            view.currentIndex = 2
            view.components = [view.components[2], view.components[1], view.components[0]]
            // Index 2 now holds the component of page 0, loaded without a slide.
            compare(view.currentItem.number, 0)
            compare(xInView(view, view.currentItem), 0)
            waitForOnePage(view, 0)
        }

        function test_pagesShareTheirProperties() {
            const view = makeView(0)
            compare(view.currentItem.seen, "start")
            view.currentItem.write("from page 0")

            view.currentIndex = 2
            waitForOnePage(view, 2)
            compare(view.currentItem.seen, "from page 0")
            compare(view.customProperties.note, "from page 0")

            view.currentItem.write("from page 2")
            view.currentIndex = 1
            waitForOnePage(view, 1)
            compare(view.currentItem.seen, "from page 2")
        }
    }
}
