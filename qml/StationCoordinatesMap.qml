import QtQuick

// The map on which a station's position is chosen (a placeholder until the page is built):
// `object` is the station, `coordinates` the marker's [latitude, longitude] and
// `coordinatesCallback` receives a chosen position.
PlaceholderPage {
    property var object: null
    property var coordinates: object ? object.coordinates : undefined
    property var coordinatesCallback: null

    title: object ? object.name : ""
}
