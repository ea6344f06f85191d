import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// The frame every field of the library shares: a filled or outlined container, a label that
// floats up while the field is focused or holds a value, a helper or error line below, and
// clicks turned into `clicked` and `rightClicked`. Derived fields put their one content item
// into `displayItem` and bind the container through `background`.
FocusScope {
    id: root

    // EM.ContainerStyle.Filled or EM.ContainerStyle.Outlined, set on the field itself.
    property int containerStyle: EM.ContainerStyle.Filled
    property color errorColor: Material.theme === Material.Dark ? Material.color(Material.Red, Material.Shade200)
                                                                : Material.color(Material.Red, Material.Shade500)
    property string helperText
    property string errorText
    property string label
    property bool hasError: false
    readonly property alias background: container
    property alias helperExtraContent: helperRow.data
    property bool floatingLabel: activeFocus
    property alias displayItem: displayContainer.data
    readonly property alias displayContainer: displayContainer
    property real leftPadding: 16
    property real rightPadding: 16
    // Duration of the container's height changes; fields that grow with their content set it.
    property int growthDuration: 0
    readonly property real verticalTextCenter: column.y + displayContainer.y + displayContainer.height / 2

    readonly property bool filledStyle: containerStyle !== EM.ContainerStyle.Outlined

    signal accepted()
    signal clicked()
    signal rightClicked()

    // The clipboard menu of a text input (TextInput or TextEdit) of a derived field.
    function openEditMenu(input) {
        if (!input.canPaste && input.selectedText === "" && input.text === "")
            return
        EM.GlobalDialogs.openContextMenu(root, [
            { text: qsTr("Выделить все"), enabled: input.text !== "", divider: true },
            { text: qsTr("Вырезать"), enabled: input.selectedText !== "" && !input.readOnly },
            { text: qsTr("Копировать"), enabled: input.selectedText !== "" },
            { text: qsTr("Вставить"), enabled: input.canPaste }
        ], function(index) {
            switch (index) {
            case 0: input.selectAll(); break
            case 1: input.cut(); break
            case 2: input.copy(); break
            case 3: input.paste(); break
            }
        })
    }

    implicitWidth: Math.max(displayContainer.onlyChild ? displayContainer.onlyChild.implicitWidth : 0,
                            fieldLabel.implicitWidth, 120)
    implicitHeight: column.height + column.y
    activeFocusOnTab: true
    baselineOffset: column.y + displayContainer.y + displayContainer.baselineOffset
    opacity: enabled ? 1 : 0.5

    QtObject {
        id: priv
        property bool completed: false
    }
    Component.onCompleted: priv.completed = true

    MouseArea {
        id: mouseArea
        objectName: "fieldMouseArea"
        anchors.fill: container
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: Application.styleHints.useHoverEffects

        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                root.rightClicked()
            else
                root.clicked()
        }
        onPressAndHold: mouse => {
            const touch = !Application.styleHints.useHoverEffects && Qt.platform.os !== "android" && Qt.platform.os !== "ios"
            if (mouse.button === Qt.LeftButton && touch)
                root.rightClicked()
            else
                mouse.accepted = false
        }
    }

    EM.MaterialTextContainer {
        id: container
        objectName: "fieldContainer"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: root.filledStyle ? 0 : 6
        height: mainBody.height

        Behavior on height {
            enabled: root.growthDuration > 0
            NumberAnimation { duration: root.growthDuration }
        }

        readonly property bool highlighted: enabled && (mouseArea.containsMouse || root.activeFocus)
        readonly property real shade: highlighted ? 0.1 : 0.05

        filled: root.filledStyle
        fillColor: root.Material.theme === Material.Dark ? Qt.rgba(1, 1, 1, shade) : Qt.rgba(0, 0, 0, shade)
        outlineColor: root.hasError ? root.errorColor
                                    : enabled && mouseArea.containsMouse ? root.Material.primaryTextColor
                                                                         : root.Material.hintTextColor
        focusedOutlineColor: root.hasError ? root.errorColor : root.Material.accentColor
        placeholderTextWidth: Math.min(fieldLabel.width, fieldLabel.implicitWidth) * fieldLabel.scale
        controlHasActiveFocus: root.activeFocus
        controlHasText: false
        placeholderHasText: root.label !== ""
        horizontalPadding: root.filledStyle ? root.leftPadding : 16
        animationDuration: 120
        enabled: true
    }

    Column {
        id: column
        anchors.top: container.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        Item {
            id: mainBody
            objectName: "fieldBody"
            width: parent.width
            height: displayContainer.height + 32

            Item {
                id: labelHolder
                objectName: "fieldLabelHolder"
                // Over the content, centred on the body (filled) or on the content (outlined).
                x: displayContainer.x
                y: root.filledStyle ? (mainBody.height - height) / 2
                                    : displayContainer.y + (displayContainer.height - height) / 2
                width: displayContainer.width
                height: 24
                visible: root.label !== ""

                FLC.DialogLabel {
                    id: fieldLabel
                    objectName: "fieldLabel"
                    text: root.label
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1
                    transformOrigin: Item.Left
                    y: (labelHolder.height - height) / 2
                    width: Math.floor(labelHolder.width / scale)
                    color: root.hasError ? root.errorColor
                                         : container.controlHasActiveFocus && root.label !== ""
                                           ? root.Material.accentColor : root.Material.secondaryTextColor
                }

                states: [
                    State {
                        name: "floating_filled"
                        when: root.filledStyle && root.floatingLabel
                        // 8 below the body's top.
                        PropertyChanges {
                            target: labelHolder
                            y: 8
                            height: 16
                        }
                        PropertyChanges {
                            target: fieldLabel
                            scale: 0.75
                        }
                    },
                    State {
                        name: "floating_outlined"
                        when: !root.filledStyle && root.floatingLabel
                        // Centred on the body's top edge, 16 from its left; its right edge stays.
                        PropertyChanges {
                            target: labelHolder
                            x: 16
                            y: -labelHolder.height / 2
                            width: displayContainer.x + displayContainer.width - 16
                            height: 16
                        }
                        PropertyChanges {
                            target: fieldLabel
                            scale: 0.75
                        }
                    }
                ]
                transitions: Transition {
                    enabled: priv.completed
                    NumberAnimation {
                        properties: "x,y,width,height,scale"
                        duration: 120
                    }
                }
            }

            Item {
                id: displayContainer
                objectName: "fieldDisplay"

                readonly property Item onlyChild: children.length === 1 ? children[0] : null

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: root.leftPadding
                anchors.rightMargin: root.rightPadding
                anchors.verticalCenter: root.filledStyle ? undefined : mainBody.verticalCenter
                anchors.bottom: root.filledStyle ? mainBody.bottom : undefined
                anchors.bottomMargin: 8
                height: onlyChild ? Math.max(24, onlyChild.implicitHeight) : 24
                baselineOffset: onlyChild ? onlyChild.y + onlyChild.baselineOffset : 0
            }
        }

        RowLayout {
            id: helperRow
            objectName: "fieldHelperRow"
            x: root.leftPadding
            width: parent.width - root.leftPadding - root.rightPadding
            visible: helperLabel.visible || children.length > 1

            FLC.BodyLabel {
                id: helperLabel
                objectName: "fieldHelperLabel"
                level: 0
                Layout.fillWidth: true
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                visible: root.helperText !== "" || (root.hasError && root.errorText !== "")
                text: root.hasError && root.errorText !== "" ? root.errorText : root.helperText
                color: root.hasError ? root.errorColor : root.Material.secondaryTextColor

                Behavior on color { ColorAnimation { duration: 200 } }
            }
        }
    }
}
