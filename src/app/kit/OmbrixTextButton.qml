import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A text button: the kit's ghost button inside the kit's scope, the standard
// text button outside it. `accent`: the label in the primary colour.
KitButton {
    id: root
    property bool accent: false
    readonly property bool kitRendering: ComponentKitScope.useForTvControl

    look: root.kitRendering ? KitStyle.kitGhost : KitStyle.textButton
    foreground: !root.enabled ? root.look.disabledForeground
                              : root.accent ? Theme.primary : root.look.foreground
}
