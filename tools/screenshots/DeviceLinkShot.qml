import QtQuick
import Ombrix.Runtime
import Ombrix.Devices
import Ombrix.Devices

// The device-link page inside the kit's scope, as the application shows
// it, on a given model.
ComponentKitScope {
    id: root
    property DeviceLinkViewModel given
    DeviceLinkScreen {
        anchors.fill: parent
        linkModel: root.given
    }
}
