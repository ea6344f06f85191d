pragma Singleton
import QtQuick

// Shared durations (ms) and spacings (px) so motion and layout stay consistent.
QtObject {
    readonly property int shortDuration: 100
    readonly property int mediumDuration: 200
    readonly property int longDuration: 300

    readonly property int smallSpacing: 8
    readonly property int largeSpacing: 16
}
