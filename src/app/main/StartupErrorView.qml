import QtQuick
import Ombrix.Kit

// The minimal error view of a failed start: the kit's error view in its
// standard rendering (it stands outside the application content), no action.
Rectangle {
    color: "#090A0C"

    ErrorState {
        anchors.fill: parent
    }
}
