import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MaterialImpl
import Fluid.Controls 1.1 as FLC

// The pages' floating action button: icon and text side by side while `extended`, shrinking
// with an animation to an icon-only rounded square when it is not.
QC2.Button {
    id: control

    property bool extended: true
    // The compressed button is 40 px square instead of 56.
    property bool mini: false

    readonly property color contentColor: !enabled ? Material.hintTextColor
                                        : flat && highlighted ? Material.accentColor
                                        : highlighted ? Material.primaryHighlightedTextColor
                                        : Material.foreground

    leftPadding: 12
    rightPadding: 20
    topPadding: 0
    bottomPadding: 0
    leftInset: 0
    rightInset: 0
    topInset: 0
    bottomInset: 0
    display: QC2.AbstractButton.TextBesideIcon
    Material.elevation: 6
    height: 48
    width: content.implicitWidth + leftPadding + rightPadding
    implicitWidth: implicitBackgroundWidth
    opacity: 1

    // Named parts are built with the control, so the content is a child made the content item.
    contentItem: content

    Item {
        id: content
        objectName: "fabContent"
        clip: true
        LayoutMirroring.enabled: control.mirrored
        LayoutMirroring.childrenInherit: true
        implicitWidth: (icon.visible ? icon.width + control.spacing : 0) + label.implicitWidth
        implicitHeight: Math.max(icon.height, label.implicitHeight)

        FLC.Icon {
            id: icon
            objectName: "fabIcon"
            // At the leading edge; centred in the compressed button.
            x: control.mirrored ? content.width - width : 0
            anchors.top: parent.top
            anchors.topMargin: (content.height - height) / 2
            visible: control.display !== QC2.AbstractButton.TextOnly
            source: control.icon.source
            name: control.icon.name
            width: control.icon.width
            height: control.icon.height
            size: Math.min(width, height)
            color: control.contentColor
        }

        QC2.Label {
            id: label
            objectName: "fabLabel"
            anchors.left: icon.right
            anchors.leftMargin: icon.visible ? control.spacing : -icon.width
            anchors.top: parent.top
            anchors.topMargin: (content.height - height) / 2
            visible: control.display !== QC2.AbstractButton.IconOnly
            font: control.font
            text: control.text
            color: control.contentColor
        }
    }

    background: Rectangle {
        objectName: "fabBackground"
        implicitWidth: control.width
        implicitHeight: control.height
        // A highlighted button takes the background's own Material colours: the button's
        // elevation (6.4 colours a raised button only above elevation 0), a flat button's
        // transparency, and in the dark theme the switch handle's colour as the accent.
        Material.elevation: control.Material.elevation
        Material.background: control.flat ? "transparent" : undefined
        Material.accent: control.Material.theme === Material.Dark ? control.Material.switchCheckedHandleColor
                                                                  : control.Material.accent
        radius: 16
        color: !control.enabled ? control.Material.buttonDisabledColor
             : control.highlighted ? (control.checked ? Material.highlightedCheckedButtonColor
                                                      : Material.highlightedButtonColor)
             : control.Material.buttonColor

        layer.enabled: control.enabled && !control.flat && color.a > 0
        layer.effect: MaterialImpl.ElevationEffect {
            elevation: control.Material.elevation
        }

        MaterialImpl.Ripple {
            width: parent.width
            height: parent.height
            clip: true
            clipRadius: parent.radius
            pressed: control.pressed
            anchor: control
            active: control.enabled && (control.down || control.visualFocus || control.hovered)
            color: control.flat && control.highlighted ? control.Material.highlightedRippleColor
                                                       : control.Material.rippleColor
        }
    }

    states: State {
        name: "compressed"
        when: !control.extended
        PropertyChanges {
            target: control
            width: control.mini ? 40 : 56
            height: control.mini ? 40 : 56
            leftPadding: 0
            rightPadding: 0
        }
        PropertyChanges {
            target: icon
            visible: true
            x: (content.width - icon.width) / 2
        }
        PropertyChanges {
            target: label
            opacity: 0
        }
    }

    transitions: Transition {
        from: ""
        to: "compressed"
        reversible: true
        ParallelAnimation {
            NumberAnimation { target: control; properties: "width,height"; duration: 200 }
            NumberAnimation { target: control; properties: "leftPadding,rightPadding"; duration: 200 }
            NumberAnimation { target: icon; property: "x"; duration: 200 }
            OpacityAnimator { target: label; duration: 100 }
        }
    }
}
