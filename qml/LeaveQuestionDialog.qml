import QtQuick
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// Asked before the window closes or the profile switches while the storage refuses changes of
// some stations: leaving loses them, staying keeps them and the program goes on trying.
EM.Dialog {
    id: dialog

    // Whose changes would be lost: a number of stations.
    property int stations: 0
    // The window closes (else the profile switches).
    property bool closing: true
    property bool leaving: false

    // The operator's choice, once per question; closing the dialog any other way is staying.
    signal answered(bool leave)

    function ask(count, closingWindow) {
        stations = count
        closing = closingWindow
        open()
    }

    // "1 шкафа управления", "2 шкафов управления", the number grouped as the locale does.
    function stationsText(count) {
        const number = count.toLocaleString(Qt.locale(), "f", 0)
        return count % 10 === 1 && count % 100 !== 11 ? qsTr("%1 шкафа управления").arg(number)
                                                       : qsTr("%1 шкафов управления").arg(number)
    }

    title: qsTr("Изменения не сохранены")
    implicitWidth: 440
    positiveButtonText: closing ? qsTr("Закрыть без сохранения") : qsTr("Сменить профиль")
    negativeButtonText: qsTr("Остаться")

    onAboutToShow: leaving = false
    onAccepted: leaving = true
    onClosed: answered(leaving)

    FLC.DialogLabel {
        objectName: "leaveQuestionText"
        text: (dialog.closing ? qsTr("Не удалось сохранить изменения %1. Если закрыть программу сейчас, они будут потеряны.")
                              : qsTr("Не удалось сохранить изменения %1. Если сменить профиль сейчас, они будут потеряны."))
              .arg(dialog.stationsText(dialog.stations))
              + "\n\n" + qsTr("Если остаться, программа продолжит попытки их сохранить.")
        wrapMode: Text.Wrap
    }
}
