import QtQuick

// Stands in for the statistics export dialog: keeps what its owner hands it and counts the
// openings.
QtObject {
    property var phones: []
    property date from
    property date to
    property int openCount: 0

    function open() {
        ++openCount
    }
}
