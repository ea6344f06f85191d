#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Every icon the Material icon font draws, filed under the sixteen Material categories, as
// `MaterialIconsListModel` lists them: "category/name", category after category in the order of
// `categories()`, and by upper-cased name within a category (so "devices_other" comes before
// "device_hub"). Offered to the module's own files as the singleton `MaterialIconCatalog` of
// "EnhancedMaterial.Private".
class MaterialIconCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList icons READ icons CONSTANT)

public:
    using QObject::QObject;

    static QStringList categories();
    // The category a font icon name is filed under: the category that names it, else the first
    // keyword rule that matches one of its words, else "action".
    static QString categoryOf(const QString &name);
    static QStringList icons();
};
