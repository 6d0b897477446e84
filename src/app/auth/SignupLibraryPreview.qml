import QtQuick
import Ombrix.Runtime
import Ombrix.Auth

// The decorative library preview at the top of the first-setup pages: the
// sign-in pages' poster wall (5 columns, at least 3 tiles) aligned to the
// bottom centre, with corners rounded to 24.
Item {
    id: root
    // The poster addresses; by default those of the showcase cell.
    property alias posters: wall.posters
    readonly property real cornerRadius: 24

    Accessible.ignored: true
    enabled: false

    AuthMosaicBackground {
        id: wall
        objectName: "signupLibraryPreviewWall"
        anchors.fill: parent
        columns: 5
        minTiles: 3
        alignment: AuthMosaic.Alignment.bottomCenter
    }

    // Rounds the corners: a band in the page colour around the box whose
    // inner edge is the rounded outline.
    Rectangle {
        x: -root.cornerRadius
        y: -root.cornerRadius
        width: parent.width + 2 * root.cornerRadius
        height: parent.height + 2 * root.cornerRadius
        radius: 2 * root.cornerRadius
        color: "transparent"
        border.width: root.cornerRadius
        border.color: Theme.background
    }
}
