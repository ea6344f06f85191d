import QtQuick
import QtQuick.Controls as QC2
import QtTest
import PageTest
import "qrc:/" as Main

// The log page over the fake log model: type boxes, search, export, clearing and the list's
// following of the end.
PageTestCase {
    name: "LogPage"

    Component {
        id: shellWindow

        ShellWindow {
        }
    }

    Component {
        id: logPage

        Main.LogPage {
        }
    }

    function entry(type, phone, station, message) {
        return { "type": type, "phone": phone, "stationName": station, "message": message,
                 "time": new Date(2026, 11, 17, 10, 0, 0), "seen": false }
    }

    function fillLog() {
        logListModel.rows = [
            entry("error", "+70000000001", "Котельная", "Нет связи со счетчиком"),
            entry("alert", "+70000000002", "Школа", "Открыта дверь шкафа"),
            entry("success", "+70000000003", "Парк (центр)", "Состояние получено"),
            entry("info", "+70000000004", "Больница", "Запрос состояния отправлен"),
            entry("system", "", "", "Модем подключен: ATModem (/dev/ttyUSB0)"),
            entry("debug", "+70000000005", "Склад", "Сообщение другого типа"),
            entry("error", "+7 (900) 1.2", "Вокзал", "Ошибка\nвторая строка")
        ]
    }

    function showPage() {
        const window = createWindow(shellWindow)
        window.pageStack.push(logPage, {}, QC2.StackView.Immediate)
        waitForFrame(window.contentItem)
        return window
    }

    function actions(page) {
        return Array.from(page.appBar.actions)
    }

    function shownTypes(page) {
        const types = []
        for (let i = 0; i < page.logModel.count; ++i)
            types.push(page.logModel.get(i, "type"))
        return types
    }

    function shownStations(page) {
        const names = []
        for (let i = 0; i < page.logModel.count; ++i)
            names.push(page.logModel.get(i, "stationName"))
        return names
    }

    function test_typeBoxes_data() {
        return [
            { tag: "start", off: [], types: ["error", "alert", "success", "info", "debug", "error"] },
            { tag: "no errors", off: ["errorsBox"], types: ["alert", "success", "info", "debug"] },
            { tag: "system on", off: [], on: ["systemBox"],
              types: ["error", "alert", "success", "info", "system", "debug", "error"] },
            { tag: "all off", off: ["errorsBox", "alertsBox", "successBox", "infoBox"], types: ["debug"] }
        ]
    }

    function test_typeBoxes(data) {
        fillLog()
        const window = showPage()
        const page = window.pageStack.currentItem
        verify(!find(window, "systemBox").checked, "'Служебные' starts off")
        for (const name of ["errorsBox", "alertsBox", "successBox", "infoBox"])
            verify(find(window, name).checked, name + " starts on")
        for (const name of data.off)
            mouseClick(find(window, name))
        for (const name of (data.on || []))
            mouseClick(find(window, name))
        compare(shownTypes(page), data.types)
    }

    function test_search_data() {
        return [
            { tag: "phone", text: "0000000002", stations: ["Школа"] },
            { tag: "station name, other case", text: "КОТЕЛЬНАЯ", stations: ["Котельная"] },
            { tag: "message", text: "дверь", stations: ["Школа"] },
            { tag: "brackets literal", text: "(центр)", stations: ["Парк (центр)"] },
            { tag: "dot literal", text: "1.2", stations: ["Вокзал"] },
            { tag: "bracket in phone", text: "(900", stations: ["Вокзал"] },
            { tag: "dot not a wildcard", text: "0.0", stations: [] }
        ]
    }

    function test_search(data) {
        fillLog()
        const window = showPage()
        const page = window.pageStack.currentItem
        actions(page).find(a => a.objectName === "searchAction").trigger()
        verify(page.searchOpen)
        const field = find(window, "logSearchField")
        tryVerify(() => field.textInput.activeFocus)
        keyClick("a") // any earlier text is dropped when the search opens again
        actions(page).find(a => a.objectName === "cancelSearchAction").trigger()
        actions(page).find(a => a.objectName === "searchAction").trigger()
        compare(field.text, "")
        field.text = data.text
        compare(shownStations(page), data.stations)

        actions(page).find(a => a.objectName === "cancelSearchAction").trigger()
        verify(!page.searchOpen)
        compare(page.logModel.count, 6, "a closed search filters nothing")
    }

    function test_actionsAndBar() {
        const window = showPage()
        const page = window.pageStack.currentItem
        compare(actions(page).map(a => a.text), ["Поиск", "Очистить журнал", "Экспорт"])
        compare(page.appBar.height, 48)
        compare(page.appBar.elevation, 0)
        page.openSearch()
        compare(actions(page).map(a => a.text), ["Отменить поиск", "Очистить журнал", "Экспорт"])
        tryCompare(page.appBar, "height", 64)
        tryCompare(find(window, "titlePager"), "currentIndex", 1)
    }

    function test_clearAsksFirst() {
        fillLog()
        const window = showPage()
        const page = window.pageStack.currentItem
        const dialog = find(window, "clearLogDialog")

        actions(page).find(a => a.objectName === "clearLogAction").trigger()
        tryCompare(dialog, "opened", true)
        compare(logListModel.log.count("clearLog"), 0, "nothing is cleared before the answer")
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog, "visible", false)
        compare(logListModel.log.count("clearLog"), 0)
        compare(logListModel.count, 7)

        actions(page).find(a => a.objectName === "clearLogAction").trigger()
        tryCompare(dialog, "opened", true)
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
        compare(logListModel.log.count("clearLog"), 1)
        compare(page.logModel.count, 0)
    }

    function test_exportMenu() {
        const window = showPage()
        const page = window.pageStack.currentItem
        const menu = find(window, "exportMenu")
        const button = fakes.findObject(window, "actionButton")
        actions(page).find(a => a.objectName === "exportAction").trigger(button)
        tryCompare(menu, "opened", true)
        compare(menu.width, 240)
        compare(menu.title, "Экспорт")
        mouseClick(find(menu, "exportClipboardItem"))
        compare(logListModel.log.args("saveToFile")[1], 2)
        compare(snackbar.texts, ["Журнал скопирован в буфер обмена"])
    }

    function test_fileName_data() {
        return [
            { tag: "csv", format: 0, typed: "x", saved: "x.csv" },
            { tag: "text", format: 1, typed: "x", saved: "x.txt" },
            { tag: "own extension", format: 1, typed: "x.log", saved: "x.log" }
        ]
    }

    // The suggested name carries the time it was prepared; a typed name gets the format's extension.
    function test_fileName(data) {
        const window = showPage()
        const page = window.pageStack.currentItem
        const before = Qt.formatDateTime(new Date(), "yyyy_MM_dd_HHmmss")
        page.exportFormat = data.format
        page.prepareFileName()
        const after = Qt.formatDateTime(new Date(), "yyyy_MM_dd_HHmmss")
        const match = /^DravinSkelvar_log_(\d{4}_\d{2}_\d{2}_\d{6})(\.csv|\.txt)$/.exec(page.suggestedFileName)
        verify(match !== null, page.suggestedFileName)
        verify(match[1] >= before && match[1] <= after, match[1])
        compare(match[2], data.format === 0 ? ".csv" : ".txt")

        page.saveTo("file:///tmp/exports/" + data.typed)
        compare(logListModel.log.args("saveToFile"), ["file:///tmp/exports/" + data.saved, data.format])
        compare(snackbar.texts, ["Журнал экспортирован"])
    }

    function test_exportFailure() {
        logListModel.saveResult = false
        const window = showPage()
        window.pageStack.currentItem.saveTo("file:///nowhere/x.csv")
        compare(snackbar.texts, ["Не удалось экспортировать журнал"])
    }

    function test_rows() {
        fillLog()
        const window = showPage()
        const view = find(window, "logView")
        tryVerify(() => view.count === 6)
        const colours = { "error": "#e53935", "alert": "#fdd835", "success": "#43a047", "info": "#ffffff" }
        for (let i = 0; i < view.count; ++i) {
            const row = view.itemAtIndex(i)
            if (row === null)
                continue
            verify(row.height >= 72)
            if (colours[row.type] !== undefined)
                compare(String(row.backgroundColor), colours[row.type], row.type)
            else
                compare(String(row.backgroundColor), "#ffffff", "any other type is white")
            compare(find(row, "entryTime").text, "2026-12-17 10:00:00")
        }
    }

    // At the end, new entries stay in sight; scrolled up, the view stays and the button shows.
    function test_followsEnd() {
        for (let i = 0; i < 40; ++i)
            logListModel.append(entry("info", "+7000000" + i, "Шкаф " + i, "Запись " + i))
        const window = showPage()
        const view = find(window, "logView")
        const button = find(window, "scrollToEndButton")
        tryVerify(() => view.atEnd(), 10000)
        tryCompare(button, "state", "hidden")

        logListModel.append(entry("error", "+79990000000", "Новый", "Новая запись"))
        tryVerify(() => view.atEnd() && view.itemAtIndex(view.count - 1) !== null
                        && view.itemAtIndex(view.count - 1).y + 72 <= view.contentY + view.height, 10000)

        // A notch goes further the faster the notches come: on a slow machine it takes more.
        for (let i = 0; i < 200 && view.contentY > 500; ++i) {
            mouseWheel(view, view.width / 2, view.height / 2, 0, 120)
            wait(20)
        }
        tryCompare(view, "moving", false, 10000)
        verify(view.contentY < 1000, view.contentY)
        verify(!view.followsEnd)
        tryCompare(button, "state", "")
        tryCompare(button, "opacity", 1)
        const top = view.contentY
        logListModel.append(entry("error", "+79990000001", "Ещё", "Ещё запись"))
        wait(50)
        fuzzyCompare(view.contentY, top, 1)
        tryVerify(() => !view.atEnd())

        mouseClick(find(window, "scrollToEndFab"))
        tryVerify(() => view.atEnd(), 10000)
        tryCompare(button, "state", "hidden")
    }
}
