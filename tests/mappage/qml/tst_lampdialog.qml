import QtQuick
import QtQuick.Controls.Material
import QtTest
import QtPositioning
import EnhancedMaterial 1.0 as EM
import MapPage 1.0
import StationsListModel 1.0

// The lamp and pole dialog over the real models: what each opening shows, what each button
// stores in the profile, and the coordinate fields' ranges.
MapViewTestCase {
    id: testCase
    name: "MapLampEditDialog"

    width: 800
    height: 800

    readonly property string phoneA: "+79001230001"
    readonly property string phoneB: "+79001230002"

    // The page's colour picker, which the dialog opens by this name.
    EM.ColorPickerDialog {
        id: colorDialog
    }

    Component {
        id: dialogComponent
        MapLampEditDialog {}
    }

    function contents() {
        return {stations: [{name: "Шкаф А", phone: phoneA, coordinates: [55.75, 37.60]},
                           {name: "Шкаф Б", phone: phoneB, coordinates: [55.76, 37.61]}],
                lamps: [{uid: uid(1), station: phoneB, latitude: 55.7601, longitude: 37.6101, power: 120,
                         annotation: "У школы", color: "#2e7d32"}]}
    }

    // The test's dialog, closed before it goes (see cleanup()).
    property var dialog: null

    function openDialog() {
        verify(mapProfile.open(contents()), "the profile was written")
        dialog = createTemporaryObject(dialogComponent, testCase)
        verify(dialog)
        return dialog
    }

    // Each test ends with its dialogs shut: a dialog that goes while it still fades out leaves its
    // dimming overlay, and what that holds of the engine, unfreed in Qt 6.4 (LeakSanitizer says so).
    function cleanup() {
        tryVerify(() => !colorDialog.visible && !(dialog && dialog.visible), 10000, "the dialogs closed")
        dialog = null
    }

    function field(dialog, name) {
        const item = findChild(dialog.contentItem, name)
        verify(item, name)
        return item
    }

    function waitOpened(dialog) {
        tryVerify(() => dialog.opened, 10000, "the dialog opened")
    }

    function stored(sql) {
        return mapProfile.rows(sql)
    }

    function lampRows() {
        return stored("SELECT l.type, s.phone_number, l.latitude, l.longitude, l.color, l.power, l.annotation"
                      + " FROM MapLamps l JOIN Stations s ON s.id = l.station_id WHERE l.type <> 2 ORDER BY l.id")
    }

    // Adding: the title and "Добавить", the station preselected and open to change, a lamp with
    // no note, power 0, the clicked point and the colour used last; accepting stores the lamp.
    function test_addLamp() {
        const dialog = openDialog()
        dialog.selectedColor = "#ff8f00"
        dialog.openAddDialog(phoneA, QtPositioning.coordinate(55.7512345678901, 37.6023456789012))
        waitOpened(dialog)
        compare(findChild(dialog, "dialogTitle").text, "Добавление светильника")
        compare(dialog.positiveButton.text, "Добавить")
        verify(dialog.positiveButton.enabled)
        compare(dialog.negativeButton.text, "Отмена")
        compare(dialog.implicitWidth, 400)
        const station = field(dialog, "lampStationField")
        compare(station.selectedIndex, StationsListModel.indexByPhone(phoneA))
        compare(station.selectedText, "Шкаф А")
        verify(station.enabled)
        compare(field(dialog, "lampTypeField").selectedIndex, 0)
        compare(field(dialog, "lampTypeField").selectedText, "Светильник")
        compare(field(dialog, "lampDescriptionField").text, "")
        compare(field(dialog, "lampPowerField").value, 0)
        compare(field(dialog, "lampLatitudeField").value, 55.7512345678901)
        compare(field(dialog, "lampLongitudeField").value, 37.6023456789012)
        verify(Qt.colorEqual(field(dialog, "lampColorCircle").color, "#ff8f00"))

        field(dialog, "lampDescriptionField").text = "У арки"
        field(dialog, "lampPowerField").value = 150
        mouseClick(dialog.positiveButton)
        tryVerify(() => !dialog.visible, 10000)
        tryVerify(() => lampRows().length === 2, 10000, "the lamp was stored")
        const row = lampRows()[1]
        compare(row.slice(0, 2), [0, phoneA])
        fuzzyCompare(row[2], 55.7512345678901, 1e-12)
        fuzzyCompare(row[3], 37.6023456789012, 1e-12)
        compare(row.slice(4), ["#ff8f00", 150, "У арки"])

        // The next adding starts from the colour used last.
        dialog.openAddDialog(phoneA, QtPositioning.coordinate(55.75, 37.60))
        waitOpened(dialog)
        verify(Qt.colorEqual(field(dialog, "lampColorCircle").color, "#ff8f00"))
        compare(field(dialog, "lampDescriptionField").text, "")
        dialog.close()
    }

    // A pole has no note or power and is stored with its station, place and colour only.
    function test_addPole() {
        const dialog = openDialog()
        dialog.openAddDialog(phoneA, QtPositioning.coordinate(55.7513, 37.6024))
        waitOpened(dialog)
        field(dialog, "lampTypeField").selectedIndex = 1
        verify(!field(dialog, "lampDescriptionField").visible)
        verify(!field(dialog, "lampPowerField").visible)
        mouseClick(dialog.positiveButton)
        tryVerify(() => lampRows().length === 2, 10000, "the pole was stored")
        const row = lampRows()[1]
        compare(row[0], 1)
        compare(row[1], phoneA)
        fuzzyCompare(row[2], 55.7513, 1e-12)
        verify(Qt.colorEqual(row[4], Material.color(Material.Grey, Material.Shade900)), "the first colour: " + row[4])
    }

    // "Отмена" stores nothing; without a station "Добавить" is disabled.
    function test_cancelAndNoStation() {
        const dialog = openDialog()
        dialog.openAddDialog(phoneA, QtPositioning.coordinate(55.7513, 37.6024))
        waitOpened(dialog)
        mouseClick(dialog.negativeButton)
        tryVerify(() => !dialog.visible, 10000)
        compare(lampRows().length, 1)

        dialog.openAddDialog("", QtPositioning.coordinate(55.7513, 37.6024))
        waitOpened(dialog)
        compare(field(dialog, "lampStationField").selectedIndex, -1)
        verify(!dialog.positiveButton.enabled)
        field(dialog, "lampStationField").selectedIndex = 1
        verify(dialog.positiveButton.enabled, "a chosen station allows adding")
        dialog.close()
        compare(lampRows().length, 1)
    }

    // Editing shows the lamp with "Сохранить" and its station fixed; saved as a pole it keeps
    // its stored power and note.
    function test_editLamp() {
        const dialog = openDialog()
        const row = mapLampsListModel.indexByUid(uid(1))
        dialog.openEditDialog(row)
        waitOpened(dialog)
        compare(findChild(dialog, "dialogTitle").text, "Добавление светильника")
        compare(dialog.positiveButton.text, "Сохранить")
        const station = field(dialog, "lampStationField")
        verify(!station.enabled)
        compare(station.selectedText, "Шкаф Б")
        compare(field(dialog, "lampDescriptionField").text, "У школы")
        compare(field(dialog, "lampPowerField").value, 120)
        compare(field(dialog, "lampLatitudeField").value, 55.7601)
        compare(field(dialog, "lampLongitudeField").value, 37.6101)
        verify(Qt.colorEqual(field(dialog, "lampColorCircle").color, "#2e7d32"))

        field(dialog, "lampTypeField").selectedIndex = 1
        field(dialog, "lampLatitudeField").value = 55.7605
        mouseClick(dialog.positiveButton)
        tryVerify(() => lampRows()[0][0] === 1, 10000, "stored as a pole")
        const stored = lampRows()[0]
        fuzzyCompare(stored[2], 55.7605, 1e-12)
        compare(stored.slice(5), [120, "У школы"])
        compare(lampRows().length, 1)
    }

    function test_coordinateRanges_data() {
        return [
            {tag: "latitude inside", field: "lampLatitudeField", typed: "-45.5", value: -45.5},
            {tag: "latitude at the top", field: "lampLatitudeField", typed: "90", value: 90},
            {tag: "latitude above", field: "lampLatitudeField", typed: "95", value: 90},
            {tag: "latitude at the bottom", field: "lampLatitudeField", typed: "-90", value: -90},
            {tag: "latitude below", field: "lampLatitudeField", typed: "-91", value: -90},
            {tag: "longitude inside", field: "lampLongitudeField", typed: "179.123456789012", value: 179.123456789012},
            {tag: "longitude at the top", field: "lampLongitudeField", typed: "180", value: 180},
            {tag: "longitude above", field: "lampLongitudeField", typed: "181", value: 180},
            {tag: "longitude at the bottom", field: "lampLongitudeField", typed: "-180", value: -180},
            {tag: "longitude below", field: "lampLongitudeField", typed: "-250", value: -180}
        ]
    }

    // Typed coordinates are kept within ±90 and ±180.
    function test_coordinateRanges(data) {
        const dialog = openDialog()
        dialog.openAddDialog(phoneA, QtPositioning.coordinate(1, 1))
        waitOpened(dialog)
        const input = field(dialog, data.field)
        input.textInput.forceActiveFocus()
        input.textInput.selectAll()
        for (const character of data.typed)
            keyClick(character)
        compare(input.value, data.value)
        dialog.close()
    }

    // The colour item opens the picker 16 px inside its right edge, level with its top; a picked
    // shade becomes the dialog's colour.
    function test_pickColor() {
        const dialog = openDialog()
        dialog.openAddDialog(phoneA, QtPositioning.coordinate(1, 1))
        waitOpened(dialog)
        const item = field(dialog, "lampColorPicker")
        mouseClick(item)
        tryVerify(() => colorDialog.opened, 10000)
        const corner = item.mapToItem(colorDialog.parent, item.width - colorDialog.width - 16, 0)
        compare(colorDialog.x, Math.max(0, corner.x))
        compare(colorDialog.y, Math.min(corner.y, colorDialog.parent.height - colorDialog.height))
        colorDialog.onSelectedCallback("#8e24aa")
        colorDialog.close()
        verify(Qt.colorEqual(dialog.selectedColor, "#8e24aa"))
        verify(Qt.colorEqual(field(dialog, "lampColorCircle").color, "#8e24aa"))
        dialog.close()
    }
}
