import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import "impl" as Impl

// A one-line text field: validator, input mask, echo mode, a character counter and the
// clipboard menu on a right click.
MaterialFieldBase {
    id: root

    // The most characters the field takes; -1: no limit and no counter.
    property int characterLimit: -1
    property alias text: input.text
    property alias validator: input.validator
    property alias acceptableInput: input.acceptableInput
    property alias length: input.length
    property alias inputMethodHints: input.inputMethodHints
    property alias echoMode: input.echoMode
    property alias inputMask: input.inputMask
    property alias readOnly: input.readOnly
    property alias textInput: input
    property alias characterLimitLabel: counter

    hasError: (characterLimit > 0 && length > characterLimit) || !acceptableInput
    floatingLabel: (activeFocus && !readOnly) || length > 0
    background.controlHasText: text !== ""
    background.placeholderHasText: label !== "" && !(readOnly && text === "")
    background.enabled: !readOnly
    background.controlHasActiveFocus: activeFocus && !readOnly

    onClicked: input.forceActiveFocus()
    onRightClicked: {
        if (input.echoMode === TextInput.Normal)
            openEditMenu(input)
    }

    displayItem: TextInput {
        id: input
        objectName: "textInput"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: parent ? parent.width : 0
        clip: true
        focus: true
        maximumLength: root.characterLimit > 0 ? root.characterLimit : -1
        color: root.Material.primaryTextColor
        selectionColor: root.Material.textSelectionColor
        selectedTextColor: root.Material.primaryHighlightedTextColor
        selectByMouse: true
        leftPadding: 0
        rightPadding: 0
        font.pixelSize: 16
        font.letterSpacing: 0.5
        font.family: echoMode === TextInput.Password ? "Default" : "Roboto"
        cursorDelegate: MaterialImpl.CursorDelegate {
            color: root.hasError ? root.errorColor : root.Material.accentColor
        }
        onAccepted: root.accepted()
    }

    helperExtraContent: Impl.CharacterCounter {
        id: counter
        length: root.length
        limit: root.characterLimit
        hasError: root.hasError
        errorColor: root.errorColor
    }
}
