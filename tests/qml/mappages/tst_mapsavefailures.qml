import QtQuick
import QtTest
import PageTest

// A map edit the storage refused: the lamp or line model says what could not be saved, and the
// map page shows it in the window's error dialog, once per refusal.
PageTestCase {
    name: "MapSaveFailures"

    SignalSpy {
        id: dialogOpened
        signalName: "opened"
    }

    function test_refusedEditIsTold_data() {
        return [
            { tag: "lamp", model: mapLampsListModel,
              text: "Не удалось сохранить новый светильник в базе данных профиля. На карте показано то, что сохранено." },
            { tag: "line", model: mapLinesListModel,
              text: "Не удалось удалить линию из базы данных профиля. На карте показано то, что сохранено." }
        ]
    }

    function test_refusedEditIsTold(data) {
        const window = sharedMainWindow()
        find(window, "nav").show("map")
        tryVerify(() => !window.pageStack.busy, 10000, "the map page came in")
        const dialog = find(window, "errorDialog")
        dialogOpened.target = dialog
        dialogOpened.clear()

        data.model.writeFailed(data.text)
        tryCompare(dialog, "opened", true)
        compare(find(dialog, "dialogTitle").text, "Ошибка сохранения")
        compare(find(dialog, "errorDialogLabel").text, data.text)
        shot(window, "map-save-failure-" + data.tag + ".png")
        mouseClick(find(dialog, "dialogPositiveButton"))
        tryCompare(dialog, "visible", false)
        compare(dialogOpened.count, 1)
    }
}
