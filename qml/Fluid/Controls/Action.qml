import QtQuick
import QtQuick.Controls as QC2

// A command that app bars, menus and buttons show: `text`, `toolTip`, `icon.name` (a Material
// icon such as "content/save") or `icon.source`, `visible`, `enabled`, `checkable`, `checked`,
// `shortcut`, `triggered(source)` and `trigger()`.
QC2.Action {
    property bool visible: true
    property string toolTip: text
}
