import QtQuick

// The live home as an entry of the live tab: its view, which lands beside
// this one (until then nothing shows).
Loader {
    objectName: "liveTabHome"
    source: Qt.resolvedUrl("LiveHomeView.qml")
}
