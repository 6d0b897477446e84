import QtQuick
import Ombrix.Runtime
import Ombrix.Sync
import Ombrix.Sync

// A plain page with the automatic-sync toast over it.
Rectangle {
    id: root
    required property AutomaticSyncProgressToastModel toast
    color: Theme.background

    Text {
        x: 24
        y: 96
        text: "Ombrix"
        font: Theme.headlineSmall.font
        color: Theme.mutedText
    }
    AutomaticSyncProgressToast {
        anchors.fill: parent
        model: root.toast
    }
}
