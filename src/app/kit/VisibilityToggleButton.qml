import QtQuick
import Ombrix.Runtime

// The eye button of a list entry that can be shown or hidden: the morphing
// eye (crossed out while `entryHidden`), named "Show" or "Hide" for what a
// press does.
OmbrixIconButton {
    id: root
    property bool entryHidden: false

    label: root.entryHidden ? AppLocalizations.show : AppLocalizations.hide
    contentItem: MorphVisibilityIcon {
        hidden: root.entryHidden
        size: 24
        color: root.foreground
    }
}
