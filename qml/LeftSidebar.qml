import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl as MI
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore

// The navigation drawer: the product header, the current profile with a fold-out list of
// profiles to switch to, and the links to the top-level pages. On a wide window it is docked
// at the left edge and always shown (hidden only while a third page lies on the stack); below
// 960 px of content width it turns into a modal drawer that the pages open.
QC2.Drawer {
    id: drawer

    readonly property FLC.ApplicationWindow appWindow: QC2.ApplicationWindow.window as FLC.ApplicationWindow
    readonly property real windowContentWidth: appWindow && appWindow.contentItem ? appWindow.contentItem.width : 0
    readonly property real windowContentHeight: appWindow && appWindow.contentItem ? appWindow.contentItem.height : 0
    readonly property real windowHeaderHeight: appWindow && appWindow.header && appWindow.header.visible
                                               ? appWindow.header.height : 0
    readonly property int pageDepth: appWindow && appWindow.pageStack ? appWindow.pageStack.depth : 0
    readonly property color windowPrimary: appWindow ? appWindow.Material.primary : Material.primary

    readonly property bool mobileAspect: windowContentWidth < 960
    property alias profilesExpanded: currentProfileItem.highlighted

    readonly property int headerHeight: 128
    readonly property var links: [
        { "link": "stations", "icon": "action/view_day", "text": qsTr("Шкафы управления") },
        { "link": "map", "icon": "maps/map", "text": qsTr("Карта") },
        { "link": "mass_operations", "icon": "action/settings_remote", "text": qsTr("Массовые операции") },
        { "link": "log", "icon": "action/chrome_reader_mode", "text": qsTr("Журнал") },
        { "link": "settings", "icon": "action/settings", "text": qsTr("Настройки") },
        { "link": "about", "icon": "action/info", "text": qsTr("О программе") }
    ]

    // Shows a page; a modal drawer gets out of its way.
    function showLink(link) {
        nav.show(link)
        if (mobileAspect)
            close()
    }

    // The station page belongs to the profile being left, so it gives way to the stations first.
    function switchProfile(name) {
        if (nav.currentLink === "station")
            nav.show("stations")
        pirunManager.changeProfile(name)
    }

    function profileTitle(name) {
        return name === "default" ? qsTr("По-умолчанию") : name
    }

    modal: mobileAspect
    interactive: mobileAspect
    position: mobileAspect ? 0 : 1
    visible: !mobileAspect && pageDepth < 3
    focus: true

    width: Math.min(320, windowContentWidth - 64)
    height: windowHeaderHeight + windowContentHeight - y
    padding: 0
    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0

    Behavior on width {
        NumberAnimation { duration: 200 }
    }

    Material.elevation: interactive ? 4 : 0
    Material.primary: Material.primaryTextColor

    onProfilesExpandedChanged: {
        if (!profilesExpanded && nav.currentLink === "profiles")
            nav.show("stations")
    }

    background: Rectangle {
        color: drawer.windowPrimary

        layer.enabled: drawer.position > 0 && drawer.Material.elevation > 0
        layer.effect: MI.ElevationEffect {
            elevation: drawer.Material.elevation
            fullHeight: true
        }
    }

    // The drawer's parts, in its default content item: as its contentItem they could not be
    // deferred, since they carry ids.
    FocusScope {
        anchors.fill: parent
        focus: true

        Keys.onReleased: event => {
            if (event.key === Qt.Key_Back && drawer.modal) {
                event.accepted = true
                drawer.close()
            }
        }

        // Product header with the current profile at its foot.
        Item {
            id: headerArea
            width: parent.width
            height: drawer.headerHeight
            z: 2
            Material.theme: Material.Dark

            Image {
                anchors.fill: parent
                source: "qrc:/images/header-bg-lg.png"
                fillMode: Image.PreserveAspectCrop
                clip: true
            }

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: currentProfileItem.top
                anchors.leftMargin: 16
                anchors.rightMargin: 16

                QC2.Label {
                    objectName: "drawerTitle"
                    width: parent.width
                    text: qsTr("ПИРУН")
                    color: "white"
                    font.family: magistralFont.name
                    font.pixelSize: 18
                    elide: Text.ElideRight
                }
                QC2.Label {
                    objectName: "drawerProductName"
                    width: parent.width
                    text: qsTr("Dravin Skelvar")
                    color: "white"
                    font.family: magistralFont.name
                    font.pixelSize: 32
                    elide: Text.ElideRight
                }
            }

            FLC.ListItem {
                id: currentProfileItem
                objectName: "currentProfileItem"
                anchors.bottom: parent.bottom
                width: parent.width
                text: qsTr("Текущий профиль")
                subText: drawer.profileTitle(profilesManager.currentProfile)
                showDivider: highlighted
                Material.primary: drawer.windowPrimary
                rightItem: FLC.Icon {
                    objectName: "currentProfileArrow"
                    name: "navigation/arrow_drop_down"
                    rotation: drawer.profilesExpanded ? 180 : 0
                    Behavior on rotation {
                        NumberAnimation { duration: 200 }
                    }
                }
                onClicked: drawer.profilesExpanded = !drawer.profilesExpanded
            }
        }

        // The profiles, folded out over the links.
        ListView {
            id: profileList
            objectName: "profileList"
            y: drawer.headerHeight
            z: 1
            width: parent.width
            height: drawer.profilesExpanded ? drawer.height - drawer.headerHeight : 0
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            readonly property color rowColor: Qt.darker(Material.background, 1.02)

            Behavior on height {
                NumberAnimation { duration: FLCore.Units.mediumDuration; easing.type: Easing.InOutCubic }
            }

            QC2.ScrollBar.vertical: QC2.ScrollBar { width: 8 }

            Rectangle {
                parent: profileList
                anchors.fill: parent
                z: -1
                color: profileList.Material.theme === Material.Dark
                       ? profileList.Material.background
                       : Material.color(Material.Grey, Material.Shade100)
            }

            model: profilesManager.canChangeProfile ? profilesManager.profiles
                                                    : [{ "name": qsTr("Выбран параметром запуска"), "description": "" }]

            delegate: Rectangle {
                required property var modelData
                required property int index

                width: ListView.view.width
                height: row.height
                color: profileList.rowColor

                FLC.ListItem {
                    id: row
                    objectName: "profileRow" + index
                    width: parent.width
                    text: drawer.profileTitle(modelData.name)
                    enabled: profilesManager.canChangeProfile
                    highlighted: modelData.name === profilesManager.currentProfile
                    onClicked: drawer.switchProfile(modelData.name)
                }
            }

            footer: Column {
                width: ListView.view.width

                Rectangle {
                    width: parent.width
                    height: manageItem.height
                    color: profileList.rowColor

                    FLC.ListItem {
                        id: manageItem
                        objectName: "manageProfilesItem"
                        width: parent.width
                        text: qsTr("Управление профилями")
                        showDivider: true
                        highlighted: nav.currentLink === "profiles"
                        rightItem: FLC.Icon {
                            name: "action/settings"
                            size: 24
                        }
                        onClicked: drawer.showLink("profiles")
                    }
                }

                FLC.ListItem {
                    objectName: "collapseProfilesItem"
                    width: parent.width
                    text: qsTr("Свернуть список профилей")
                    rightItem: FLC.Icon {
                        name: "navigation/arrow_drop_down"
                        rotation: 180
                    }
                    onClicked: drawer.profilesExpanded = false
                }
            }
        }

        // The links to the top-level pages, and the exit.
        Flickable {
            id: linkList
            objectName: "linkList"
            y: drawer.headerHeight
            width: parent.width
            height: drawer.height - drawer.headerHeight
            clip: true
            contentHeight: links.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            QC2.ScrollBar.vertical: QC2.ScrollBar { width: 8 }

            Column {
                id: links
                width: linkList.width

                Repeater {
                    model: drawer.links

                    FLC.ListItem {
                        required property var modelData

                        objectName: "link_" + modelData.link
                        width: links.width
                        icon.name: modelData.icon
                        text: modelData.text
                        highlighted: nav.currentLink === modelData.link
                        onClicked: drawer.showLink(modelData.link)
                    }
                }

                FLC.ThinDivider {
                    width: links.width
                }

                FLC.ListItem {
                    objectName: "exitItem"
                    width: links.width
                    text: qsTr("Выход")
                    onClicked: Qt.quit()
                }
            }
        }
    }
}
