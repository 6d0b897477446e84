import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The full-width submit button of the sign-in family, at least 54 high.
// While loading it is disabled and shows a spinner with "Loading...".
// Inside the kit's scope it is the kit's filled button; in TV mode (and
// outside the scope) the plain filled button (corner 14, bold label), whose
// keyboard or remote focus draws a 2-wide border inside its edge in the
// on-primary colour.
OmbrixFilledButton {
    id: root
    property string label
    property bool loading: false
    readonly property bool plain: FocusToolkit.tv || !ComponentKitScope.useForControl
    enabled: !root.loading
    busy: root.loading
    minimumHeight: 54
    styled: root.plain
    look: root.plain ? KitStyle.authActionButton : KitStyle.kitPrimary
    spacing: root.plain ? 10 : 8
    text: root.loading ? AppLocalizations.loading : root.label
    Accessible.name: root.text

    Rectangle {
        objectName: "authPrimaryFocusBorder"
        parent: root.background
        anchors.fill: parent
        visible: root.plain && root.activeFocus
        radius: root.look.radius
        color: "transparent"
        border.width: 2
        border.color: Theme.onPrimary
    }
}
