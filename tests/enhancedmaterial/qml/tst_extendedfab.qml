import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import EnhancedMaterial 1.0 as EM

// The floating action button extended and compressed, its content and its colours.
Item {
    id: root
    width: 600
    height: 400

    Component {
        id: fabComponent
        EM.ExtendedFAB {
            x: 100
            y: 100
            text: "Сохранить"
            icon.name: "content/save"
        }
    }

    TestCase {
        id: testCase
        name: "ExtendedFAB"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function part(fab, name) {
            return findChild(fab, name)
        }

        function extendedWidth(fab) {
            return fab.contentItem.implicitWidth + fab.leftPadding + fab.rightPadding
        }

        function test_sizes_data() {
            return [
                { tag: "extended", extended: true, mini: false },
                { tag: "extended mini", extended: true, mini: true },
                { tag: "compressed", extended: false, mini: false, side: 56 },
                { tag: "compressed mini", extended: false, mini: true, side: 40 }
            ]
        }

        function test_sizes(data) {
            const fab = createTemporaryObject(fabComponent, root, { mini: data.mini })
            const icon = part(fab, "fabIcon")
            const label = part(fab, "fabLabel")
            compare(fab.height, 48)
            compare(fab.width, extendedWidth(fab))
            compare(fab.background.radius, 16)

            fab.extended = data.extended
            if (data.extended) {
                compare(fab.state, "")
                compare(fab.leftPadding, 12)
                compare(fab.rightPadding, 20)
                compare(label.opacity, 1)
                compare(icon.x, 0)
                return
            }
            compare(fab.state, "compressed")
            tryCompare(fab, "width", data.side, 10000)
            tryCompare(fab, "height", data.side, 10000)
            tryCompare(label, "opacity", 0, 10000)
            compare(fab.leftPadding, 0)
            compare(fab.rightPadding, 0)
            // A rounded square, not a circle.
            compare(fab.background.radius, 16)
            compare(fab.background.width, data.side)
            tryCompare(icon, "x", (fab.contentItem.width - icon.width) / 2, 10000)
            verify(icon.visible)

            // Back to extended: the content's width plus the paddings, 48 high.
            fab.extended = true
            tryCompare(fab, "height", 48, 10000)
            tryCompare(fab, "width", 12 + fab.contentItem.implicitWidth + 20, 10000)
            tryCompare(label, "opacity", 1, 10000)
            compare(icon.x, 0)
        }

        function test_content_data() {
            return [
                { tag: "icon and text", props: {}, iconVisible: true, labelX: "afterIcon" },
                { tag: "text only", props: { display: AbstractButton.TextOnly }, iconVisible: false, labelX: 0 },
                { tag: "no icon, default display", props: { "icon.name": "" }, iconVisible: true, labelX: "afterIcon" },
                { tag: "icon only", props: { display: AbstractButton.IconOnly }, iconVisible: true, labelVisible: false }
            ]
        }

        function test_content(data) {
            const fab = createTemporaryObject(fabComponent, root, data.props)
            const icon = part(fab, "fabIcon")
            const label = part(fab, "fabLabel")
            compare(icon.visible, data.iconVisible)
            compare(label.visible, data.labelVisible !== false)
            if (data.labelVisible === false)
                return
            const expectedX = data.labelX === "afterIcon" ? icon.width + fab.spacing : data.labelX
            compare(label.x, expectedX)
            const iconPart = data.iconVisible ? icon.width + fab.spacing : 0
            compare(fab.contentItem.implicitWidth, iconPart + label.implicitWidth)
            compare(fab.width, fab.contentItem.implicitWidth + 12 + 20)
            // The text starts 12 px from the button's left edge when the icon is hidden.
            compare(label.mapToItem(fab, 0, 0).x, 12 + expectedX)
        }

        function test_shadowAndColours_data() {
            return [
                { tag: "raised", props: {}, shadow: true },
                { tag: "flat", props: { flat: true }, shadow: false },
                { tag: "disabled", props: { enabled: false }, shadow: false, hint: true },
                { tag: "highlighted", props: { highlighted: true }, shadow: true },
                { tag: "flat highlighted", props: { highlighted: true, flat: true }, shadow: false }
            ]
        }

        function test_shadowAndColours(data) {
            const fab = createTemporaryObject(fabComponent, root, data.props)
            compare(fab.Material.elevation, 6)
            compare(fab.background.layer.enabled, data.shadow)
            const icon = part(fab, "fabIcon")
            const label = part(fab, "fabLabel")
            if (data.hint) {
                compare(icon.color, fab.Material.hintTextColor)
                compare(label.color, fab.Material.hintTextColor)
                compare(fab.background.color, fab.Material.buttonDisabledColor)
            } else if (fab.highlighted) {
                compare(label.color, fab.flat ? fab.Material.accentColor : fab.Material.primaryHighlightedTextColor)
                compare(fab.background.color, fab.background.Material.highlightedButtonColor)
                compare(fab.background.color.a > 0, !fab.flat)
            } else {
                compare(icon.color, fab.Material.foreground)
                compare(label.color, fab.Material.foreground)
                compare(fab.background.color, fab.Material.buttonColor)
                compare(fab.background.color.a > 0, !fab.flat)
            }
        }

        function test_darkThemeAccent() {
            const fab = createTemporaryObject(fabComponent, root, { highlighted: true })
            fab.Material.accent = Material.Green
            fab.Material.theme = Material.Light
            compare(fab.background.Material.accent, fab.Material.accent)
            fab.Material.theme = Material.Dark
            compare(fab.background.Material.accent, fab.Material.switchCheckedHandleColor)
            compare(fab.background.color, fab.background.Material.highlightedButtonColor)
        }

        function test_clickReachesTheButton() {
            const fab = createTemporaryObject(fabComponent, root, { extended: false })
            let clicks = 0
            fab.clicked.connect(() => ++clicks)
            tryCompare(fab, "width", 56, 10000)
            mouseClick(fab)
            compare(clicks, 1)
        }
    }
}
