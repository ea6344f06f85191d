pragma Singleton
import QtQuick
import EnhancedMaterial.Private 1.0 as Private

// The icons a user can choose from: "Нет иконки" (an empty `icon`), then every Material icon
// as `text` (its name) and `icon` ("category/name", the form Utils.iconUrl takes), category by
// category.
ListModel {
    id: model

    Component.onCompleted: {
        const rows = [{ text: qsTr("Нет иконки"), icon: "" }]
        for (const path of Private.MaterialIconCatalog.icons)
            rows.push({ text: path.substring(path.indexOf("/") + 1), icon: path })
        model.append(rows)
    }
}
