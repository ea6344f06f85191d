import QtQuick

// The station page (a placeholder until the page is built): the station shown is `object`.
PlaceholderPage {
    property var object: null

    title: object ? object.name : ""
}
