import QtQuick
import EnhancedMaterial 1.0 as EM

// Asks stations for their stored statistics over a span of days, at a chosen precision, in
// full or only for the missing part. Tells its owner whether requests went out
// (`requestStarted`), whether there was nothing left to fetch (`nothingToRequest`) or whether
// nothing could be sent because no station has a transport (`transportUnavailable`).
EM.Dialog {
    id: dialog

    // Station objects, asked in this order.
    property var objects: []
    // The first and the last day of the span.
    property date from: new Date()
    property date to: new Date()
    // The period asked: from noon of the day before `from` to noon of `to` (or a single
    // station's current hour, when earlier), while the dialog is open. The start does not
    // depend on the content's choices, and the choices offered depend on the period.
    readonly property date refreshStart: item ? getRefreshStart(from, true, 0) : from
    readonly property date refreshEnd: item ? getRefreshEnd(to, objects) : to
    // Minutes of the period, a started minute counting whole.
    readonly property int spanMinutes: Math.ceil((refreshEnd.getTime() - refreshStart.getTime()) / 60000)
    // "До" on a day before "От".
    readonly property bool reversed: dayOf(to) < dayOf(from)

    // The precisions offered, in this order; the last asks month by month.
    readonly property var precisions: [
        { text: qsTr("Час"), minutes: 60 },
        { text: qsTr("6 часов"), minutes: 360 },
        { text: qsTr("12 часов"), minutes: 720 },
        { text: qsTr("Сутки"), minutes: 1440 },
        { text: qsTr("Неделя"), minutes: 10080 },
        { text: qsTr("Месяц"), minutes: 46080 }
    ]
    readonly property int monthlyPosition: 5
    // The seconds announced after a month-by-month request: 30 days.
    readonly property int monthlyIntervalSec: 24 * 60 * 30 * 60

    signal requestStarted(int intervalSec)
    signal nothingToRequest()
    signal transportUnavailable()

    function dayOf(date) {
        return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime()
    }

    // Noon of the day before `time`; its milliseconds stay.
    function getRefreshStart(time, incremental, interval) {
        const result = new Date(time.getTime())
        result.setDate(result.getDate() - 1)
        result.setHours(12, 0, 0)
        return result
    }

    // Noon of the day of `time`, or the one station's current local hour when that is earlier.
    function getRefreshEnd(time, stations) {
        const result = new Date(time.getTime())
        result.setHours(12, 0, 0)
        const asked = stations === undefined ? objects : stations
        if (asked && asked.length === 1 && asked[0]) {
            const local = new Date(asked[0].getLocalTime().getTime())
            local.setMinutes(0, 0)
            if (local < result)
                return local
        }
        return result
    }

    // How many precision entries a period of `minutes` offers: those shorter than it, at
    // least the first.
    function offeredCount(minutes) {
        let count = 0
        while (count < precisions.length && precisions[count].minutes < minutes)
            ++count
        return Math.max(1, count)
    }

    function stationList() {
        const list = []
        for (let i = 0; i < (objects ? objects.length : 0); ++i) {
            if (objects[i])
                list.push(objects[i])
        }
        return list
    }

    function ask(station, incremental, start, end, intervalSec) {
        return incremental ? station.refreshStatisticsIncremental(start, end, intervalSec)
                           : station.refreshStatistics(start, end, intervalSec)
    }

    // Nothing went out: for want of a transport when no station has one, else because the
    // data is there.
    function announce(count, intervalSec, stations) {
        if (count > 0)
            requestStarted(intervalSec)
        else if (stations.length > 0 && stations.every(station => station.enabled === false))
            transportUnavailable()
        else
            nothingToRequest()
    }

    // The stored statistics of every station over the period at `intervalMinutes` steps.
    function refresh(intervalMinutes) {
        const stations = stationList()
        const incremental = item ? item.incremental : true
        const start = refreshStart
        const end = refreshEnd
        let count = 0
        for (const station of stations)
            count += ask(station, incremental, start, end, intervalMinutes * 60)
        announce(count, intervalMinutes * 60, stations)
    }

    // The first day of each month of the period's year up to its last month, 10:00 to 14:00
    // hourly: all stations for one month, then the next month.
    function refreshYearMonthly() {
        const stations = stationList()
        const incremental = item ? item.incremental : true
        const year = refreshEnd.getFullYear()
        const lastMonth = refreshEnd.getMonth()
        let count = 0
        for (let month = 0; month <= lastMonth; ++month) {
            for (const station of stations)
                count += ask(station, incremental, new Date(year, month, 1, 10), new Date(year, month, 1, 14), 3600)
        }
        announce(count, monthlyIntervalSec, stations)
    }

    title: qsTr("Запрос статистики")
    implicitWidth: 480
    positiveButton.enabled: !reversed

    Column {
        id: content

        property bool incremental: incrementalBox.checked
        readonly property int position: Math.max(0, Math.min(precisionField.selectedIndex, offered.length - 1))
        readonly property int requestInterval: dialog.precisions[position].minutes
        readonly property var offered: dialog.precisions.slice(0, dialog.offeredCount(dialog.spanMinutes))

        function accept() {
            if (position === dialog.monthlyPosition)
                dialog.refreshYearMonthly()
            else
                dialog.refresh(requestInterval)
        }

        spacing: 16
        topPadding: 16

        EM.DatePicker {
            objectName: "fromField"
            width: content.width
            label: qsTr("От")
            containerStyle: EM.ContainerStyle.Outlined
            selectedDate: dialog.from
            onSelectedDateChanged: {
                if (selectedDate.getTime() !== dialog.from.getTime())
                    dialog.from = selectedDate
            }
        }

        EM.DatePicker {
            objectName: "toField"
            width: content.width
            label: qsTr("До")
            containerStyle: EM.ContainerStyle.Outlined
            selectedDate: dialog.to
            hasError: dialog.reversed
            errorText: qsTr("Дата «До» раньше даты «От»")
            onSelectedDateChanged: {
                if (selectedDate.getTime() !== dialog.to.getTime())
                    dialog.to = selectedDate
            }
        }

        EM.MenuField {
            id: precisionField
            objectName: "precisionField"
            width: content.width
            label: qsTr("Точность данных")
            containerStyle: EM.ContainerStyle.Outlined
            model: content.offered.map(entry => entry.text)
            selectedIndex: 0
        }

        EM.CheckBox {
            id: incrementalBox
            objectName: "incrementalBox"
            width: content.width
            text: qsTr("Инкрементальное обновление")
            subText: qsTr("Обновляет только последний непрерывный отрезок статистики без данных")
            checked: true
        }

        // A shortened list keeps the choice on its last entry, which is then what is shown
        // and what is asked.
        onOfferedChanged: {
            if (precisionField.selectedIndex >= offered.length)
                precisionField.selectedIndex = offered.length - 1
        }
    }
}
