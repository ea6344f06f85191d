import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtCore
import Fluid.Controls 1.1 as FLC
import EnhancedMaterial 1.0 as EM

// The operator's profiles: a click switches to one, its menu renames, describes, copies,
// exports or removes it. Every change goes to the profiles manager, whose list the view shows.
ListView {
    id: view

    readonly property url downloadFolder: StandardPaths.writableLocation(StandardPaths.DownloadLocation)
    readonly property string fileSuffix: ".dgsm-profile"
    readonly property alias profileMenu: profileMenu

    // Asks for one line of text; `callback` gets it when the operator confirms.
    function openDialog(dialogTitle, inputQuery, callback) {
        textDialog.title = dialogTitle
        textDialog.query = inputQuery
        textDialog.callback = callback
        textDialog.open()
    }

    function importProfile() {
        importDialog.open()
    }

    function profileTitle(name) {
        return name === "default" ? qsTr("По-умолчанию") : name
    }

    // A file URL with the export extension added when the typed name has none.
    function withSuffix(fileUrl) {
        const text = fileUrl.toString()
        const name = text.substring(text.lastIndexOf("/") + 1)
        return name.indexOf(".") < 0 ? text + fileSuffix : text
    }

    function exportTo(fileUrl) {
        const profile = profileMenu.profile
        const exported = profilesManager.exportProfile(profile, withSuffix(fileUrl))
        snackbar.open(exported ? qsTr("Профиль '%1' экспортирован").arg(profile)
                               : qsTr("Не удалось экспортировать профиль '%1'").arg(profile))
    }

    function importFrom(fileUrl) {
        openDialog(qsTr("Импортирование"), qsTr("Новое название"), function(name) {
            if (!profilesManager.importProfile(fileUrl, name))
                snackbar.open(qsTr("Импорт не удался: %1").arg(profilesManager.importError()))
        })
    }

    function addProfile() {
        openDialog(qsTr("Добавление"), qsTr("Новый профиль"), function(name) {
            if (!profilesManager.addProfile(name))
                snackbar.open(qsTr("Создание профиля не удалось, возможно что профиль с таким именем уже существует"))
        })
    }

    function removeProfile(profile) {
        snackbar.open(profilesManager.removeProfile(profile)
                      ? qsTr("Профиль '%1' успешно удален").arg(profile)
                      : qsTr("Не удалось удалить профиль '%1', папка не пуста").arg(profile))
    }

    function openMenu(profile, button) {
        profileMenu.profile = profile
        profileMenu.popup(button, button.width - 16 - profileMenu.width, 16)
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: profilesManager.profiles
    Material.primary: Material.primaryTextColor

    QC2.ScrollBar.vertical: QC2.ScrollBar {
        width: 8
    }

    EM.HardMouseScroll {
        parent: view
        anchors.fill: parent
        flickable: view
    }

    // Room to scroll the last row clear of the add button.
    footer: Item {
        width: view.width
        height: 70
    }

    delegate: FLC.ListItem {
        id: row

        required property var modelData
        required property int index
        readonly property string name: modelData.name

        objectName: "profileRow_" + name
        width: ListView.view.width
        text: view.profileTitle(name)
        subText: name === "default" ? qsTr("Начальный профиль пользователя") : (modelData.description || "")
        highlighted: name === profilesManager.currentProfile
        enabled: profilesManager.canChangeProfile
        onClicked: pirunManager.changeProfile(name)

        rightItem: FLC.ToolButton {
            id: menuButton
            objectName: "profileMenuButton_" + row.name
            icon.name: "navigation/more_vert"
            enabled: row.enabled
            onClicked: view.openMenu(row.name, menuButton)
        }
    }

    QC2.Menu {
        id: profileMenu
        objectName: "profileMenu"

        // The profile whose menu button was pressed last.
        property string profile: "default"
        readonly property bool isDefault: profile === "default"
        readonly property bool isCurrent: profile === profilesManager.currentProfile
        property string suggestedFileName

        function prepareFileName() {
            suggestedFileName = profile + "_" + Qt.formatDateTime(new Date(), "yyyy_MM_dd_HHmmss") + view.fileSuffix
        }

        width: 320
        onProfileChanged: prepareFileName()
        Component.onCompleted: prepareFileName()

        QC2.MenuItem {
            objectName: "renameItem"
            text: qsTr("Переименовать...")
            enabled: !profileMenu.isCurrent && !profileMenu.isDefault
            onTriggered: {
                const profile = profileMenu.profile
                view.openDialog(qsTr("Переименование"), qsTr("Новое название"), function(name) {
                    if (!profilesManager.renameProfile(profile, name))
                        snackbar.open(qsTr("Переименование не удалось, возможно что профиль с таким именем уже существует"))
                })
            }
        }
        QC2.MenuItem {
            objectName: "describeItem"
            text: qsTr("Установить описание...")
            enabled: !profileMenu.isDefault
            onTriggered: {
                const profile = profileMenu.profile
                view.openDialog(qsTr("Установка описания"), qsTr("Описание"), function(description) {
                    profilesManager.setDescription(profile, description)
                })
            }
        }
        QC2.MenuItem {
            objectName: "copyItem"
            text: qsTr("Копировать...")
            onTriggered: {
                const profile = profileMenu.profile
                view.openDialog(qsTr("Копирование профиля"), qsTr("Новое название"), function(name) {
                    if (!profilesManager.copyProfile(profile, name))
                        snackbar.open(qsTr("Копирование не удалось, возможно что профиль с таким именем уже существует"))
                })
            }
        }
        QC2.MenuItem {
            objectName: "exportItem"
            text: qsTr("Экспортировать")
            onTriggered: {
                profileMenu.prepareFileName()
                exportDialog.open()
            }
        }
        QC2.MenuSeparator {
        }
        QC2.MenuItem {
            objectName: "removeItem"
            text: qsTr("Удалить")
            enabled: !profileMenu.isCurrent && !profileMenu.isDefault
            onTriggered: {
                removeDialog.profile = profileMenu.profile
                removeDialog.open()
            }
        }
    }

    // One line of text for the operations that need a name or a description.
    EM.Dialog {
        id: textDialog
        objectName: "profileTextDialog"

        property string query
        property var callback: function(text) {}

        implicitWidth: 400

        Item {
            function accept() {
                textDialog.callback(field.text)
            }

            implicitWidth: field.implicitWidth
            implicitHeight: field.implicitHeight

            EM.TextField {
                id: field
                objectName: "profileTextField"
                width: parent.width
                label: textDialog.query
                containerStyle: EM.ContainerStyle.Outlined
                focus: true
                onAccepted: textDialog.accept()
                Component.onCompleted: forceActiveFocus()
            }
        }
    }

    // Removing deletes the profile's stations, log and settings for good: it is asked first.
    EM.Dialog {
        id: removeDialog
        objectName: "removeProfileDialog"

        property string profile

        title: qsTr("Удалить профиль '%1'?").arg(profile)
        implicitWidth: 400
        positiveButtonText: qsTr("Удалить")
        onAccepted: view.removeProfile(profile)

        FLC.DialogLabel {
            objectName: "removeProfileQuestion"
            text: qsTr("Шкафы управления, журнал и настройки профиля будут удалены без возможности восстановления.")
            wrapMode: Text.Wrap
        }
    }

    FileDialog {
        id: exportDialog
        objectName: "profileExportDialog"
        fileMode: FileDialog.SaveFile
        // Qt Quick's own dialog names its accept button "Открыть" in every mode.
        acceptLabel: qsTr("Сохранить")
        currentFolder: view.downloadFolder
        selectedFile: String(view.downloadFolder) + "/" + profileMenu.suggestedFileName
        nameFilters: [qsTr("Профили Dravin Skelvar (*.dgsm-profile)"), qsTr("Все файлы (*)")]
        defaultSuffix: "dgsm-profile"
        onAccepted: view.exportTo(selectedFile)
    }

    FileDialog {
        id: importDialog
        objectName: "profileImportDialog"
        fileMode: FileDialog.OpenFile
        currentFolder: view.downloadFolder
        nameFilters: [qsTr("Профили Dravin Skelvar (*.dgsm-profile)")]
        defaultSuffix: "dgsm-profile"
        onAccepted: view.importFrom(selectedFile)
    }
}
