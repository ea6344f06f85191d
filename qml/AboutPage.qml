import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// The program's title and version, its version history, its licence and the licences of the
// components it ships, each text read from the program's resources.
NavigationPage {
    id: page
    objectName: "aboutPage"

    readonly property alias tabBar: tabBar
    readonly property alias pager: pager

    // One title line: white, right-aligned, its font shrinking to fit the width.
    component TitleLine: QC2.Label {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignRight
        color: "white"
        font.family: magistralFont.name
        fontSizeMode: Text.HorizontalFit
        elide: Text.ElideNone
        wrapMode: Text.NoWrap
    }

    // A text of the resources in a scrolling view; empty when it cannot be read.
    component ResourceText: Flickable {
        id: textView

        required property string source
        property alias text: label.text

        clip: true
        contentWidth: width
        contentHeight: label.height + 16
        boundsBehavior: Flickable.StopAtBounds

        QC2.ScrollBar.vertical: QC2.ScrollBar {
            width: 8
        }

        QC2.Label {
            id: label
            x: 16
            y: 16
            width: textView.width - 32
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        EM.HardMouseScroll {
            parent: textView
            anchors.fill: parent
            flickable: textView
        }

        Component.onCompleted: {
            const request = new XMLHttpRequest()
            request.onreadystatechange = function() {
                if (request.readyState === XMLHttpRequest.DONE)
                    label.text = request.responseText
            }
            request.open("GET", source)
            request.send()
        }
    }

    title: qsTr("О программе")
    focus: true
    background: Rectangle {
        color: tabArea.Material.background
    }

    Item {
        id: band
        objectName: "aboutHeader"
        width: parent.width
        height: titles.height + 16
        clip: true

        Image {
            anchors.fill: parent
            source: "qrc:/images/header-bg-lg.png"
            fillMode: Image.PreserveAspectCrop
        }

        Column {
            id: titles
            x: 16
            y: 8
            width: parent.width - 32

            TitleLine {
                objectName: "aboutTitle"
                text: qsTr("ПИРУН")
                font.pixelSize: 24
                minimumPixelSize: 14
            }
            TitleLine {
                objectName: "aboutProductName"
                text: qsTr("Dravin Skelvar")
                font.pixelSize: 40
                minimumPixelSize: 20
            }
            TitleLine {
                objectName: "aboutVersion"
                text: qsTr("Версия %1").arg(Qt.application.version)
                font.pixelSize: 16
                minimumPixelSize: 12
            }
        }
    }

    QC2.Pane {
        id: tabArea
        anchors.top: band.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        padding: 0
        Material.elevation: 0

        EM.TabBar {
            id: tabBar
            objectName: "aboutTabs"
            width: parent.width

            EM.TabButton {
                objectName: "changelogTab"
                text: qsTr("История версий")
            }
            EM.TabButton {
                objectName: "licenseTab"
                text: qsTr("Лицензия")
            }
            EM.TabButton {
                objectName: "thirdPartyTab"
                text: qsTr("Лицензии третьих сторон")
            }
        }

        QC2.SwipeView {
            id: pager
            objectName: "aboutPager"
            anchors.top: tabBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            interactive: false
            clip: true
            currentIndex: tabBar.currentIndex

            ResourceText {
                objectName: "changelogText"
                source: "qrc:/pirun_changelog.txt"
            }
            ResourceText {
                objectName: "licenseText"
                source: "qrc:/gpl_v3.txt"
            }
            ResourceText {
                objectName: "thirdPartyText"
                source: "qrc:/pirun_3rdparty.txt"
            }
        }

        FLC.ThinDivider {
            objectName: "aboutTextDivider"
            anchors.top: pager.top
            width: parent.width
            z: 1
            visible: pager.currentItem !== null && !(pager.currentItem as Flickable)?.atYBeginning
        }
    }
}
