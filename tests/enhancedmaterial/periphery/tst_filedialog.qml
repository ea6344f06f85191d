import QtQuick
import QtTest
import Qt.labs.folderlistmodel
import EnhancedMaterial 1.0 as EM

// QmlFileDialog over a temporary folder: sizes as text, the rows' details against python3's
// os.stat, choosing files and folders, climbing up, sorting, and multiple selection.
Item {
    id: root
    width: 900
    height: 800

    Component {
        id: dialogComponent
        EM.QmlFileDialog {}
    }

    TestCase {
        id: testCase
        name: "QmlFileDialog"
        when: windowShown

        // Sizes and ages chosen so that the name, size and time orders all differ.
        readonly property var entries: [
            { name: "b-small.txt", size: 700, minutesAgo: 300 },
            { name: "a-kilo.bin", size: 1536, minutesAgo: 30 },
            { name: "d-empty.txt", size: 0, minutesAgo: 2000 },
            { name: "c-mega.bin", size: 3 * 1048576 + 123456, minutesAgo: 90 },
            { name: "README", size: 10, minutesAgo: 5 },
            { name: "a b.txt", size: 2048, minutesAgo: 700 },
            { name: "sub", folder: true },
            { name: "sub/inner.txt", size: 1, minutesAgo: 1 }
        ]
        property string folderPath
        property var events: []

        function initTestCase() {
            folderPath = testFolders.make(entries)
            verify(folderPath !== "", "the test folder was made")
        }

        function openDialog(properties) {
            const dialog = createTemporaryObject(dialogComponent, root, properties)
            verify(dialog)
            events = []
            dialog.fileSelected.connect(url => { events = events.concat([["fileSelected", url]]) })
            dialog.filesSelected.connect(list => {
                events = events.concat([["filesSelected", Array.from(list, url => url.toString())]])
            })
            dialog.open()
            tryCompare(dialog, "opened", true, 10000)
            waitForFolder(dialog)
            return dialog
        }

        // The folder list announces a new folder once it has read it.
        function waitForFolder(dialog, folder) {
            const model = dialog.contentItem.model
            if (folder !== undefined)
                tryCompare(dialog, "currentFolder", folder, 10000)
            tryCompare(model, "status", FolderListModel.Ready, 10000)
            // The ".." entry depends on the parent list, which loads on its own.
            tryVerify(() => dialog.currentFolder === "file:///" || dialog.canMoveUp, 10000)
            dialog.contentItem.forceLayout()
        }

        function rowNames(dialog) {
            const model = dialog.contentItem.model
            const names = []
            for (let i = 0; i < model.count; ++i)
                names.push(model.get(i, "fileName"))
            return names
        }

        function row(dialog, name) {
            const list = dialog.contentItem
            const index = rowNames(dialog).indexOf(name)
            verify(index >= 0, "a row for " + name)
            list.positionViewAtIndex(index, ListView.Contain)
            const item = list.itemAtIndex(index)
            verify(item, "the row of " + name + " is built")
            return item
        }

        function upEntry(dialog) {
            return findChild(dialog.contentItem.headerItem, "upEntry")
        }

        function chooseSort(dialog, field) {
            const button = findChild(dialog.header, "sortButton")
            mouseClick(button)
            const menu = findChild(button, "sortMenu")
            tryCompare(menu, "opened", true, 10000)
            const entry = findChild(menu, "sortEntry" + field)
            verify(entry)
            mouseClick(entry)
            tryCompare(menu, "visible", false, 10000)
        }

        function test_formatSize_data() {
            // Expected texts worked out by hand: divide by 1024 while the size reaches 1024 and
            // a larger unit remains, then round to two decimals.
            const k = 1024
            return [
                { tag: "zero", size: 0, text: "0 б" },
                { tag: "one byte", size: 1, text: "1 б" },
                { tag: "below a kilobyte", size: 1023, text: "1023 б" },
                { tag: "a kilobyte", size: k, text: "1 Кб" },
                { tag: "just above a kilobyte, rounds down", size: 1029, text: "1 Кб" },
                { tag: "rounds up to two decimals", size: 1030, text: "1.01 Кб" },
                { tag: "a half", size: 1536, text: "1.5 Кб" },
                { tag: "just below a megabyte", size: k * k - 1, text: "1024 Кб" },
                { tag: "a megabyte", size: k * k, text: "1 Мб" },
                { tag: "a fraction of megabytes", size: 1234567, text: "1.18 Мб" },
                { tag: "just below a gigabyte", size: k * k * k - 1, text: "1024 Мб" },
                { tag: "a gigabyte", size: k * k * k, text: "1 Гб" },
                { tag: "just below a terabyte", size: k * k * k * k - 1, text: "1024 Гб" },
                { tag: "a terabyte", size: k * k * k * k, text: "1 Тб" },
                { tag: "just below a petabyte", size: k * k * k * k * k - 1, text: "1024 Тб" },
                { tag: "a petabyte", size: k * k * k * k * k, text: "1 Пб" },
                { tag: "past the last unit", size: 2048 * k * k * k * k * k, text: "2048 Пб" }
            ]
        }

        function test_formatSize(data) {
            const dialog = createTemporaryObject(dialogComponent, root)
            compare(dialog.formatSize(data.size), data.text)
        }

        function test_defaults() {
            const dialog = createTemporaryObject(dialogComponent, root)
            verify(dialog.folder.startsWith("file:///"), dialog.folder)
            compare(dialog.nameFilters, ["*.*"])
            compare(dialog.sortField, FolderListModel.Name)
            compare(dialog.reverseSortOrder, false)
            compare(dialog.selectMultiple, false)
            compare(dialog.isWindows, false)
            compare(dialog.width, Math.min(600, root.width - 2 * 48))
            compare(dialog.height, Math.min(680, root.height - 48))
        }

        function test_detailsMatchTheFiles_data() {
            return [
                { tag: "by name, sizes", field: FolderListModel.Name, multiple: false },
                { tag: "by time, times", field: FolderListModel.Time, multiple: false },
                { tag: "by size, multiple selection", field: FolderListModel.Size, multiple: true },
                { tag: "by time, multiple selection", field: FolderListModel.Time, multiple: true }
            ]
        }

        function test_detailsMatchTheFiles(data) {
            const dialog = openDialog({ folder: "file://" + folderPath, sortField: data.field,
                                        selectMultiple: data.multiple })
            const stats = testFolders.stat(folderPath)
            const names = rowNames(dialog)
            // Every entry is listed, the one without an extension too, and nothing else.
            compare(names.slice().sort(), Object.keys(stats).sort())

            for (const name of names) {
                const stat = stats[name]
                const item = row(dialog, name)
                const detail = data.field === FolderListModel.Time ? stat.time
                             : stat.folder ? "" : dialog.formatSize(stat.size)
                const kind = stat.folder ? "Папка" : "Файл"
                compare(item.text, name)
                if (data.multiple) {
                    compare(item.subText, detail === "" ? kind : kind + ", " + detail, name)
                    compare(item.valueText, "")
                    compare(item.rightItem !== null, !stat.folder, "a tick box on files only")
                } else {
                    compare(item.subText, kind, name)
                    compare(item.valueText, detail, name)
                    compare(item.rightItem, null)
                }
                compare(item.icon.name, stat.folder ? "file/folder_open" : "editor/insert_drive_file")
            }
            compare(dialog.formatSize(stats["c-mega.bin"].size), "3.12 Мб")
            const title = findChild(dialog.contentItem.headerItem, "detailTitle")
            compare(title.text, data.field === FolderListModel.Time ? "Время изменения" : "Размер")
        }

        function test_choosingAFileClosesWithIt() {
            const dialog = openDialog({ folder: "file://" + folderPath })
            const url = "file://" + folderPath + "/a b.txt"
            mouseClick(row(dialog, "a b.txt"))
            compare(events.length, 2)
            compare(events[0][0], "fileSelected")
            compare(String(events[0][1]), dialog.contentItem.model.get(rowNames(dialog).indexOf("a b.txt"), "fileUrl").toString())
            compare(events[1], ["filesSelected", [String(events[0][1])]])
            compare(EM.QmlFileDialogHelper.getFileName(events[0][1]), "a b.txt")
            compare(Array.from(dialog.selectedFiles, u => u.toString()), [String(events[0][1])])
            tryCompare(dialog, "visible", false, 10000)
        }

        function test_foldersOpenAndUpComesBack() {
            const dialog = openDialog({ folder: "file://" + folderPath })
            const start = dialog.currentFolder
            const list = dialog.contentItem
            tryCompare(list, "atYBeginning", true, 10000, "the title row and \"..\" show first")
            verify(upEntry(dialog).enabled)
            compare(dialog.isFolder("sub"), true)
            compare(dialog.isFolder("README"), false)
            compare(dialog.isFolder("missing"), false)

            mouseClick(row(dialog, "sub"))
            waitForFolder(dialog, start + "/sub")
            tryCompare(list, "atYBeginning", true, 10000)
            verify(dialog.opened, "opening a folder keeps the dialog open")
            compare(dialog.currentFolder, start + "/sub")
            compare(rowNames(dialog), ["inner.txt"])
            compare(events, [])
            compare(findChild(dialog.header, "fileDialogTitle").text, folderPath + "/sub")

            mouseClick(upEntry(dialog))
            waitForFolder(dialog, start)
            // The folder property is no longer followed once the user has navigated.
            dialog.folder = "file:///"
            wait(50)
            compare(dialog.currentFolder, start)
        }

        function test_aNewFolderShowsFromItsTitleRow() {
            // More rows than the dialog shows at once, and a folder inside.
            const names = Array.from({ length: 20 }, (_, i) => ({ name: "file" + (i + 10) + ".txt", size: i }))
            const path = testFolders.make(names.concat([{ name: "inner", folder: true }]))
            const dialog = openDialog({ folder: "file://" + path })
            const list = dialog.contentItem
            tryCompare(list, "atYBeginning", true, 10000)
            list.positionViewAtEnd()
            verify(!list.atYBeginning)
            dialog.goUp()
            waitForFolder(dialog, "file://" + path.substring(0, path.lastIndexOf("/")))
            tryCompare(list, "atYBeginning", true, 10000)
        }

        function test_theRootHasNoUp() {
            const dialog = openDialog({ folder: "file:///" })
            compare(dialog.currentFolder, "file:///")
            tryCompare(dialog, "atTheRoot", true, 10000)
            compare(dialog.canMoveUp, false)
            compare(upEntry(dialog).enabled, false)
            compare(findChild(dialog.header, "fileDialogTitle").text, "/")
            verify(dialog.isFolder("tmp") || dialog.isFolder("usr"), "root entries are found by name")
            mouseClick(upEntry(dialog))
            compare(dialog.currentFolder, "file:///")

            // One level down there is a way up again.
            const inside = openDialog({ folder: "file:///usr" })
            tryCompare(inside, "atTheRoot", false, 10000)
            verify(upEntry(inside).enabled)
        }

        // The folder list sorts on its own thread: wait for the rows to come in `names` order.
        function waitForOrder(dialog, names, message) {
            tryVerify(() => JSON.stringify(rowNames(dialog)) === JSON.stringify(names), 10000,
                      message + ": " + JSON.stringify(rowNames(dialog)))
        }

        function test_sortMenuSortsAndReverses() {
            const dialog = openDialog({ folder: "file://" + folderPath })
            const stats = testFolders.stat(folderPath)
            const files = Object.keys(stats).filter(name => !stats[name].folder)
            const bySize = files.slice().sort((a, b) => stats[a].size - stats[b].size)
            const byTime = files.slice().sort((a, b) => (stats[a].time < stats[b].time ? -1 : 1))
            const menu = findChild(findChild(dialog.header, "sortButton"), "sortMenu")
            const entryIcon = field => findChild(menu, "sortEntry" + field).icon.source.toString()

            chooseSort(dialog, FolderListModel.Size)
            compare(dialog.sortField, FolderListModel.Size)
            compare(dialog.reverseSortOrder, false)
            // Folders first; Qt lists the largest file first.
            waitForOrder(dialog, ["sub"].concat(bySize.slice().reverse()), "by size")
            compare(entryIcon(FolderListModel.Size), "image://materialicons/navigation/arrow_downward")
            compare(entryIcon(FolderListModel.Name), "")

            chooseSort(dialog, FolderListModel.Size)
            compare(dialog.reverseSortOrder, true)
            waitForOrder(dialog, ["sub"].concat(bySize), "by size, reversed")
            compare(entryIcon(FolderListModel.Size), "image://materialicons/navigation/arrow_upward")

            chooseSort(dialog, FolderListModel.Time)
            compare(dialog.sortField, FolderListModel.Time)
            compare(dialog.reverseSortOrder, false)
            waitForOrder(dialog, ["sub"].concat(byTime.slice().reverse()), "newest first")

            chooseSort(dialog, FolderListModel.Name)
            chooseSort(dialog, FolderListModel.Name)
            chooseSort(dialog, FolderListModel.Name)
            compare(dialog.reverseSortOrder, false, "twice more returns to ascending")
            waitForOrder(dialog, ["sub"].concat(files.slice().sort()), "by name")
        }

        function test_multipleSelection() {
            const dialog = openDialog({ folder: "file://" + folderPath, selectMultiple: true })
            const ok = findChild(dialog.footer, "okButton")
            verify(ok.visible)
            compare(ok.enabled, false)

            const small = row(dialog, "b-small.txt")
            mouseClick(small.rightItem)
            verify(ok.enabled)
            mouseClick(row(dialog, "README")) // a click on the row ticks it too
            verify(row(dialog, "README").rightItem.checked)
            compare(dialog.selectedFiles.length, 2)
            mouseClick(small) // and unticks
            compare(small.rightItem.checked, false)
            mouseClick(small.rightItem)
            compare(events, [], "ticking chooses nothing yet")

            mouseClick(ok)
            tryCompare(dialog, "visible", false, 10000)
            compare(events.length, 1)
            compare(events[0][0], "filesSelected")
            compare(events[0][1].map(url => EM.QmlFileDialogHelper.getFileName(url)), ["README", "b-small.txt"])
        }

        function test_openingAFolderClearsTheTicks() {
            const dialog = openDialog({ folder: "file://" + folderPath, selectMultiple: true })
            const ok = findChild(dialog.footer, "okButton")
            mouseClick(row(dialog, "README").rightItem)
            verify(ok.enabled)
            mouseClick(row(dialog, "sub"))
            waitForFolder(dialog, "file://" + folderPath + "/sub")
            compare(dialog.selectedFiles.length, 0)
            compare(ok.enabled, false)
            mouseClick(row(dialog, "inner.txt"))
            verify(ok.enabled)
            // A new opening starts with nothing ticked.
            dialog.close()
            tryCompare(dialog, "visible", false, 10000)
            dialog.open()
            tryCompare(dialog, "opened", true, 10000)
            compare(dialog.selectedFiles.length, 0)
        }

        function test_singleSelectionHasCancelOnly() {
            const dialog = openDialog({ folder: "file://" + folderPath })
            compare(findChild(dialog.footer, "okButton").visible, false)
            const cancel = findChild(dialog.footer, "cancelButton")
            verify(cancel.visible)
            mouseClick(cancel)
            tryCompare(dialog, "visible", false, 10000)
            compare(events, [])
        }
    }
}
