import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtTest
import Fluid.Controls 1.1 as FLC
import PageTest
import StationsListModel 1.0
import "qrc:/" as Main

// Pictures of the shell's dialogs and strip, rendered by scripts/screenshots; not a test.
PageTestCase {
    name: "Shots"

    Component {
        id: stripPage

        FLC.Page {
            title: "Шкафы управления"

            header: QC2.ToolBar {
                Material.elevation: 0
                implicitHeight: strip.implicitHeight

                Main.ModemStatusIndicator {
                    id: strip
                    objectName: "strip"
                    x: 16
                    width: parent.width - 16
                }
            }
        }
    }

    function setUp() {
        verify(fakes.shotsDir !== "", "no folder for the pictures: run scripts/screenshots")
    }

    function themes_data() {
        return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
    }

    function test_refreshMenu_data() {
        return themes_data()
    }

    function test_refreshMenu(data) {
        pirunSettings.darkTheme = data.dark
        fakes.addStation({ "name": "Котельная", "phone": "+70000000001" })
        fakes.addStation({ "name": "Школа", "phone": "+70000000002" })
        const window = loadMainWindow()
        const menu = find(window, "refreshMenu")
        menu.phones = ["+70000000001", "+70000000002"]
        menu.open()
        tryCompare(menu, "opened", true)
        wait(400)
        shot(window, "refresh-menu-" + data.tag + ".png")
    }

    function test_modemStrip_data() {
        return themes_data()
    }

    function test_modemStrip(data) {
        pirunSettings.darkTheme = data.dark
        const states = [StationsListModel.ModemSending, StationsListModel.ModemSent, StationsListModel.ModemReceivedPart,
                        StationsListModel.ModemPartTimeout, StationsListModel.ModemReceivedReply,
                        StationsListModel.ModemTimeout, StationsListModel.ModemInternalError,
                        StationsListModel.ModemInQueue, StationsListModel.ModemInQueue, StationsListModel.ModemInQueue]
        const texts = ["Отправка сообщения", "Сообщение отправлено", "Получена часть ответа", "Часть ответа потеряна",
                       "Получен ответ", "Превышен интервал ожидания ответа", "Внутренняя ошибка модема",
                       "В очереди", "В очереди", "В очереди"]
        const queue = []
        for (let i = 0; i < states.length; ++i)
            queue.push({ "text": "'Шкаф " + (i + 1) + "': " + texts[i], "state": states[i] })
        fakes.setModemQueue(queue, 5)

        const window = createWindow(shellWindow)
        window.pageStack.push(stripPage)
        const strip = find(window, "strip")
        mouseClick(find(strip, "modemStatusHeader"))
        verify(strip.expanded)
        wait(400)
        shot(window, "modem-strip-" + data.tag + ".png")
    }

    Component {
        id: shellWindow

        ShellWindow {
        }
    }
}
