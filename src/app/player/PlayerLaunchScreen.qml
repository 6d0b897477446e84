import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.App

// The "/player" page: it only launches the player, which lives in the
// player layer above the pages; the page itself shows nothing.
Page {
    id: page
    // The router's entry for this page, a plain map (its `key` names the
    // playback to open); the router builds it in script, so it has no type.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    background: null
    Component.onCompleted: {
        if (page.app && page.entry.key !== undefined)
            Qt.callLater(() => page.app.openPlayer(page.entry.key, page))
    }
}
