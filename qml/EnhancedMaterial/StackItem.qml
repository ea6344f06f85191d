import QtQuick

// One page of a StackNavigator: its link name, the page itself (the QML written inside), the
// stack depth it belongs at (1 is the bottom) and whether one instance of it is kept for the
// navigator's lifetime (`cache`) and created up front (`preload`).
Item {
    property string link
    default property Component component
    property bool preload: true
    property bool cache: preload
    property int level: 1

    visible: false
}
