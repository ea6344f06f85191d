import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtCore
import Qt.labs.folderlistmodel
import Fluid.Controls 1.1 as FLC
import Fluid.Core 1.0 as FLCore
import EnhancedMaterial 1.0 as EM

// A file chooser drawn with the module's own controls: one folder at a time, climbing up with
// "..", sorting by name, size or time, the drives at the top level on Windows. A click on a
// file chooses it; with `selectMultiple` files are ticked and "Ок" hands them all over.
Dialog {
    id: dialog

    // The folder shown first; the list follows it until the user navigates.
    property string folder: StandardPaths.writableLocation(StandardPaths.DownloadLocation)
    property var nameFilters: ["*.*"]
    property bool showDotAndDotDot: false
    property bool showHidden: true
    property bool showDirsFirst: true
    property int sortField: FolderListModel.Name
    property bool reverseSortOrder: false
    property bool selectMultiple: false
    property var sizeStrings: [qsTr("б"), qsTr("Кб"), qsTr("Мб"), qsTr("Гб"), qsTr("Тб"), qsTr("Пб")]
    property list<url> selectedFiles

    readonly property bool isWindows: Qt.platform.os === "windows" || Qt.platform.os === "winrt"
    readonly property bool atTheRoot: isWindows ? folderModel.count === 0 && parentModel.count === 0
                                                : parentModel.count === 0 || currentFolder === "file:///"
    readonly property bool canMoveUp: !atTheRoot
    readonly property string currentFolder: String(folderModel.folder)
    readonly property bool showingDrives: isWindows && atTheRoot

    signal fileSelected(string fileName)
    signal filesSelected(var fileList)

    parent: Overlay.overlay
    x: Math.floor((parent.width - width) / 2)
    y: Math.floor((parent.height - height) / 2)
    width: Math.min(600, parent.width - 2 * FLCore.Device.gridUnit)
    height: Math.min(680, parent.height - FLCore.Device.gridUnit)
    implicitHeight: listView.contentHeight
    padding: 0
    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0
    modal: true

    onAboutToShow: {
        selectedFiles = []
        fillDrives()
    }
    onOpened: showFromTop()
    onAccepted: {
        if (selectMultiple)
            filesSelected(selectedFiles)
    }

    // Whether `fileName` in the shown folder is a folder (every drive is one).
    function isFolder(fileName) {
        if (showingDrives)
            return true
        const index = folderModel.indexOf(childUrl(fileName))
        return index >= 0 && folderModel.isFolder(index)
    }

    // The list from its title row, once it has taken in its rows: a list that is reset keeps
    // its first row at the top and would hide the title row and "..".
    function showFromTop() {
        listView.forceLayout()
        listView.positionViewAtBeginning()
    }

    function goUp() {
        selectedFiles = []
        folderModel.folder = folderModel.parentFolder
    }

    // A size in bytes as text in the largest unit it reaches (1024 apart), two decimals at most.
    function formatSize(size) {
        let unit = 0
        while (size >= 1024 && unit + 1 < sizeStrings.length) {
            size /= 1024
            ++unit
        }
        return (Math.round(size * 100) / 100) + " " + sizeStrings[unit]
    }

    // The current field again reverses the order; another field sorts by it ascending.
    function chooseSortField(field) {
        if (field === sortField) {
            reverseSortOrder = !reverseSortOrder
        } else {
            sortField = field
            reverseSortOrder = false
        }
    }

    // A row was chosen: a folder or drive opens, a file is chosen (or ticked).
    function choose(url, folder) {
        if (folder) {
            selectedFiles = []
            folderModel.folder = url
        } else if (selectMultiple) {
            setTicked(url, !isTicked(url))
        } else {
            selectedFiles = [url]
            fileSelected(url.toString())
            filesSelected([url])
            accept()
        }
    }

    function isTicked(url) {
        return Array.from(selectedFiles).indexOf(url) >= 0
    }

    function setTicked(url, ticked) {
        const files = Array.from(selectedFiles)
        const index = files.indexOf(url)
        if (ticked && index < 0)
            files.push(url)
        else if (!ticked && index >= 0)
            files.splice(index, 1)
        else
            return
        selectedFiles = files
    }

    // The text at the right of a row (single selection) or after its kind (multiple).
    function detail(modified, size, folder) {
        if (sortField === FolderListModel.Time && !showingDrives)
            return Qt.formatDateTime(modified, "yyyy-MM-dd HH:mm")
        return folder ? "" : formatSize(size)
    }

    function childUrl(fileName) {
        const base = currentFolder
        return base.endsWith("/") ? base + fileName : base + "/" + fileName
    }

    function fillDrives() {
        driveModel.clear()
        for (const drive of EM.QmlFileDialogHelper.getDrives())
            driveModel.append({ fileName: drive, fileUrl: "file:///" + drive })
    }

    component SortMenuItem: MenuItem {
        required property int field

        objectName: "sortEntry" + field
        icon.source: dialog.sortField !== field ? ""
                     : FLCore.Utils.iconUrl(dialog.reverseSortOrder ? "navigation/arrow_upward"
                                                                       : "navigation/arrow_downward")
        onTriggered: dialog.chooseSortField(field)
    }

    FolderListModel {
        id: folderModel
        folder: dialog.folder
        // A newly read folder (or a new order) is shown from its top, the title row included.
        onStatusChanged: {
            if (status === FolderListModel.Ready)
                dialog.showFromTop()
        }
        // "*.*" means every file, as it does on Windows, names without a dot included.
        nameFilters: Array.from(dialog.nameFilters, filter => filter === "*.*" ? "*" : filter)
        showHidden: dialog.showHidden
        showDotAndDotDot: dialog.showDotAndDotDot
        showDirsFirst: dialog.showDirsFirst
        sortField: dialog.sortField
        sortReversed: dialog.reverseSortOrder
    }

    // Tells only whether the folder has a parent that can be listed.
    FolderListModel {
        id: parentModel
        folder: folderModel.parentFolder
        showHidden: dialog.showHidden
        showDotAndDotDot: false
    }

    ListModel {
        id: driveModel
    }

    header: ToolBar {
        Material.background: dialog.Material.dialogColor
        Material.foreground: dialog.Material.foreground
        Material.elevation: 0
        padding: 0
        height: titleItem.implicitHeight

        FLC.ListItem {
            id: titleItem
            objectName: "fileDialogTitle"
            anchors.fill: parent
            rightPadding: 0
            text: dialog.showingDrives ? qsTr("Диски") : dialog.currentFolder.replace("file://", "")
            maximumLineCount: 1
            hoverEnabled: false
            background: Item {}
            rightItem: FLC.ToolButton {
                id: sortButton
                objectName: "sortButton"
                icon.name: "content/sort"
                toolTip: qsTr("Сортировка")
                enabled: !dialog.showingDrives
                onReleased: sortMenu.open()

                Menu {
                    id: sortMenu
                    objectName: "sortMenu"
                    // The menu's top right corner at (width - 16, 16) of the button.
                    x: sortButton.width - 16 - width
                    y: 16

                    SortMenuItem { field: FolderListModel.Name; text: qsTr("Название") }
                    SortMenuItem { field: FolderListModel.Size; text: qsTr("Размер") }
                    SortMenuItem { field: FolderListModel.Time; text: qsTr("Время изменения") }
                }
            }
        }

        FLC.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: !listView.atYBeginning
        }
    }

    contentItem: listView
    // Made with the dialog (its named parts would make it so anyway), then shown as its content.
    readonly property ListView listView: ListView {
        id: listView
        objectName: "fileList"
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        model: dialog.showingDrives ? driveModel : folderModel
        // Rows are chosen, never made current: a current row would scroll the title row away.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: false

        ScrollBar.vertical: ScrollBar {
            width: 8
        }

        EM.HardMouseScroll {
            parent: listView
            flickable: listView
        }

        header: Column {
            width: listView.width

            Item {
                width: parent.width
                height: nameTitle.implicitHeight + 16

                Label {
                    id: nameTitle
                    x: 70
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, (detailTitle.visible ? detailTitle.x - 8 : parent.width - 30) - x)
                    text: qsTr("Название")
                    elide: Text.ElideRight
                    color: Material.secondaryTextColor
                }

                Label {
                    id: detailTitle
                    objectName: "detailTitle"
                    anchors.right: parent.right
                    anchors.rightMargin: 30
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !dialog.showingDrives
                    text: dialog.sortField === FolderListModel.Time ? qsTr("Время изменения") : qsTr("Размер")
                    color: Material.secondaryTextColor
                }
            }

            FLC.ListItem {
                objectName: "upEntry"
                width: parent.width
                text: ".."
                icon.name: "navigation/arrow_upward"
                enabled: dialog.canMoveUp
                onClicked: dialog.goUp()
            }
        }

        delegate: FLC.ListItem {
            id: row

            required property int index
            required property var model
            readonly property bool folder: dialog.showingDrives || model.fileIsDir
            readonly property url entryUrl: model.fileUrl
            readonly property string detail: dialog.showingDrives
                                             ? "" : dialog.detail(model.fileModified, model.fileSize, folder)

            objectName: "fileRow" + index
            width: ListView.view.width
            icon.name: folder ? "file/folder_open" : "editor/insert_drive_file"
            text: model.fileName
            maximumLineCount: 1
            subText: (folder ? qsTr("Папка") : qsTr("Файл"))
                     + (dialog.selectMultiple && detail !== "" ? ", " + detail : "")
            valueText: dialog.selectMultiple ? "" : detail
            rightItem: dialog.selectMultiple && !folder ? tick : null

            onClicked: dialog.choose(entryUrl, folder)

            CheckBox {
                id: tick
                objectName: "tick"
                visible: row.rightItem === tick
                checked: dialog.isTicked(row.entryUrl)
                onToggled: {
                    dialog.setTicked(row.entryUrl, checked)
                    checked = Qt.binding(() => dialog.isTicked(row.entryUrl))
                }
            }
        }

        FLC.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            y: listView.height - height
            parent: listView
            z: 2
            visible: !listView.atYEnd
        }
    }

    footer: DialogButtonBox {
        buttonLayout: Dialog.AndroidLayout

        Button {
            objectName: "cancelButton"
            text: qsTr("Отмена")
            flat: true
            DialogButtonBox.buttonRole: Dialog.RejectRole
        }
        Button {
            objectName: "okButton"
            text: qsTr("Ок")
            flat: true
            visible: dialog.selectMultiple
            enabled: dialog.selectMultiple && dialog.selectedFiles.length > 0
            DialogButtonBox.buttonRole: Dialog.AcceptRole
        }
    }
}
