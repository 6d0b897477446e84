import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime

// The application's switch, controlled from outside: it shows `checked` and
// a press asks for the other value through `changeRequested`. Disabled
// (`enabled: false`, for a switch nobody listens to) it neither toggles nor
// takes focus. Kit look inside the kit's scope (TV mode too), standard look
// outside it.
T.Switch {
    id: root
    readonly property bool kitRendering: ComponentKitScope.useForTvControl
    signal changeRequested(bool value)

    checkable: false
    focusPolicy: root.enabled ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: true
    implicitWidth: indicator.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(root.kitRendering ? 48 : 40, indicator.implicitHeight + topPadding + bottomPadding)
    padding: 4
    onClicked: root.changeRequested(!root.checked)
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: root.checked

    indicator: OmbrixSwitchTrack {
        x: root.leftPadding + (root.availableWidth - width) / 2
        y: root.topPadding + (root.availableHeight - height) / 2
        on: root.checked
        kitRendering: root.kitRendering
        hovered: root.hovered
        focusShown: root.visualFocus
    }
    contentItem: Item {}
}
