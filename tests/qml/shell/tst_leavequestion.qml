import QtQuick
import QtTest
import PageTest

// The main window's question before it closes or the profile switches while station changes
// are refused (pirunManager.refusedStations of the fake), and its word of a refused change.
PageTestCase {
    name: "LeaveQuestion"

    function question(window) {
        const dialog = find(window, "leaveQuestionDialog")
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function test_closingWithNothingRefused() {
        const window = loadMainWindow()
        window.close()
        compare(pirunManager.log.count("mayClose"), 1)
        tryCompare(window, "visible", false)
        verify(!find(window, "leaveQuestionDialog").visible)
    }

    function test_answers_data() {
        return [
            { tag: "close, leave", closing: true, answer: "positive", leave: true },
            { tag: "close, stay", closing: true, answer: "negative", leave: false },
            { tag: "close, Escape is staying", closing: true, answer: "escape", leave: false },
            { tag: "switch, leave", closing: false, answer: "positive", leave: true },
            { tag: "switch, stay", closing: false, answer: "negative", leave: false }
        ]
    }

    // The question names how many stations' changes would be lost and what leaving means; the
    // answer goes to the manager once, and the window stays open until the manager closes it.
    function test_answers(data) {
        pirunManager.refusedStations = 3
        const window = loadMainWindow()
        if (data.closing)
            window.close()
        else
            pirunManager.changeProfile("Север")
        const dialog = question(window)
        verify(window.visible)
        compare(profilesManager.currentProfile, "default")
        compare(find(dialog, "dialogTitle").text, "Изменения не сохранены")
        compare(find(dialog, "leaveQuestionText").text,
                "Не удалось сохранить изменения 3 шкафов управления. Если "
                + (data.closing ? "закрыть программу" : "сменить профиль")
                + " сейчас, они будут потеряны.\n\nЕсли остаться, программа продолжит попытки их сохранить.")
        const positive = find(dialog, "dialogPositiveButton")
        compare(positive.text, data.closing ? "Закрыть без сохранения" : "Сменить профиль")
        compare(find(dialog, "dialogNegativeButton").text, "Остаться")

        if (data.answer === "escape")
            fakes.sendKey(window, Qt.Key_Escape)
        else
            mouseClick(find(dialog, data.answer === "positive" ? "dialogPositiveButton" : "dialogNegativeButton"))
        tryCompare(dialog, "visible", false)
        compare(pirunManager.log.count("answerLeaveQuestion"), 1)
        compare(pirunManager.log.arg("answerLeaveQuestion"), data.leave)
        verify(window.visible)
        compare(profilesManager.log.count("setCurrentProfile"), 0)
    }

    function test_stationCounts_data() {
        return [
            { tag: "1", count: 1, text: "1 шкафа управления" },
            { tag: "2", count: 2, text: "2 шкафов управления" },
            { tag: "11", count: 11, text: "11 шкафов управления" },
            { tag: "21", count: 21, text: "21 шкафа управления" },
            { tag: "111", count: 111, text: "111 шкафов управления" },
            { tag: "12 000", count: 12000, text: "12\u00a0000 шкафов управления" }
        ]
    }

    function test_stationCounts(data) {
        pirunManager.refusedStations = data.count
        const window = sharedMainWindow()
        pirunManager.changeProfile("Север")
        const dialog = question(window)
        const text = find(dialog, "leaveQuestionText").text
        verify(text.startsWith("Не удалось сохранить изменения " + data.text + ". "), text)
        mouseClick(find(dialog, "dialogNegativeButton"))
        tryCompare(dialog, "visible", false)
    }

    // Station changes the storage refused are told as the settings' are.
    function test_refusalIsTold() {
        const window = sharedMainWindow()
        pirunManager.saveFailed("Не удалось сохранить изменения шкафа управления «Котельная».")
        const dialog = find(window, "errorDialog")
        tryCompare(dialog, "opened", true)
        compare(find(dialog, "dialogTitle").text, "Ошибка сохранения")
        compare(find(dialog, "errorDialogLabel").text, "Не удалось сохранить изменения шкафа управления «Котельная».")
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
    }

    // The drawer's and the profiles page's switches go through the manager, which asks first.
    function test_drawerSwitchAsks() {
        pirunManager.refusedStations = 1
        profilesManager.profiles = [{ "name": "default", "description": "" }, { "name": "Север", "description": "" }]
        const window = loadMainWindow()
        const drawer = find(window, "leftSidebar")
        drawer.switchProfile("Север")
        compare(pirunManager.log.args("changeProfile"), ["Север"])
        question(window)
        compare(profilesManager.currentProfile, "default")
    }

    function test_shot() {
        pirunManager.refusedStations = 2
        const window = loadMainWindow()
        window.close()
        question(window)
        wait(300)
        shot(window, "leave-question.png")
    }
}
