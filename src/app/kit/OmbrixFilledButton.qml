import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The application's filled button. Inside the kit's scope it is the kit's
// primary button (also in TV mode); outside it, or when given its own
// `look` with `styled: true`, the standard filled button.
KitButton {
    id: root
    // Set with `look` to give the button a style of its own.
    property bool styled: false
    readonly property bool kitRendering: ComponentKitScope.useForTvControl && !root.styled

    look: root.kitRendering ? KitStyle.kitPrimary : KitStyle.filledButton
}
