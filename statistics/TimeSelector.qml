import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM
import Clock 1.0

// The period of the statistics: a day, a calendar month or a calendar year, from its first
// (`from`, 00:00:00.000) to its last moment (`to`, 23:59:59.999). Stepped with the arrows,
// picked in the calendar, month or year dialog; every new period is announced by
// `dateChanged`.
Item {
    id: root

    property date from
    property date to
    // "day", "month" or "year".
    property string type: "day"
    property var locale: Qt.locale("ru_RU")
    property bool compact: width < 640
    // The calendar dialog of the day picker: the window's shared one. The window is whichever
    // main window declares `dateDialog` (the program's or a test's), hence untyped.
    readonly property var hostWindow: QC2.ApplicationWindow.window
    property var dateDialog: hostWindow ? hostWindow.dateDialog : null
    // The pickers' range: 1 February 2018 to the end of the current month, brought up to date
    // whenever a picker opens, so that a page left open for days offers the months since.
    readonly property date minimumDate: new Date(2018, 1, 1)
    property date maximumDate
    // The months of the month dialog, from the earliest to the latest date's.
    readonly property ListModel months: ListModel {}

    readonly property var types: ["day", "month", "year"]

    signal dateChanged(date from, date to)

    // The current time: the program's clock, which tests fix (or they override this function).
    function now() {
        return Clock.now()
    }

    function dayStart(date) {
        const result = new Date(date.getTime())
        result.setHours(0, 0, 0, 0)
        return result
    }

    function dayEnd(date) {
        const result = new Date(date.getTime())
        result.setHours(23, 59, 59, 999)
        return result
    }

    function setPeriod(first, last) {
        from = first
        to = last
        dateChanged(from, to)
    }

    function setDay(date) {
        setPeriod(dayStart(date), dayEnd(date))
    }

    function setMonth(date) {
        setPeriod(new Date(date.getFullYear(), date.getMonth(), 1),
                  new Date(date.getFullYear(), date.getMonth() + 1, 0, 23, 59, 59, 999))
    }

    function setYear(date) {
        setPeriod(new Date(date.getFullYear(), 0, 1), new Date(date.getFullYear(), 11, 31, 23, 59, 59, 999))
    }

    // The period of the current type that holds `date`.
    function setPeriodOf(date) {
        if (type === "month")
            setMonth(date)
        else if (type === "year")
            setYear(date)
        else
            setDay(date)
    }

    // Days are stepped on the calendar, not by 24 hours, so days of 23 or 25 hours
    // (daylight saving) are neither skipped nor repeated.
    function incrementDate() {
        const date = dayEnd(to)
        date.setDate(date.getDate() + 1)
        setPeriodOf(date)
    }

    function decrementDate() {
        const date = dayStart(from)
        date.setDate(date.getDate() - 1)
        setPeriodOf(date)
    }

    // Chooses the kind of period and jumps to the one that holds today.
    function setType(newType) {
        type = newType
        setPeriodOf(now())
    }

    function standaloneMonth(date) {
        return locale.standaloneMonthName(date.getMonth(), Locale.LongFormat)
    }

    function periodText() {
        if (type === "month")
            return standaloneMonth(from) + " " + from.getFullYear()
        if (type === "year")
            return from.toLocaleString(locale, "yyyy")
        return from.toLocaleDateString(locale, compact ? Locale.ShortFormat : Locale.LongFormat)
    }

    // Lists every month from the first to the last date's in `months`, counted on the dates
    // themselves (Qt's CalendarModel of 6.4 drops the last month of some spans).
    function listMonths(first, last) {
        months.clear()
        const month = new Date(first.getFullYear(), first.getMonth(), 1)
        while (month <= last) {
            months.append({ "year": month.getFullYear(), "month": month.getMonth() })
            month.setMonth(month.getMonth() + 1)
        }
    }

    // Moves the end of the range to the current month, and the month list with it.
    function updateRange() {
        const today = now()
        const latest = new Date(today.getFullYear(), today.getMonth() + 1, 0, 23, 59, 59, 999)
        if (latest.getTime() === maximumDate.getTime())
            return
        maximumDate = latest
        listMonths(minimumDate, maximumDate)
    }

    function openPicker() {
        updateRange()
        if (type === "month") {
            monthDialog.open()
        } else if (type === "year") {
            yearDialog.open()
        } else if (dateDialog) {
            dateDialog.getDate(from, date => {
                if (dayStart(date).getTime() !== from.getTime())
                    setDay(date)
            })
        }
    }

    implicitWidth: 640
    implicitHeight: flow.implicitHeight

    onTypeChanged: typeField.selectedIndex = types.indexOf(type)

    Component.onCompleted: {
        updateRange()
        setDay(now())
    }

    Flow {
        id: flow
        width: parent.width
        spacing: 16

        readonly property real halfWidth: root.compact ? width : (width - spacing) / 2

        EM.MenuField {
            id: typeField
            objectName: "intervalField"
            width: flow.halfWidth
            label: qsTr("Интервал")
            containerStyle: EM.ContainerStyle.Outlined
            model: [qsTr("День"), qsTr("Месяц"), qsTr("Год")]
            selectedIndex: 0

            onItemSelected: index => root.setType(root.types[index])
        }

        Row {
            width: flow.halfWidth
            height: Math.max(typeField.height, picker.implicitHeight)

            FLC.ToolButton {
                id: previousButton
                objectName: "previousButton"
                anchors.verticalCenter: parent.verticalCenter
                icon.name: "navigation/chevron_left"
                onClicked: root.decrementDate()
            }

            FLC.ListItem {
                id: picker
                objectName: "pickerEntry"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - previousButton.width - nextButton.width
                radius: 4
                focusPolicy: Qt.TabFocus
                icon.name: "action/event"
                text: root.type === "month" ? qsTr("Месяц") : root.type === "year" ? qsTr("Год") : qsTr("Дата")
                subText: root.periodText()

                onClicked: root.openPicker()
            }

            FLC.ToolButton {
                id: nextButton
                objectName: "nextButton"
                anchors.verticalCenter: parent.verticalCenter
                icon.name: "navigation/chevron_right"
                onClicked: root.incrementDate()
            }
        }
    }

    // The band at the top of the month and year dialogs.
    component HeaderBand: Rectangle {
        default property alias content: lines.data
        implicitHeight: lines.implicitHeight + 32
        color: Material.theme === Material.Dark ? Material.dialogColor : Material.accentColor

        Column {
            id: lines
            anchors.fill: parent
            anchors.margins: 16
        }
    }

    component PickerDialog: EM.Dialog {
        implicitWidth: 420
        footer: null
        topPadding: 0
        leftPadding: 0
        rightPadding: 0
        background: Rectangle {
            color: root.Material.background
            radius: 4
        }
    }

    PickerDialog {
        id: monthDialog
        objectName: "monthDialog"

        header: HeaderBand {
            QC2.Label {
                width: parent.width
                text: root.from.getFullYear()
                font.pixelSize: 16
                color: "white"
                opacity: 0.7
            }
            QC2.Label {
                width: parent.width
                text: root.standaloneMonth(root.from)
                font.pixelSize: 30
                wrapMode: Text.Wrap
                color: "white"
            }
        }

        ListView {
            id: monthList
            objectName: "monthList"
            implicitWidth: 420
            implicitHeight: contentHeight
            height: contentHeight
            interactive: false
            // Newest month at the top; a year's header, below its oldest month, titles the
            // year beneath it.
            verticalLayoutDirection: ListView.BottomToTop
            model: root.months
            section.property: "year"
            section.delegate: FLC.Subheader {
                required property string section
                readonly property int year: Number(section)
                objectName: "yearSection"
                width: ListView.view.width
                text: year - 1
                opacity: year <= root.minimumDate.getFullYear() ? 0 : 1
            }
            delegate: FLC.ListItem {
                required property int year
                required property int month
                objectName: "monthEntry"
                width: ListView.view.width
                text: "%1 г. %2".arg(year).arg(root.locale.standaloneMonthName(month, Locale.LongFormat))
                highlighted: year === root.from.getFullYear() && month === root.from.getMonth()
                Material.primary: Material.accentColor

                onClicked: {
                    root.setMonth(new Date(year, month, 1))
                    monthDialog.close()
                }
            }
        }
    }

    PickerDialog {
        id: yearDialog
        objectName: "yearDialog"

        header: HeaderBand {
            QC2.Label {
                width: parent.width
                text: root.from.getFullYear()
                font.pixelSize: 30
                color: "white"
            }
        }

        ListView {
            objectName: "yearList"
            implicitWidth: 420
            implicitHeight: contentHeight
            height: contentHeight
            interactive: false
            verticalLayoutDirection: ListView.BottomToTop
            model: root.maximumDate.getFullYear() - root.minimumDate.getFullYear() + 1
            delegate: FLC.ListItem {
                required property int index
                readonly property int year: root.minimumDate.getFullYear() + index
                objectName: "yearEntry"
                width: ListView.view.width
                text: year
                highlighted: year === root.from.getFullYear()
                Material.primary: Material.accentColor

                onClicked: {
                    root.setYear(new Date(year, 0, 1))
                    yearDialog.close()
                }
            }
        }
    }
}
