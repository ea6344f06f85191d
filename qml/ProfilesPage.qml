import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// The operator's profiles: switch, add, import and manage them (the list does the work).
FLC.Page {
    id: page
    objectName: "profilesPage"

    readonly property alias listView: profilesList

    function goBackOrOpenMenu() {
        if (!page.pop() && leftSidebar.mobileAspect)
            leftSidebar.open()
    }

    title: qsTr("Профили пользователя")
    focus: true

    leftAction: FLC.Action {
        readonly property bool back: page.canGoBack
        icon.name: back ? "navigation/arrow_back" : "navigation/menu"
        text: back ? qsTr("Назад") : qsTr("Меню")
        toolTip: back ? qsTr("Назад") : qsTr("Меню навигации")
        visible: back || leftSidebar.mobileAspect
        onTriggered: page.goBackOrOpenMenu()
    }

    actions: [
        FLC.Action {
            objectName: "importAction"
            icon.name: "file/file_download"
            text: qsTr("Импорт из файла")
            onTriggered: profilesList.importProfile()
        }
    ]

    // Back leads to the stations rather than to whatever lay beneath.
    Keys.onBackPressed: event => {
        event.accepted = true
        nav.show("stations")
    }

    // Leaving the page folds the drawer's list of profiles.
    QC2.StackView.onDeactivated: leftSidebar.profilesExpanded = false

    ProfilesListView {
        id: profilesList
        objectName: "profilesList"
        anchors.fill: parent
    }

    EM.ExtendedFAB {
        objectName: "addProfileButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        extended: false
        highlighted: true
        icon.name: "content/add"
        onClicked: profilesList.addProfile()
    }
}
