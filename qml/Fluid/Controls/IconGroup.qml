import QtQuick

// The `icon` group of items that are no buttons: a Material icon name or an image source.
QtObject {
    property string name
    property url source
}
