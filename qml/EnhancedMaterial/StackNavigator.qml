import QtQuick
import QtQuick.Controls as QC2

// Drives a StackView by named links. Each page is declared once as a StackItem child;
// `show(link, properties)` pops back to the page when it is on the stack already, and else
// places it by its level: over a stack of that depth it replaces the top page, over a
// shallower one it is pushed (one page, whatever the gap), and over a deeper one the stack
// goes back to the topmost page of that level, which it replaces. Cached pages live as hidden
// children of the navigator between showings, so they keep their state; uncached ones belong
// to the stack view, which builds them anew each time.
Item {
    id: navigator

    default property list<Item> components
    property alias compProps: navigator.components
    property QC2.StackView stackView: null
    // Shown at start and whenever it changes (over an emptied stack).
    property string initial
    readonly property string currentLink: stackView && stackView.currentItem ? stackView.currentItem.objectName : ""
    readonly property string lastLink: d.lastLink
    property bool disableTransitions: false

    visible: false

    // Shows the page of link `name`, giving it the properties of `customProps`; returns the
    // stack view's current item, or null for a name that is no link.
    function show(name, customProps) {
        d.rebuild()
        const item = d.linkMap[name]
        if (item === undefined) {
            console.warn("Could not find NAV PAGE '%1'".arg(name))
            return null
        }
        return d.findOrCreate(item, customProps)
    }

    // Empties the stack and destroys the cached pages; the next showing builds them anew.
    function clear() {
        if (stackView)
            stackView.clear()
        for (const link in d.instanceCache)
            d.retire(d.instanceCache[link])
        d.instanceCache = Object.create(null)
    }

    // A list assignment changes the list once per item: the map is rebuilt once, after the
    // last change (or at the next `show`, whichever comes first).
    onComponentsChanged: {
        if (!d.completed)
            return
        d.rebuildPending = true
        // Qt 6.4's type information declares Qt.callLater a property, not the method it is.
        Qt.callLater(d.rebuild) // qmllint disable type
    }

    onInitialChanged: {
        if (!d.completed)
            return
        if (stackView)
            stackView.clear()
        d.showInitial()
    }

    Component.onCompleted: {
        d.completed = true
        d.updateLinkMap()
        d.showInitial()
    }

    // Children go to `components`, so the navigator's own helpers are listed here.
    data: [
        QtObject {
            id: d

            property bool completed: false
            property bool rebuildPending: false
            // Link to its StackItem, and link to the page instance kept for it. No prototype, so
            // a link named like an Object member ("constructor") is not found by mistake.
            property var linkMap: Object.create(null)
            property var instanceCache: Object.create(null)
            property string lastLink
            // Forgotten cached pages still on the stack: destroyed once they have left it.
            property var retired: []

            function operation(transition) {
                return navigator.disableTransitions ? QC2.StackView.Immediate : transition
            }

            function findOrCreate(item, customProps) {
                const view = navigator.stackView
                if (!view) {
                    console.warn("StackNavigator has no stack view to show '%1'".arg(item.link))
                    return null
                }
                const found = view.find(page => page.objectName === item.link, QC2.StackView.DontLoad)
                if (found) {
                    if (found !== view.currentItem)
                        view.pop(found, operation(QC2.StackView.PopTransition))
                    for (const key in customProps)
                        found[key] = customProps[key]
                } else {
                    const page = item.cache ? cachedInstance(item) : item.component
                    if (!page)
                        return null
                    const properties = Object.assign({}, customProps)
                    properties.objectName = item.link
                    place(page, item.level, properties)
                }
                lastLink = item.link
                return view.currentItem
            }

            function place(page, level, properties) {
                const view = navigator.stackView
                const depth = view.depth
                if (depth === level) {
                    view.replace(page, properties, operation(QC2.StackView.ReplaceTransition))
                } else if (depth < level) {
                    view.push(page, properties, operation(QC2.StackView.PushTransition))
                } else {
                    // Back to the topmost page of that level, which is replaced with the pages
                    // above it; without one the whole stack is (a null target).
                    const target = view.find(other => {
                        const declared = linkMap[other.objectName]
                        return declared !== undefined && declared.level === level
                    }, QC2.StackView.DontLoad)
                    view.replace(target, page, properties, operation(QC2.StackView.ReplaceTransition))
                }
            }

            function cachedInstance(item) {
                let page = instanceCache[item.link]
                if (!page) {
                    page = createInstance(item)
                    instanceCache[item.link] = page
                }
                return page
            }

            function createInstance(item) {
                const page = item.component ? item.component.createObject(navigator, { opacity: 0, visible: false })
                                            : null
                if (!page)
                    console.warn("StackNavigator could not create the page of '%1'".arg(item.link))
                return page
            }

            // Maps each link to its StackItem (a later one of the same link wins) and builds the
            // preloaded pages anew. Kept instances of links that are gone, or whose StackItem
            // changed, are destroyed with the ones the new preloaded pages replace.
            function updateLinkMap() {
                const previous = linkMap
                const map = Object.create(null)
                for (let i = 0; i < navigator.components.length; ++i) {
                    const item = navigator.components[i]
                    if (item && item.link !== undefined)
                        map[item.link] = item
                }
                for (const link in instanceCache) {
                    const item = map[link]
                    if (item === undefined || item !== previous[link] || !item.cache || item.preload) {
                        retire(instanceCache[link])
                        delete instanceCache[link]
                    }
                }
                for (const link in map) {
                    const item = map[link]
                    if (item.preload && item.cache)
                        instanceCache[link] = createInstance(item)
                }
                linkMap = map
            }

            function rebuild() {
                if (!rebuildPending)
                    return
                rebuildPending = false
                updateLinkMap()
                if (navigator.stackView && !navigator.stackView.currentItem)
                    showInitial()
            }

            function showInitial() {
                if (navigator.initial !== "" && linkMap[navigator.initial] !== undefined)
                    navigator.show(navigator.initial)
            }

            function isOnStack(page) {
                const view = navigator.stackView
                return view !== null && view.find(other => other === page, QC2.StackView.DontLoad) !== null
            }

            function retire(page) {
                if (!page)
                    return
                if (isOnStack(page) || (navigator.stackView && navigator.stackView.busy))
                    retired.push(page)
                else
                    page.destroy()
            }

            function sweepRetired() {
                if (retired.length === 0 || (navigator.stackView && navigator.stackView.busy))
                    return
                retired = retired.filter(page => {
                    if (!page)
                        return false
                    if (isOnStack(page))
                        return true
                    page.destroy()
                    return false
                })
            }
        },
        Connections {
            target: navigator.stackView
            function onDepthChanged() { d.sweepRetired() }
            function onBusyChanged() { d.sweepRetired() }
        }
    ]
}
