import QtQuick
import QtQuick.Controls.Material
import QtTest
import PageTest
import StationsListModel 1.0
import "qrc:/" as Main

// The modem status strip over the fake stations list's modem summary.
PageTestCase {
    name: "ModemStatusIndicator"

    Component {
        id: strip

        Main.ModemStatusIndicator {
            width: 400
        }
    }

    function entries(count, state) {
        const list = []
        for (let i = 0; i < count; ++i)
            list.push({ "text": "'Шкаф " + (i + 1) + "': Сообщение отправлено", "state": state })
        return list
    }

    // The rows shown, as their texts (the first entry's row is the header's line).
    function shownRows(indicator) {
        const texts = []
        for (let i = 0; i < indicator.count; ++i) {
            const row = indicator.itemAtIndex(i)
            if (row && row.visible && row.height > 0)
                texts.push(find(row, "modemStatusRowText").text)
        }
        return texts
    }

    function test_looks_data() {
        return [
            { tag: "in queue", state: StationsListModel.ModemInQueue, icon: "", color: null },
            { tag: "sending", state: StationsListModel.ModemSending, icon: "navigation/arrow_forward",
              color: [Material.Blue, Material.Shade500] },
            { tag: "internal error", state: StationsListModel.ModemInternalError, icon: "action/restore",
              color: [Material.Orange, Material.Shade500] },
            { tag: "sent", state: StationsListModel.ModemSent, icon: "navigation/arrow_forward",
              color: [Material.Green, Material.Shade500] },
            { tag: "part received", state: StationsListModel.ModemReceivedPart, icon: "content/add_circle_outline",
              color: [Material.Green, Material.Shade200] },
            { tag: "part lost", state: StationsListModel.ModemPartTimeout, icon: "content/remove_circle_outline",
              color: [Material.Red, Material.Shade200] },
            { tag: "reply", state: StationsListModel.ModemReceivedReply, icon: "action/done",
              color: [Material.Green, Material.Shade500] },
            { tag: "timed out", state: StationsListModel.ModemTimeout, icon: "navigation/close",
              color: [Material.Red, Material.Shade500] }
        ]
    }

    function test_looks(data) {
        const indicator = createPage(strip)
        compare(indicator.iconForState(data.state), data.icon)
        const expected = data.color === null ? indicator.Material.accent : Material.color(data.color[0], data.color[1])
        compare(indicator.colorForState(data.state), expected)
    }

    // An empty queue: an empty line without icon, nothing to fold out.
    function test_emptyQueue() {
        const indicator = createPage(strip)
        compare(indicator.implicitHeight, 32)
        compare(find(indicator, "modemStatusBriefText").text, "")
        verify(!find(indicator, "modemStatusBriefIcon").visible)
        verify(!find(indicator, "modemStatusHeader").enabled)
        verify(!find(indicator, "modemStatusArrow").visible)
    }

    function test_queue_data() {
        return [
            { tag: "one message", count: 1, omitted: 0, canExpand: false, rows: 0, footer: "" },
            { tag: "three messages", count: 3, omitted: 0, canExpand: true, rows: 2, footer: "" },
            { tag: "fifteen messages", count: 10, omitted: 5, canExpand: true, rows: 9,
              footer: "... И еще 5 в очереди" }
        ]
    }

    // The header line and, folded out, the other listed entries and the count beyond them.
    function test_queue(data) {
        const queue = entries(data.count, StationsListModel.ModemSent)
        queue[0].state = StationsListModel.ModemSending
        queue[0].text = "'Шкаф 1': Отправка сообщения"
        fakes.setModemQueue(queue, data.omitted)
        const indicator = createPage(strip)

        compare(find(indicator, "modemStatusBriefText").text, "'Шкаф 1': Отправка сообщения")
        const icon = find(indicator, "modemStatusBriefIcon")
        verify(icon.visible)
        compare(icon.name, "navigation/arrow_forward")
        const header = find(indicator, "modemStatusHeader")
        compare(header.enabled, data.canExpand)
        const arrow = find(indicator, "modemStatusArrow")
        compare(arrow.visible, data.canExpand)
        compare(indicator.implicitHeight, 32)
        compare(shownRows(indicator), [])

        mouseClick(header)
        compare(indicator.expanded, data.canExpand)
        if (!data.canExpand)
            return
        compare(arrow.name, "navigation/expand_less")
        // The list lays its rows out as it grows.
        tryVerify(() => shownRows(indicator).length === data.rows, 10000)
        const rows = shownRows(indicator)
        for (let i = 0; i < rows.length; ++i)
            compare(rows[i], queue[i + 1].text)
        const footer = find(indicator, "modemStatusFooter")
        compare(footer.visible, data.footer !== "")
        if (data.footer !== "")
            compare(footer.text, data.footer)
        const footerHeight = data.footer !== "" ? footer.parent.height : 0
        tryCompare(indicator, "implicitHeight", 32 + 32 * data.rows + footerHeight)

        mouseClick(header)
        verify(!indicator.expanded)
        compare(arrow.name, "navigation/expand_more")
        compare(indicator.implicitHeight, 32)
    }

    // A queue that shrinks leaves the strip folded out but no longer clickable.
    function test_queueShrinks() {
        fakes.setModemQueue(entries(3, StationsListModel.ModemSent), 0)
        const indicator = createPage(strip)
        mouseClick(find(indicator, "modemStatusHeader"))
        verify(indicator.expanded)
        fakes.setModemQueue(entries(1, StationsListModel.ModemSent), 0)
        verify(indicator.expanded)
        verify(!find(indicator, "modemStatusHeader").enabled)
        verify(!find(indicator, "modemStatusArrow").visible)
        compare(shownRows(indicator), [])
    }
}
