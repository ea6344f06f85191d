pragma Singleton
import QtQuick

// Helpers for naming resources.
QtObject {
    // The address of an icon: a Material icon named "category/name" is drawn by the
    // "materialicons" image provider; "qrc:", "file:" and "image:" addresses are kept.
    function iconUrl(name) {
        const text = name === undefined || name === null ? "" : String(name)
        if (text === "")
            return ""
        if (/^(qrc|file|image):/.test(text))
            return text
        return "image://materialicons/" + text
    }
}
