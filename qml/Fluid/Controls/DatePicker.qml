import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Core
// The module's own tool button, which the Material import's would hide.
import Fluid.Controls 1.1 as FLC

// A calendar for picking a day: a header with the year and the picked date, a month page with
// its navigation, and a list of years that clicking the header's year opens. A click on a day
// changes the date of `selectedDate` and keeps its time of day.
QC2.Control {
    id: picker

    // Qt.Horizontal: the header stands at the left of the month; Qt.Vertical: above it.
    property int orientation: Qt.Horizontal
    property date selectedDate: new Date()
    property bool weekNumbersVisible: true
    property bool dayOfWeekRowVisible: true
    // The days that can be picked; the year list spans their years.
    property date from: new Date(1900, 0, 1)
    property date to: new Date(2099, 11, 31, 23, 59, 59, 999)

    // The month page on show (month 0 = January); it follows `selectedDate` until the
    // user pages away.
    property int displayedMonth: selectedDate.getMonth()
    property int displayedYear: selectedDate.getFullYear()
    // "day": the month page; "year": the year list.
    property string mode: "day"

    readonly property alias monthGrid: grid
    readonly property alias yearList: yearList

    onSelectedDateChanged: showMonth(selectedDate.getFullYear(), selectedDate.getMonth())

    function showMonth(year, month) {
        const first = new Date(year, month, 1)
        displayedYear = first.getFullYear()
        displayedMonth = first.getMonth()
    }

    function showNextMonth() {
        if (canShow(displayedYear, displayedMonth + 1))
            showMonth(displayedYear, displayedMonth + 1)
    }

    function showPreviousMonth() {
        if (canShow(displayedYear, displayedMonth - 1))
            showMonth(displayedYear, displayedMonth - 1)
    }

    // Whether any day of that month lies between `from` and `to`.
    function canShow(year, month) {
        const first = new Date(year, month, 1)
        const last = new Date(year, month + 1, 0, 23, 59, 59, 999)
        return last >= from && first <= to
    }

    function isSelectable(year, month, day) {
        const start = new Date(year, month, day)
        const end = new Date(year, month, day, 23, 59, 59, 999)
        return end >= from && start <= to
    }

    // Picks a day; the time of day of `selectedDate` stays.
    function selectDay(year, month, day) {
        if (!isSelectable(year, month, day))
            return
        const date = new Date(selectedDate.getTime())
        date.setFullYear(year, month, day)
        selectedDate = date
    }

    // Picks a year on the same month and day, the day shortened to the month's last where
    // that year's month is shorter (29 February).
    function selectYear(year) {
        const month = selectedDate.getMonth()
        const lastDay = new Date(year, month + 1, 0).getDate()
        const date = new Date(selectedDate.getTime())
        date.setFullYear(year, month, Math.min(selectedDate.getDate(), lastDay))
        if (date < from)
            date.setTime(from.getTime())
        else if (date > to)
            date.setTime(to.getTime())
        selectedDate = date
        mode = "day"
    }

    function capitalised(text) {
        return text.length > 0 ? text.charAt(0).toUpperCase() + text.slice(1) : text
    }

    // Text on the accent colour: white on a dark accent, black on a light one (the dark
    // theme's accents are light).
    readonly property color onAccentColor: Color.isDarkColor(Material.accentColor) ? "white" : Qt.rgba(0, 0, 0, 0.87)

    padding: 0
    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    // Named parts are built with the control, so the content is a child made the content item.
    contentItem: layout

    GridLayout {
        id: layout
        columns: picker.orientation === Qt.Vertical ? 1 : 2
        rowSpacing: 0
        columnSpacing: 0

        Rectangle {
            id: header
            objectName: "datePickerHeader"
            color: picker.Material.accentColor
            Layout.fillWidth: picker.orientation === Qt.Vertical
            Layout.fillHeight: picker.orientation !== Qt.Vertical
            // The picked date wraps to the header's width, so the width does not follow it.
            implicitWidth: picker.orientation === Qt.Vertical ? 0 : 168
            implicitHeight: headerColumn.implicitHeight + 32

            Column {
                id: headerColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                anchors.leftMargin: 24
                spacing: 4

                QC2.Label {
                    id: yearLabel
                    objectName: "datePickerYear"
                    text: picker.selectedDate.getFullYear()
                    color: picker.onAccentColor
                    opacity: picker.mode === "year" ? 1 : 0.7
                    font.pixelSize: 16
                    font.weight: Font.Medium

                    TapHandler { onTapped: picker.mode = "year" }
                }
                QC2.Label {
                    id: dateLabel
                    objectName: "datePickerDate"
                    width: parent.width
                    // Qt 6.4's type information lacks QLocale, the type of a control's locale.
                    text: picker.capitalised(picker.selectedDate.toLocaleDateString(picker.locale, "ddd, d MMM")) // qmllint disable type
                    color: picker.onAccentColor
                    opacity: picker.mode === "day" ? 1 : 0.7
                    font.pixelSize: 32
                    wrapMode: Text.Wrap

                    TapHandler { onTapped: picker.mode = "day" }
                }
            }
        }

        Item {
            id: body
            implicitWidth: 7 * 40 + (picker.weekNumbersVisible ? 40 : 0) + 32
            implicitHeight: 48 + (picker.dayOfWeekRowVisible ? 32 : 0) + 6 * 40 + 16
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: monthPage
                objectName: "datePickerMonthPage"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 16
                spacing: 0
                visible: picker.mode === "day"

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48

                    FLC.ToolButton {
                        objectName: "previousMonthButton"
                        icon.name: "navigation/chevron_left"
                        enabled: picker.canShow(picker.displayedYear, picker.displayedMonth - 1)
                        onClicked: picker.showPreviousMonth()
                    }
                    QC2.Label {
                        objectName: "datePickerMonthTitle"
                        // Qt 6.4's type information lacks QLocale, the type of a control's locale.
                        text: picker.capitalised(picker.locale.standaloneMonthName(picker.displayedMonth)) // qmllint disable type
                              + " " + picker.displayedYear
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    FLC.ToolButton {
                        objectName: "nextMonthButton"
                        icon.name: "navigation/chevron_right"
                        enabled: picker.canShow(picker.displayedYear, picker.displayedMonth + 1)
                        onClicked: picker.showNextMonth()
                    }
                }

                // The day names, the week numbers and the grid take the picker's locale, as
                // controls inside a control do.
                QC2.DayOfWeekRow {
                    objectName: "dayOfWeekRow"
                    visible: picker.dayOfWeekRowVisible
                    leftPadding: picker.weekNumbersVisible ? 40 : 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    delegate: QC2.Label {
                        required property string shortName
                        text: shortName
                        font.pixelSize: 12
                        color: picker.Material.secondaryTextColor
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }

                RowLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    QC2.WeekNumberColumn {
                        objectName: "weekNumberColumn"
                        visible: picker.weekNumbersVisible
                        month: grid.month
                        year: grid.year
                        Layout.preferredWidth: 40
                        Layout.fillHeight: true
                        delegate: QC2.Label {
                            required property int weekNumber
                            text: weekNumber
                            font.pixelSize: 12
                            color: picker.Material.hintTextColor
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }

                    QC2.MonthGrid {
                        id: grid
                        objectName: "monthGrid"
                        month: picker.displayedMonth
                        year: picker.displayedYear
                        spacing: 0
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        delegate: Item {
                            id: dayCell
                            required property int day
                            required property int month
                            required property int year
                            required property bool today

                            readonly property bool inMonth: month === grid.month
                            readonly property bool selected: inMonth
                                                             && day === picker.selectedDate.getDate()
                                                             && month === picker.selectedDate.getMonth()
                                                             && year === picker.selectedDate.getFullYear()
                            readonly property bool selectable: picker.isSelectable(year, month, day)

                            objectName: inMonth ? "day" + day : ""
                            implicitWidth: 40
                            implicitHeight: 40

                            Rectangle {
                                anchors.centerIn: parent
                                width: Math.min(parent.width, parent.height, 40) - 4
                                height: width
                                radius: width / 2
                                antialiasing: true
                                visible: dayCell.selected
                                color: picker.Material.accentColor
                            }
                            QC2.Label {
                                anchors.fill: parent
                                visible: dayCell.inMonth
                                text: dayCell.day
                                font.pixelSize: 13
                                font.weight: dayCell.today || dayCell.selected ? Font.Bold : Font.Normal
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: dayCell.selected ? picker.onAccentColor
                                     : !dayCell.selectable ? picker.Material.hintTextColor
                                     : dayCell.today ? picker.Material.accentColor : picker.Material.foreground
                            }
                            TapHandler {
                                enabled: dayCell.inMonth && dayCell.selectable
                                onTapped: picker.selectDay(dayCell.year, dayCell.month, dayCell.day)
                            }
                        }
                    }
                }
            }

            ListView {
                id: yearList
                objectName: "datePickerYearList"
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                visible: picker.mode === "year"
                clip: true
                model: picker.to.getFullYear() - picker.from.getFullYear() + 1
                boundsBehavior: Flickable.StopAtBounds
                highlightRangeMode: ListView.ApplyRange
                preferredHighlightBegin: (height - 48) / 2
                preferredHighlightEnd: (height + 48) / 2
                currentIndex: picker.selectedDate.getFullYear() - picker.from.getFullYear()

                onVisibleChanged: {
                    if (visible)
                        positionViewAtIndex(currentIndex, ListView.Center)
                }

                delegate: QC2.ItemDelegate {
                    id: yearItem
                    required property int index
                    readonly property int year: picker.from.getFullYear() + index
                    readonly property bool selected: year === picker.selectedDate.getFullYear()

                    objectName: "year" + year
                    width: ListView.view.width
                    height: 48
                    contentItem: QC2.Label {
                        text: yearItem.year
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: yearItem.selected ? 24 : 16
                        font.weight: yearItem.selected ? Font.Medium : Font.Normal
                        color: yearItem.selected ? picker.Material.accentColor : picker.Material.foreground
                    }
                    onClicked: picker.selectYear(year)
                }
            }
        }
    }
}
