import QtQuick
import Ombrix.Runtime
import Ombrix.Sync

// The toast of a start-up gate running in the background: its source and
// active stage, then "Sync complete" or "Sync failed" for 3 s. On phones
// (narrower than 840, not in TV mode) it sits below the 56-high app bar.
SyncProgressToastFrame {
    id: toast
    required property AutomaticSyncProgressToastModel model
    shown: toast.model.showing
    topOffset: FocusToolkit.tv || toast.width >= 840 ? 0 : 56

    SyncProgressCard {
        objectName: "automaticSyncCard"
        title: toast.model.title
        subtitle: toast.model.subtitle
        progress: toast.model.progress
        complete: toast.model.complete
        failed: toast.model.failed
    }
}
