import QtQuick
import QtQuick.Controls
import QtTest
import Fluid.Controls 1.1 as FLC

// List rows: heights by line count, slots that take any item, toggling and clicks.
Item {
    id: root
    width: 400
    height: 400

    TestCase {
        id: testCase
        name: "ListItem"
        when: windowShown

        Component {
            id: listItemComponent
            FLC.ListItem { width: 400 }
        }
        Component {
            id: boxComponent
            Rectangle { width: 24; height: 24; color: "green" }
        }

        function test_height_data() {
            return [
                { tag: "one line", props: { text: "Шкаф" }, height: 48 },
                { tag: "one line with icon", props: { text: "Шкаф", "icon.name": "action/settings" }, height: 48 },
                { tag: "two lines", props: { text: "Шкаф", subText: "+79990001122" }, height: 64 },
                { tag: "wrapped text", props: { text: "Очень длинный текст строки ".repeat(20), maximumLineCount: 3 },
                  minimum: 64 }
            ]
        }

        function test_height(data) {
            const item = createTemporaryObject(listItemComponent, root, data.props)
            waitForItemPolished(item.contentItem)
            if (data.height !== undefined)
                compare(item.height, data.height)
            else
                verify(item.height > data.minimum, "height " + item.height)
        }

        function test_slotsTakeAnyItem() {
            const left = createTemporaryObject(boxComponent, testCase)
            const right = createTemporaryObject(boxComponent, testCase, { width: 40 })
            const item = createTemporaryObject(listItemComponent, root, { text: "Цвет", leftItem: left, rightItem: right })
            compare(left.parent, item.leftSlot)
            compare(right.parent, item.rightSlot)
            verify(item.leftSlot.visible && item.rightSlot.visible)
            compare(item.rightSlot.width, 40)
            waitForItemPolished(item.contentItem)
            // The right item lies at the row's right end, inside its padding.
            const rightEdge = right.mapToItem(item, right.width, 0).x
            fuzzyCompare(rightEdge, item.width - item.rightPadding, 1)
        }

        function test_toggleAndClick() {

            const item = createTemporaryObject(listItemComponent, root, { text: "Автоматический режим" })
            const clicks = createTemporaryObject(signalSpyComponent, testCase, { target: item, signalName: "clicked" })
            compare(item.checked, false)
            item.toggle()
            compare(item.checked, true)
            item.toggle()
            compare(item.checked, false)
            mouseClick(item)
            compare(clicks.count, 1)
            verify(item.hoverEnabled)
        }

        function test_divider() {
            const item = createTemporaryObject(listItemComponent, root,
                                               { text: "x", showDivider: true, dividerLeftInset: 72 })
            const divider = findDivider(item.background)
            verify(divider !== null)
            verify(divider.visible)
            compare(divider.x, 72)
            compare(divider.y + divider.height, item.height)
            item.showDivider = false
            verify(!divider.visible)
        }

        function findDivider(parentItem) {
            for (let i = 0; i < parentItem.children.length; ++i) {
                const child = parentItem.children[i]
                if (child.height === 1 && child.color !== undefined)
                    return child
            }
            return null
        }

        Component {
            id: signalSpyComponent
            SignalSpy {}
        }
    }
}
