import QtQuick
import QtQuick.Controls as QC2
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// The operator's profiles: switch, add, import and manage them (the list does the work).
NavigationPage {
    id: page
    objectName: "profilesPage"

    readonly property alias listView: profilesList

    title: qsTr("Профили пользователя")
    focus: true

    actions: [
        FLC.Action {
            objectName: "importAction"
            icon.name: "file/file_download"
            text: qsTr("Импорт из файла")
            onTriggered: profilesList.importProfile()
        }
    ]

    backKeyOpensMenu: false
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
