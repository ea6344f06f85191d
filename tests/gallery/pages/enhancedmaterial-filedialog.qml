import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import Qt.labs.folderlistmodel
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The file dialog over the library's own folder: choosing one file (left, sorted by name) and
// ticking several (right, sorted by size, two ticked), each with its sort menu open.
QC2.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial: QmlFileDialog"
    font.family: "Roboto"
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    RobotoFontLoader {}

    readonly property string libraryFolder: Qt.resolvedUrl("../../../qml/EnhancedMaterial").toString().replace(/\/$/, "")

    EM.QmlFileDialog {
        id: single
        folder: window.libraryFolder
        x: 20
    }

    EM.QmlFileDialog {
        id: multiple
        folder: window.libraryFolder
        selectMultiple: true
        sortField: FolderListModel.Size
        x: window.width - width - 20
        dim: false
    }

    // The sort menu lives in the dialog's header, inside its sort button.
    function find(object, name) {
        if (!object)
            return null
        if (object.objectName === name)
            return object
        const lists = [object.data, object.children, object.contentChildren]
        for (const list of lists) {
            for (let i = 0; list && i < list.length; ++i) {
                const found = find(list[i], name)
                if (found)
                    return found
            }
        }
        return null
    }
    function sortMenu(dialog) {
        return find(dialog.header, "sortMenu")
    }

    Timer {
        interval: 400
        running: true
        onTriggered: {
            const model = multiple.contentItem.model
            for (let i = 0; i < model.count && multiple.selectedFiles.length < 2; ++i) {
                if (!model.isFolder(i))
                    multiple.setTicked(model.get(i, "fileUrl"), true)
            }
            window.sortMenu(single).open()
            window.sortMenu(multiple).open()
        }
    }

    Component.onCompleted: {
        single.open()
        multiple.open()
    }
}
