import QtQuick

// Stands in for the statistics request dialog: keeps what its owner hands it and counts the
// openings; a test emits its signals.
QtObject {
    property var objects: []
    property date from: new Date()
    property date to: new Date()
    property int openCount: 0

    signal requestStarted(int intervalSec)
    signal nothingToRequest()
    signal transportUnavailable()

    function open() {
        ++openCount
    }
}
