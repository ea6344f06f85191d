import QtQuick
import QtQuick.Controls as QC2

// Shows one page out of `components`, chosen by `currentIndex` from code (there is no swipe
// gesture). A change of index slides the old page out and the new one in: to the left for a
// higher index, to the right for a lower one. Only the shown page exists, plus the outgoing one
// during a slide. Every page sees `customProperties` as `swipelike`, an object shared by all.
//
// A new index that arrives during a slide first brings that slide to its end and then slides
// on from there, so once the motion stops only the page of the last index exists.
QC2.Control {
    id: view

    default property list<Component> components
    property int currentIndex: 0
    readonly property var currentItem: content.mainLoader.item
    property var customProperties: ({})
    // Duration in ms of a slide; the outgoing and incoming pages move together.
    property int animationDuration: 200
    // Accepted for callers that set them; the view neither swipes nor slides vertically.
    property bool interactive: false
    property int orientation: Qt.Horizontal

    onCurrentIndexChanged: content.goTo(currentIndex)
    onComponentsChanged: {
        if (content.completed)
            content.loadComponentInPlace()
    }

    contentItem: content
    // Made with the view (its named parts would make it so anyway), then shown as its content.
    readonly property Item content: Item {
        id: content

        property bool completed: false
        property Loader mainLoader: firstLoader
        property Loader discardableLoader: secondLoader
        property int previousIndex: 0

        function inRange(index) {
            return index >= 0 && index < view.components.length
        }

        function goTo(index) {
            if (!completed || !inRange(index))
                return
            finishSlide()
            if (index === previousIndex)
                loadComponentInPlace()
            else
                beginSlide(index > previousIndex ? -1 : 1)
        }

        function loadComponentInPlace() {
            if (!inRange(view.currentIndex))
                return
            finishSlide()
            previousIndex = view.currentIndex
            mainLoader.x = 0
            mainLoader.visible = true
            mainLoader.sourceComponent = view.components[view.currentIndex]
            mainLoader.active = true
            discardableLoader.visible = false
            discardableLoader.active = false
        }

        // `direction` -1 moves both pages to the left (the new page comes from the right).
        function beginSlide(direction) {
            previousIndex = view.currentIndex
            discardableLoader.x = -direction * width
            discardableLoader.sourceComponent = view.components[view.currentIndex]
            discardableLoader.visible = true
            discardableLoader.active = true
            outgoing.target = mainLoader
            outgoing.to = direction * width
            incoming.target = discardableLoader
            incoming.from = -direction * width
            slide.start()
        }

        // Hides the page that slid out, makes the one that slid in the main page and destroys
        // the old one. Runs once per slide, whether the motion ended or was cut short.
        function endSlide() {
            if (incoming.target === null)
                return
            incoming.target = null
            outgoing.target = null
            mainLoader.visible = false
            const shown = discardableLoader
            discardableLoader = mainLoader
            mainLoader = shown
            discardableLoader.active = false
        }

        function finishSlide() {
            if (slide.running)
                slide.complete()
            endSlide()
        }

        Loader {
            id: firstLoader
            objectName: "swipelikeFirstLoader"
            property alias swipelike: view.customProperties
            width: content.width
            height: content.height
            clip: true
        }

        Loader {
            id: secondLoader
            objectName: "swipelikeSecondLoader"
            property alias swipelike: view.customProperties
            width: content.width
            height: content.height
            clip: true
            visible: false
            active: false
        }

        ParallelAnimation {
            id: slide
            alwaysRunToEnd: true

            NumberAnimation {
                id: outgoing
                property: "x"
                from: 0
                duration: view.animationDuration
                easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                id: incoming
                property: "x"
                to: 0
                duration: view.animationDuration
                easing.type: Easing.InOutQuad
            }

            onFinished: content.endSlide()
        }

        Component.onCompleted: {
            completed = true
            previousIndex = view.currentIndex
            loadComponentInPlace()
        }
    }
}
