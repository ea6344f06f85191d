import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import "impl" as Impl

// A text field for wrapped multi-line text; it grows with its content.
MaterialFieldBase {
    id: root

    // The most characters the field should hold; -1: no limit and no counter. Longer text is
    // kept and shown as an error.
    property int characterLimit: -1
    property alias text: input.text
    property alias length: input.length
    property alias inputMethodHints: input.inputMethodHints
    property alias readOnly: input.readOnly
    property alias input: input
    property alias characterLimitLabel: counter

    hasError: characterLimit > 0 && length > characterLimit
    floatingLabel: (activeFocus && !readOnly) || length > 0
    background.controlHasText: text !== ""
    background.placeholderHasText: label !== "" && !(readOnly && text === "")
    background.enabled: !readOnly
    background.controlHasActiveFocus: activeFocus && !readOnly

    onClicked: input.forceActiveFocus()
    onRightClicked: openEditMenu(input)

    growthDuration: 80
    Behavior on implicitHeight { NumberAnimation { duration: 80 } }

    displayItem: TextEdit {
        id: input
        objectName: "textEdit"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: parent ? parent.width : 0
        focus: true
        topPadding: 4
        bottomPadding: 4
        wrapMode: TextEdit.Wrap
        color: root.Material.primaryTextColor
        selectionColor: root.Material.textSelectionColor
        selectedTextColor: root.Material.primaryHighlightedTextColor
        selectByMouse: true
        font.family: "Roboto"
        font.pixelSize: 16
        font.letterSpacing: 0.5
        cursorDelegate: MaterialImpl.CursorDelegate {
            color: root.hasError ? root.errorColor : root.Material.accentColor
        }
    }

    helperExtraContent: Impl.CharacterCounter {
        id: counter
        length: root.length
        limit: root.characterLimit
        hasError: root.hasError
        errorColor: root.errorColor
    }
}
