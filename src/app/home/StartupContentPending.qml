import QtQuick
import Ombrix.App

// Keeps the start-up splash up for as long as it exists.
Item {
    id: pending
    Component.onCompleted: if (StartupGate) StartupGate.holdContent(pending)
    Component.onDestruction: if (StartupGate) StartupGate.releaseContent(pending)
}
