pragma Singleton
import QtQuick

// Colour helpers.
QtObject {
    // Whether text on this colour should be light: its darkness (1 minus its perceived
    // luminance) is at least 0.3. A fully transparent colour is never dark.
    function isDarkColor(color) {
        const c = Qt.color(color)
        if (c.a <= 0)
            return false
        const darkness = 1 - (0.299 * c.r + 0.587 * c.g + 0.114 * c.b)
        return darkness >= 0.3
    }
}
