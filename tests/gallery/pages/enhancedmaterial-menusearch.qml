import QtQuick
import QtQuick.Controls as QC2
import QtQuick.Controls.Material
import EnhancedMaterial 1.0 as EM
import roboto_fonts 1.0

// The menu field with search, its panel open in the middle of a search.
QC2.ApplicationWindow {
    id: window
    visible: true
    title: "EnhancedMaterial: menu search"
    font.family: "Roboto"
    Material.accent: galleryDark ? Material.Green : Material.Blue
    Material.background: galleryDark ? "#1c1b1f" : Qt.rgba(0.976, 0.98, 0.98, 1)

    RobotoFontLoader {}

    ListModel {
        id: stations
        Component.onCompleted: {
            const places = ["Северная", "Южная", "Заречная", "Парковая", "Вокзальная"]
            for (let i = 0; i < 200; ++i)
                append({ name: "Шкаф " + (i + 1) + ", " + places[i % places.length] })
        }
    }

    EM.MenuFieldWithSearch {
        id: field
        x: 24
        y: 24
        width: 360
        label: "Станция"
        model: stations
        textRole: "name"
        selectedIndex: 7
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Types into the panel's search field once it is open.
    Timer {
        interval: 300
        running: true
        onTriggered: {
            field.popup.open()
            window.find(field.popupFooterItem, "menuSearchField").text = "заречная"
        }
    }
}
