import QtQuick
import QtQuick.Controls as QC2
import QtTest
import EnhancedMaterial 1.0 as EM

// The navigator over a stack view of its own: where `show` places each page, which page
// instances it keeps, and what its links report. Pages: A and A2 at the bottom, B at level 2,
// D at level 2 (kept once built), C at level 3 (built anew each time).
Item {
    id: root
    width: 600
    height: 400

    Component {
        id: fixtureComponent

        Item {
            id: fixture

            property alias nav: nav
            property alias stack: stack
            property alias initial: nav.initial
            // Pages built and destroyed so far, by link.
            property var births: ({})
            property var deaths: ({})

            function born(link) { births[link] = (births[link] || 0) + 1 }
            function died(link) { deaths[link] = (deaths[link] || 0) + 1 }
            function built(link) { return births[link] || 0 }
            function destroyedCount(link) { return deaths[link] || 0 }
            function alive() {
                let count = 0
                for (const link in births)
                    count += births[link] - destroyedCount(link)
                return count
            }

            width: 400
            height: 300

            QC2.StackView {
                id: stack
                anchors.fill: parent
            }

            EM.StackNavigator {
                id: nav
                anchors.fill: parent
                stackView: stack
                initial: "A"
                disableTransitions: true

                EM.StackItem {
                    link: "A"
                    Item {
                        property var note
                        Component.onCompleted: fixture.born("A")
                        Component.onDestruction: fixture.died("A")
                    }
                }
                EM.StackItem {
                    link: "A2"
                    Item {
                        property var note
                        Component.onCompleted: fixture.born("A2")
                        Component.onDestruction: fixture.died("A2")
                    }
                }
                EM.StackItem {
                    link: "B"
                    level: 2
                    Item {
                        property var note
                        Component.onCompleted: fixture.born("B")
                        Component.onDestruction: fixture.died("B")
                    }
                }
                EM.StackItem {
                    link: "D"
                    level: 2
                    preload: false
                    cache: true
                    Item {
                        property var note
                        Component.onCompleted: fixture.born("D")
                        Component.onDestruction: fixture.died("D")
                    }
                }
                EM.StackItem {
                    link: "C"
                    level: 3
                    preload: false
                    Item {
                        property var note
                        Component.onCompleted: fixture.born("C")
                        Component.onDestruction: fixture.died("C")
                    }
                }
            }
        }
    }

    // A page that some other component pushes onto the same stack.
    Component {
        id: foreignPage
        Item { objectName: "foreign" }
    }

    TestCase {
        name: "StackNavigator"
        when: windowShown

        function makeFixture(properties) {
            return createTemporaryObject(fixtureComponent, root, properties || {})
        }

        function stackLinks(stack) {
            const links = []
            for (let i = 0; i < stack.depth; ++i)
                links.push(stack.get(i, QC2.StackView.DontLoad).objectName)
            return links
        }

        // Each row starts from the initial stack [A], shows the links of `before` (or pushes a
        // page of another component for "foreign"), then makes the call.
        function test_show_data() {
            return [
                { tag: "a deeper level is pushed", before: [], call: "B", stack: ["A", "B"] },
                { tag: "two levels deeper is pushed one step", before: [], call: "C", stack: ["A", "C"] },
                { tag: "the same level replaces the top", before: ["C"], call: "B", stack: ["A", "B"] },
                { tag: "a shallower level pops back and replaces", before: ["B", "C"], call: "D",
                  stack: ["A", "D"] },
                { tag: "a bottom-level link replaces the whole stack", before: ["B", "C"], call: "A2",
                  stack: ["A2"] },
                { tag: "a link on the stack is popped back to", before: ["B", "C"], call: "B", props: { note: 1 },
                  stack: ["A", "B"], same: true },
                { tag: "the link on top stays", before: ["B"], call: "B", props: { note: 2 },
                  stack: ["A", "B"], same: true },
                { tag: "a page found below its level", before: ["C"], call: "C", props: { note: 3 },
                  stack: ["A", "C"], same: true },
                { tag: "a page found at the bottom", before: ["B", "C"], call: "A", props: { note: 4 },
                  stack: ["A"], same: true },
                { tag: "custom properties reach a placed page", before: [], call: "A2", props: { note: "x" },
                  stack: ["A2"] },
                { tag: "custom properties reach a pushed uncached page", before: ["B"], call: "C",
                  props: { note: 5 }, stack: ["A", "B", "C"] },
                { tag: "a foreign page is of no level", before: ["foreign", "C"], call: "D", stack: ["D"] }
            ]
        }

        function test_show(data) {
            const fixture = makeFixture()
            const nav = fixture.nav
            const stack = fixture.stack
            compare(stackLinks(stack), ["A"])
            const shown = { A: stack.currentItem }
            for (const link of data.before) {
                if (link === "foreign")
                    stack.push(foreignPage, {}, QC2.StackView.Immediate)
                else
                    shown[link] = nav.show(link)
            }

            const page = nav.show(data.call, data.props)

            compare(stackLinks(stack), data.stack)
            compare(stack.depth, data.stack.length)
            compare(nav.currentLink, data.call)
            compare(nav.lastLink, data.call)
            verify(page !== null)
            verify(page === stack.currentItem)
            compare(page.objectName, data.call)
            if (data.same)
                verify(page === shown[data.call], "the page on the stack is the one shown")
            if (data.props)
                compare(page.note, data.props.note)
            verify(page.visible)
            compare(page.opacity, 1)
        }

        function test_unknownLink_data() {
            return [
                { tag: "an unknown name", name: "nowhere" },
                { tag: "a name of an Object member", name: "constructor" },
                { tag: "the empty name", name: "" }
            ]
        }

        function test_unknownLink(data) {
            const fixture = makeFixture()
            fixture.nav.show("B")
            const top = fixture.stack.currentItem
            ignoreWarning("Could not find NAV PAGE '%1'".arg(data.name))
            compare(fixture.nav.show(data.name, { note: 1 }), null)
            compare(stackLinks(fixture.stack), ["A", "B"])
            verify(fixture.stack.currentItem === top)
            compare(top.note, undefined)
            compare(fixture.nav.lastLink, "B")
            compare(fixture.nav.currentLink, "B")
        }

        // A page leaves the stack (A2 replaces it) and is shown again.
        function test_cache_data() {
            return [
                { tag: "preloaded and cached", link: "B", builtAtStart: 1, same: true },
                { tag: "cached on first use", link: "D", builtAtStart: 0, same: true },
                { tag: "not cached", link: "C", builtAtStart: 0, same: false }
            ]
        }

        function test_cache(data) {
            const fixture = makeFixture()
            const nav = fixture.nav
            compare(fixture.built(data.link), data.builtAtStart)

            const first = nav.show(data.link, { note: "kept" })
            nav.show("A2")
            const second = nav.show(data.link)

            compare(second === first, data.same)
            compare(fixture.built(data.link), data.same ? 1 : 2)
            if (data.same) {
                compare(second.note, "kept")
                compare(fixture.destroyedCount(data.link), 0)
            } else {
                compare(second.note, undefined)
                tryVerify(() => fixture.destroyedCount(data.link) === 1, 10000,
                          "the stack view destroys the uncached page it replaced")
            }
        }

        function test_currentLinkFollowsTheStack() {
            const fixture = makeFixture()
            const nav = fixture.nav
            const stack = fixture.stack
            nav.show("B")
            nav.show("C")
            compare(nav.currentLink, "C")

            stack.pop(QC2.StackView.Immediate)
            compare(nav.currentLink, "B")
            compare(nav.lastLink, "C")

            stack.clear()
            compare(nav.currentLink, "")
            compare(nav.lastLink, "C")
        }

        function test_clearDestroysCachedPages() {
            const fixture = makeFixture()
            const nav = fixture.nav
            nav.show("D")
            const oldA = fixture.stack.get(0)
            compare(fixture.alive(), 4) // A, A2, B preloaded; D cached on use

            nav.clear()
            compare(fixture.stack.depth, 0)
            compare(nav.currentLink, "")
            compare(nav.lastLink, "D")
            tryVerify(() => fixture.alive() === 0, 10000, "every cached page is destroyed")

            const newA = nav.show("A")
            verify(newA !== null && newA !== oldA)
            compare(fixture.built("A"), 2)
            compare(fixture.built("B"), 1, "a cleared page is built again only when shown")
            compare(nav.show("B"), fixture.stack.currentItem)
            compare(fixture.built("B"), 2)
        }

        // The preloaded pages are built anew; the old ones die, those on the stack once they
        // leave it.
        function test_linkMapRebuildDestroysReplacedPages() {
            const fixture = makeFixture()
            const nav = fixture.nav
            const oldB = nav.show("B")
            const items = []
            for (let i = 0; i < nav.components.length; ++i)
                items.push(nav.components[i])

            nav.components = items

            tryVerify(() => fixture.built("A2") === 2, 10000, "the preloaded pages are built once again")
            compare(fixture.built("A"), 2)
            compare(fixture.built("B"), 2)
            compare(nav.currentLink, "B")
            verify(fixture.stack.currentItem === oldB, "the stack keeps showing its pages")
            tryVerify(() => fixture.destroyedCount("A2") === 1, 10000, "A2's old page is destroyed")
            compare(fixture.destroyedCount("A"), 0)
            compare(fixture.destroyedCount("B"), 0)

            const newA2 = nav.show("A2")
            compare(stackLinks(fixture.stack), ["A2"])
            tryVerify(() => fixture.destroyedCount("A") === 1 && fixture.destroyedCount("B") === 1, 10000,
                      "the old pages die once they leave the stack")
            const newB = nav.show("B")
            verify(newB !== oldB)
            verify(newA2 !== null)
            tryVerify(() => fixture.alive() === 3, 10000, "only the new A, A2 and B pages live")
        }

        function test_initialChangeShowsItOverAnEmptiedStack() {
            const fixture = makeFixture()
            const nav = fixture.nav
            const pageA = fixture.stack.currentItem
            nav.show("C")

            nav.initial = "B"
            compare(stackLinks(fixture.stack), ["B"])
            compare(nav.currentLink, "B")

            nav.initial = "nowhere"
            compare(fixture.stack.depth, 0)
            verify(nav.show("A") === pageA, "the cache outlives a change of the initial link")
        }

        function test_initialShownAtStart_data() {
            return [
                { tag: "a link", initial: "B", stack: ["B"] },
                { tag: "no link", initial: "nowhere", stack: [] },
                { tag: "empty", initial: "", stack: [] }
            ]
        }

        function test_initialShownAtStart(data) {
            const fixture = makeFixture({ initial: data.initial })
            compare(stackLinks(fixture.stack), data.stack)
        }

        // With the style's transitions the pages fade in and out as they come and go.
        function test_transitionsEndWithTheShownPageOpaque() {
            const fixture = makeFixture()
            const nav = fixture.nav
            const stack = fixture.stack
            nav.disableTransitions = false
            const steps = ["B", "C", "A2", "B", "A2"]
            for (const link of steps) {
                const page = nav.show(link)
                tryVerify(() => !stack.busy, 10000)
                verify(page === stack.currentItem)
                verify(page.visible)
                compare(page.opacity, 1)
            }
            compare(stackLinks(stack), ["A2"])
        }
    }
}
