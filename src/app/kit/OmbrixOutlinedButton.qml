import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// An outlined button: the kit's outline button inside the kit's scope, the
// standard outlined button outside it.
KitButton {
    readonly property bool kitRendering: ComponentKitScope.useForTvControl
    look: kitRendering ? KitStyle.kitOutline : KitStyle.outlinedButton
}
