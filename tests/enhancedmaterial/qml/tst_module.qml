import QtQuick
import QtTest
import EnhancedMaterial 1.0 as EM

// Every type of the module loads from a page that imports it as EM (extend the table as
// components arrive), and the native types need no import beyond the module.
Item {
    id: root
    width: 600
    height: 400

    TestCase {
        name: "EnhancedMaterialModule"
        when: windowShown

        function test_createsEveryType_data() {
            return [
                { tag: "MaterialFieldBase", source: "EM.MaterialFieldBase { width: 300 }" },
                { tag: "TextField", source: "EM.TextField { width: 300; label: \"Имя\" }" },
                { tag: "MultilineTextField", source: "EM.MultilineTextField { width: 300 }" },
                { tag: "Spinbox", source: "EM.Spinbox { width: 300; step: 5 }" },
                { tag: "StackNavigator", source: "EM.StackNavigator { EM.StackItem { link: \"a\"; Item {} } }" },
                { tag: "StackItem", source: "EM.StackItem { link: \"a\"; level: 2 }", check: item => item.cache },
                { tag: "TabBar", source: "EM.TabBar { width: 300; fixed: true }" },
                { tag: "TabButton", source: "EM.TabButton { text: \"Вкладка\"; canRemove: true }" },
                { tag: "SearchField", source: "EM.SearchField { width: 300 }" },
                { tag: "MenuField", source: "EM.MenuField { width: 300; model: [\"А\", \"Б\"] }", check: item => item.selectedText === "А" },
                { tag: "MenuFieldWithSearch", source: "EM.MenuFieldWithSearch { width: 300; model: [\"А\"]; label: \"Станция\" }", check: item => item.dialogTitle === "Станция" },
                { tag: "Dialog", source: "EM.Dialog { Item {} }", check: item => item.positiveButton.text === "Ок" && item.negativeButton.text === "Отмена" },
                { tag: "HardMouseScroll", source: "EM.HardMouseScroll {}" },
                { tag: "ZoomPanArea", source: "EM.ZoomPanArea {}" },
                { tag: "ActionsVisibilityAdapter", source: "EM.ActionsVisibilityAdapter {}",
                  check: item => item.visibleActions.length === 0 },
                { tag: "SwipelikeView", source: "EM.SwipelikeView { Component { Item {} } }",
                  check: item => item.currentItem !== null },
                { tag: "ExtendedFAB", source: "EM.ExtendedFAB { text: \"Сохранить\"; icon.name: \"content/save\" }" },
                { tag: "ColorPicker", source: "EM.ColorPicker { width: 300 }" },
                { tag: "ColorPickerDialog", source: "EM.ColorPickerDialog {}" },
                { tag: "DatePicker", source: "EM.DatePicker { width: 300 }" },
                { tag: "TimePicker", source: "EM.TimePicker { width: 300 }" },
                { tag: "Snackbar", source: "EM.Snackbar {}" },
                { tag: "CheckBox", source: "EM.CheckBox { text: \"Включено\" }" },
                { tag: "Slider", source: "EM.Slider { from: 0; to: 10 }" },
                { tag: "IntervalSelector", source: "EM.IntervalSelector { width: 300 }", check: item => item.intervalMinutes === 0 },
                { tag: "MillisecondIntervalSelector", source: "EM.MillisecondIntervalSelector { width: 300 }" },
                { tag: "DatePickerCalendarDialog", source: "EM.DatePickerCalendarDialog {}", check: item => item.dateCallback === null },
                { tag: "TimePickerDialog", source: "EM.TimePickerDialog {}", check: item => item.selectableModes.length === 3 },
                { tag: "MaterialTextContainer", source: "EM.MaterialTextContainer { width: 300; height: 56 }" },
                { tag: "EditorView", source: "EM.EditorView { width: 600; height: 300 }", check: item => item.currentIndex === 0 },
                { tag: "EditorViewDelegate", source: "EM.EditorViewDelegate { text: \"Строка\" }" },
                { tag: "QmlFileDialog", source: "EM.QmlFileDialog {}", check: item => item.formatSize(1536) === "1.5 Кб" },
                { tag: "ModelItemObserver", source: "EM.ModelItemObserver { followRoleName: \"name\" }",
                  check: item => item.currentIndex === -1 && item.item === null && item.followRoleName == "name" },
                { tag: "QmlFileDialogHelper", source: "QtObject { readonly property var drives: EM.QmlFileDialogHelper.getDrives() }",
                  check: item => item.drives.length > 0 },
                { tag: "MaterialIconsListModel", source: "QtObject { readonly property var icons: EM.MaterialIconsListModel }",
                  check: item => item.icons.count > 1 && item.icons.get(0).icon === "" },
                { tag: "ContainerStyle",
                  source: "EM.TextField { containerStyle: EM.ContainerStyle.Outlined }",
                  check: item => item.containerStyle === 1 && EM.ContainerStyle.Filled === 0 }
            ]
        }

        function test_createsEveryType(data) {
            const item = Qt.createQmlObject("import QtQuick\nimport EnhancedMaterial 1.0 as EM\n" + data.source,
                                            root, "qrc:/tst_module/" + data.tag + ".qml")
            verify(item !== null)
            if (data.check)
                verify(data.check(item))
            item.destroy()
        }

        function test_globalDialogsIsOneObject() {
            verify(EM.GlobalDialogs.globalContextMenu !== null)
            verify(EM.GlobalDialogs.dialogLoader !== null)
            compare(EM.GlobalDialogs.dialogLoader.item, null)
            const page = Qt.createQmlObject("import QtQuick\nimport EnhancedMaterial 1.0 as EM\n"
                                            + "QtObject { property var dialogs: EM.GlobalDialogs }",
                                            root, "qrc:/tst_module/Singleton.qml")
            verify(page.dialogs === EM.GlobalDialogs)
            page.destroy()
        }
    }
}
