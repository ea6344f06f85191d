import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import Clock 1.0

// The statistics tab of the station page: the energy statistics stored for a day, a month or a
// year, as a bar graph and a table of average power or of the accumulated meter counter, with
// the counter at the interval's start and end and the energy consumed between. It requests and
// exports the station's statistics and follows a running request with a progress dialog. It
// only reads: the series come from the station object.
FocusScope {
    id: root

    // The station shown.
    property var object: null
    // The series shown: the power series in power mode, else the accumulated one.
    property var statistics: []
    property var powerStatistics: []
    property var accumStatistics: []
    // The control values, two decimals, or undefined for want of data.
    property var startEnergy: undefined
    property var endEnergy: undefined
    property var energyTotal: undefined
    // True once a station was given: the graph, fields, table and dialogs then exist.
    property bool ready: false
    readonly property bool compact: width < 720
    // Power mode (average power per step), else the accumulated counter.
    property bool powerMode: true
    // The page's "Получить статистику" action for the floating button; the tab's own otherwise.
    property var refreshAction: null
    // The deferred part, once made: the Column of detailsComponent, whose parts (graph, table,
    // dialogs) are its own properties, so it is held untyped.
    readonly property var details: detailsLoader.status === Loader.Ready ? detailsLoader.item : null
    readonly property alias selector: selector
    readonly property alias flickable: flickable

    // Averaging entries (minutes) of each interval type, and the one chosen on entering it.
    readonly property var averagings: ({
        "day": { entries: [{ text: qsTr("1 час"), minutes: 60 }, { text: qsTr("2 часа"), minutes: 120 },
                           { text: qsTr("4 часа"), minutes: 240 }], selected: 0 },
        "month": { entries: [{ text: qsTr("1 час"), minutes: 60 }, { text: qsTr("4 часа"), minutes: 240 },
                             { text: qsTr("24 часа"), minutes: 1440 }], selected: 2 },
        "year": { entries: [{ text: qsTr("Сутки"), minutes: 1440 }, { text: qsTr("Неделя"), minutes: 10080 },
                            { text: qsTr("Месяц"), minutes: 43200 }], selected: 2 }
    })
    // The entries offered and the one chosen, changed in one step so that entering a type
    // reads the series once.
    property var averagingChoice: ({ entries: averagings["day"].entries, index: averagings["day"].selected })
    readonly property var averagingEntries: averagingChoice.entries
    readonly property int averagingIndex: averagingChoice.index
    readonly property var averaging: averagingChoice.entries[Math.max(0, Math.min(averagingChoice.index,
                                                                                 averagingChoice.entries.length - 1))]
    readonly property int averagingMinutes: averaging.minutes
    // Reads of the series so far, so that a new period is read once.
    property int readCount: 0
    property bool destroying: false
    // Years are read month by month beyond this averaging (20 days), which only "Месяц" is.
    readonly property int monthlyAveragingMinutes: 28800

    // The current time: the program's clock, which tests fix (or they override this function).
    function now() {
        return Clock.now()
    }

    function showRefreshDialog() {
        if (details)
            details.requestDialog.open()
    }

    function openExportDialog() {
        if (details)
            details.exportDialog.open()
    }

    function readSeries() {
        getStatisticsFromDb(state, selector.from, selector.to, averagingMinutes)
    }

    function chooseAveraging(index) {
        averagingChoice = { entries: averagingEntries, index: index }
    }

    // Reads the series of the interval at `interp` minutes a step and the control values.
    function getStatisticsFromDb(type, from, to, interp) {
        if (!object)
            return
        ++readCount
        if (type === "year" && interp > monthlyAveragingMinutes) {
            compileYearStatistics(from)
        } else {
            powerStatistics = object.getPowerStatistics(from, to, interp)
            accumStatistics = object.getAccumStatistics(from, to, interp, 0.001)
        }
        setControlValues(accumStatistics)
        statistics = powerMode ? powerStatistics : accumStatistics
    }

    // The counter at the first and the last sample with data, and the energy between.
    function setControlValues(series) {
        let first = null
        let last = null
        if (series && series.length >= 2) {
            for (let i = 0; i < series.length; ++i) {
                if (!series[i].noData) {
                    if (first === null)
                        first = series[i]
                    last = series[i]
                }
            }
        }
        if (first === null) {
            startEnergy = undefined
            endEnergy = undefined
            energyTotal = undefined
            return
        }
        const start = Number(first.P)
        const end = Number(last.P)
        startEnergy = start.toFixed(2)
        endEnergy = end.toFixed(2)
        energyTotal = (end - start).toFixed(2)
    }

    // One sample a month of the year of `date`: the first reading from noon of the 1st to noon
    // of the next 1st, and the average power over that span.
    function compileYearStatistics(date) {
        const year = date.getFullYear()
        const accumulated = []
        const power = []
        for (let month = 0; month < 12; ++month) {
            const windowStart = new Date(year, month, 2, 0, 0)
            const windowEnd = new Date(year, month + 1, 1, 12, 0)
            const missing = { time: new Date(year, month, 1), noData: true, P: 0, p1: 0, p2: 0, p3: 0 }
            const readings = object.getAccumStatistics(windowStart, windowEnd, 0, 0.001)
            accumulated.push(readings.length > 0 ? readings[0] : missing)
            // On the clock, as the readings are stored: a change of daylight saving time in
            // the month does not shorten the step.
            const minutes = (Date.UTC(year, month + 1, 1, 12) - Date.UTC(year, month, 2)) / 60000
            const averages = object.getPowerStatistics(windowStart, windowEnd, minutes)
            power.push(averages.length > 0 ? averages[0] : Object.assign({ phases: 3 }, missing))
        }
        accumStatistics = accumulated
        powerStatistics = power
    }

    // The request's progress from a reply whose last reading is at `to`: the share of the
    // requested period up to it, in percent (NaN for a reply without times).
    function progressPercent(to, start, end) {
        const value = Math.ceil(100 * (to.getTime() - start.getTime()) / (end.getTime() - start.getTime()))
        return Math.max(0, Math.min(100, value))
    }

    // A value of the vertical axis: whole values as integers, others to six significant digits.
    function axisValueText(value) {
        return Number.isInteger(value) ? String(value) : String(Number(value.toPrecision(6)))
    }

    // The slider range of the axis dialog: the axis maximum comes down by up to 10^T.
    function axisSteps(dataMax) {
        return Math.max(1, Math.ceil(Math.log10(dataMax)) - 1)
    }

    state: "day"
    states: [
        State { name: "day" },
        State { name: "month" },
        State { name: "year" }
    ]

    onStateChanged: {
        const entry = averagings[state]
        if (!entry)
            return
        averagingChoice = { entries: entry.entries, index: entry.selected }
    }
    // The station goes when the page is torn down: nothing is read any more from then on.
    onObjectChanged: {
        if (!destroying)
            readyTimer.restart()
    }
    Component.onDestruction: {
        destroying = true
        readyTimer.stop()
    }
    onAveragingMinutesChanged: readSeries()
    onPowerModeChanged: readSeries()
    clip: true

    Timer {
        id: readyTimer
        interval: 0
        onTriggered: {
            root.ready = true
            if (root.details)
                root.readSeries()
        }
    }

    Connections {
        target: root.object
        ignoreUnknownSignals: true

        function onStatisticsChanged() {
            root.readSeries()
        }
    }

    Flickable {
        id: flickable
        objectName: "statisticsFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        QC2.ScrollBar.vertical: QC2.ScrollBar {
            width: 8
        }

        Column {
            id: column
            width: flickable.width

            // The station's messages and state, without its alerts; 16 px above and below
            // while it shows anything.
            Item {
                id: alertSlot
                objectName: "alertSlot"
                width: parent.width
                height: alertView.implicitHeight > 0 ? alertView.implicitHeight + 32 : 0

                StationAlertView {
                    id: alertView
                    objectName: "alertView"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    object: root.object
                    showAlerts: false
                }
            }

            FLC.Subheader {
                width: parent.width
                text: qsTr("Параметры отображения")
                color: Material.accentColor
            }

            TimeSelector {
                id: selector
                objectName: "timeSelector"
                x: 16
                width: parent.width - 32
                compact: root.compact
                locale: Qt.locale("ru_RU")

                function now() {
                    return root.now()
                }

                // A new type reads through its averaging already.
                onDateChanged: {
                    const reads = root.readCount
                    root.state = type
                    if (root.readCount === reads)
                        root.readSeries()
                }
            }

            Loader {
                id: detailsLoader
                objectName: "detailsLoader"
                x: 16
                width: parent.width - 32
                active: root.ready
                asynchronous: true
                sourceComponent: detailsComponent

                onLoaded: root.readSeries()
            }

            Item {
                width: 1
                height: 88
            }
        }
    }

    EM.HardMouseScroll {
        flickable: flickable
    }

    FLC.Action {
        id: ownRefreshAction
        text: qsTr("Получить статистику")
        icon.name: "file/file_download"
        enabled: !!root.object && root.object.enabled !== false
        onTriggered: root.showRefreshDialog()
    }

    EM.ExtendedFAB {
        id: fab
        objectName: "statisticsFab"
        readonly property bool atTop: flickable.contentY < flickable.contentHeight / 10
        visible: !leftSidebar.mobileAspect && pirunSettings.showExtendedButtons
        highlighted: true
        action: root.refreshAction ? root.refreshAction : ownRefreshAction
        x: root.width - width - 16
        // Out of sight, shadow included, once the column is scrolled down.
        y: atTop ? root.height - height - 16 : root.height + 12

        Behavior on y {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
    }

    Component {
        id: detailsComponent

        Column {
            id: details

            readonly property alias graph: graph
            readonly property alias table: table
            readonly property alias requestDialog: requestDialog
            readonly property alias exportDialog: exportDialog
            readonly property alias progressDialog: progressDialog
            readonly property alias axisDialog: axisDialog
            readonly property string units: root.powerMode ? qsTr("Вт") : qsTr("кВт-ч")

            Flow {
                width: parent.width
                spacing: 16
                readonly property real halfWidth: root.compact ? width : (width - spacing) / 2

                EM.MenuField {
                    id: graphField
                    objectName: "graphField"
                    width: parent.halfWidth
                    label: qsTr("Отображаемый график")
                    containerStyle: EM.ContainerStyle.Outlined
                    model: [qsTr("Сумма по фазам"), qsTr("По фазе A"), qsTr("По фазе B"), qsTr("По фазе C")]
                    selectedIndex: 0
                }

                FLC.ListItem {
                    objectName: "axisMaximumItem"
                    width: parent.halfWidth
                    text: qsTr("Максимальное значение по вертикальной оси")
                    valueText: "%1 %2".arg(root.axisValueText(graph.max)).arg(details.units)
                    onClicked: axisDialog.open()
                }
            }

            FLC.Subheader {
                width: parent.width
                text: qsTr("График")
            }

            StatisticsBargraph {
                id: graph
                objectName: "graph"
                width: parent.width
                height: Math.min(480, root.height)
                radius: 16
                statistics: root.statistics
                phase: graphField.selectedIndex
                unitsLabel: details.units
            }

            Item {
                width: 1
                height: 16
            }

            EM.MenuField {
                id: averagingField
                objectName: "averagingField"
                width: parent.width
                label: qsTr("Усреднение")
                containerStyle: EM.ContainerStyle.Outlined
                model: root.averagingEntries.map(entry => entry.text)
                onItemSelected: index => root.chooseAveraging(index)
            }
            // Entering an interval type chooses its entry, also after the operator's picks.
            Binding {
                target: averagingField
                property: "selectedIndex"
                value: root.averagingIndex
            }

            ModeItem {
                objectName: "powerModeItem"
                text: qsTr("Средняя мощность за %1").arg(root.averaging.text)
                subText: qsTr("Отображение значения средней мощности за интервал в Ваттах")
                on: root.powerMode
                onChosen: root.powerMode = true
            }

            ModeItem {
                objectName: "accumModeItem"
                text: qsTr("Накопленное значение энергопотребления")
                subText: qsTr("Отображение суммы энергопотребления в кВатт-часах, накопленной счетчиком")
                on: !root.powerMode
                onChosen: root.powerMode = false
            }

            FLC.ThinDivider {
                width: parent.width
            }

            FLC.Subheader {
                width: parent.width
                text: qsTr("Контрольные значения")
            }

            ControlValueItem {
                objectName: "startEnergyItem"
                text: qsTr("На начало интервала")
                value: root.startEnergy
                showDivider: true
            }
            ControlValueItem {
                objectName: "endEnergyItem"
                text: qsTr("На конец интервала")
                value: root.endEnergy
                showDivider: true
            }
            ControlValueItem {
                objectName: "energyTotalItem"
                text: qsTr("Потреблено за интервал")
                value: root.energyTotal
            }

            FLC.ThinDivider {
                width: parent.width
            }

            FLC.Subheader {
                width: parent.width
                text: qsTr("Таблица")
            }

            StatisticsTableView {
                id: table
                objectName: "table"
                width: parent.width
                units: details.units
                precision: root.powerMode ? 0 : 3
                model: root.statistics
                hasOnePhase: graph.hasSumOnGraph
                hasThreePhases: graph.hasInidvidualGraphs
            }

            StatisticsRequestDialog {
                id: requestDialog
                objectName: "requestDialog"
                objects: root.object ? [root.object] : []

                onRequestStarted: intervalSec => {
                    progressDialog.requestInterval = intervalSec
                    progressDialog.open()
                }
                onNothingToRequest: snackbar.open(qsTr("Все данные за выбранный интервал уже собраны"))
                onTransportUnavailable: snackbar.open(qsTr("Нет возможности передачи сообщений"))
            }
            // The selector's period replaces dates edited in the dialog at its next change.
            Binding {
                target: requestDialog
                property: "from"
                value: selector.from
            }
            Binding {
                target: requestDialog
                property: "to"
                value: selector.to
            }

            StatisticsExportDialog {
                id: exportDialog
                objectName: "exportDialog"
                from: selector.from
                to: selector.to
                phones: root.object ? [root.object.phone] : []
            }

            EM.Dialog {
                id: progressDialog
                objectName: "progressDialog"

                // The seconds of one step of the running request.
                property int requestInterval: 3600

                title: qsTr("Получение данных")
                implicitWidth: 420
                positiveButtonText: qsTr("Отмена")
                negativeButton.visible: false

                Row {
                    id: progress
                    spacing: 16

                    Component.onCompleted: progressBar.value = 0

                    QC2.ProgressBar {
                        id: progressBar
                        objectName: "progressBar"
                        anchors.verticalCenter: parent.verticalCenter
                        width: progress.width - progressLabel.width - progress.spacing
                        from: 0
                        to: 100
                    }
                    QC2.Label {
                        id: progressLabel
                        objectName: "progressLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Math.round(progressBar.value) + "%"
                    }

                    // Follows the replies: the share of the requested period they reach;
                    // closed once the last step's reply is in or the request failed.
                    Connections {
                        target: root.object
                        ignoreUnknownSignals: true

                        function onStatisticsChanged(from, to) {
                            const start = requestDialog.getRefreshStart(requestDialog.from, false,
                                                                        progressDialog.requestInterval)
                            const end = requestDialog.getRefreshEnd(requestDialog.to)
                            const percent = root.progressPercent(to, start, end)
                            if (!isNaN(percent))
                                progressBar.value = percent
                            if (to.getTime() > end.getTime() - progressDialog.requestInterval * 1000)
                                progressDialog.close()
                        }

                        function onStatisticsError() {
                            progressDialog.close()
                        }
                    }
                }
            }

            EM.Dialog {
                id: axisDialog
                objectName: "axisDialog"

                readonly property int steps: root.axisSteps(graph.implicitMax)

                title: qsTr("Максимальное значение вертикальной оси")
                implicitWidth: 720
                footer: null

                Row {
                    id: axisRow
                    spacing: 16

                    function aboutToShow() {
                        graph.max = graph.implicitMax
                    }

                    QC2.Slider {
                        id: axisSlider
                        objectName: "axisSlider"
                        anchors.verticalCenter: parent.verticalCenter
                        width: axisRow.width - axisLabel.width - axisRow.spacing
                        from: 0
                        to: axisDialog.steps
                        value: axisDialog.steps
                        onMoved: graph.max = graph.implicitMax / Math.pow(10, axisDialog.steps - value)
                    }
                    QC2.Label {
                        id: axisLabel
                        objectName: "axisLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "%1 %2".arg(graph.max.toFixed(2)).arg(details.units)
                    }
                }
            }
        }
    }

    // A list row with a radio button at its left; a click anywhere on it turns the button on.
    component ModeItem: FLC.ListItem {
        id: modeItem
        property bool on: false
        signal chosen()

        width: parent ? parent.width : 0
        // The mode alone turns the buttons on and off, so the two stay exclusive.
        leftItem: QC2.RadioButton {
            objectName: "modeRadio"
            checkable: false
            checked: modeItem.on
            onClicked: modeItem.chosen()
        }
        onClicked: chosen()
    }

    // A control value: the number and "кВт-ч", or "Недостаточно данных".
    component ControlValueItem: FLC.ListItem {
        property var value: undefined
        width: parent ? parent.width : 0
        valueText: value === undefined ? qsTr("Недостаточно данных") : "%1 %2".arg(value).arg(qsTr("кВт-ч"))
    }
}
