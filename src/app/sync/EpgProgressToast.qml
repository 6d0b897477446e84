import QtQuick
import Ombrix.Sync

// The floating TV guide progress card: "TV guide", the phase text and an
// estimated percentage (marked "≈"), then the end. Shown while its host
// allows it and the model has something to show.
SyncProgressToastFrame {
    id: toast
    required property EpgProgressToastModel model
    // The host's flag: true while the toast may appear.
    property bool allowed: true

    shown: toast.allowed && toast.model.showing

    SyncProgressCard {
        objectName: "epgToastCard"
        title: toast.model.title
        subtitle: toast.model.subtitle
        progress: toast.model.done || toast.model.failed ? 1 : toast.model.fraction
        complete: toast.model.done
        failed: toast.model.failed
        approximate: true
    }
}
