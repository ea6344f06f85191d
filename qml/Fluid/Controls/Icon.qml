import QtQuick
import QtQuick.Controls.impl as ControlsImpl
import QtQuick.Controls.Material
import Fluid.Core

// An icon drawn in one colour: a Material icon by `name` ("navigation/close") or any image by
// `source` (which wins when both are set). An unknown name is logged by the icon provider.
Item {
    id: icon

    property string name
    property url source
    property int size: 24
    property color color: Material.iconColor
    readonly property url effectiveSource: String(source) !== "" ? source : Utils.iconUrl(name)
    readonly property int status: image.status

    implicitWidth: size
    implicitHeight: size

    ControlsImpl.IconImage {
        id: image
        anchors.fill: parent
        source: icon.effectiveSource
        sourceSize.width: Math.max(1, Math.ceil(icon.width))
        sourceSize.height: Math.max(1, Math.ceil(icon.height))
        fillMode: Image.PreserveAspectFit
        color: icon.color
    }
}
