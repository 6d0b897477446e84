import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// A settings row with a switch at its end: the title and, under it, the
// subtitle at the start, an optional leading glyph in front. Controlled like
// OmbrixSwitch: the whole row is the control (Space, Enter or a click ask
// for the other value through `changeRequested`).
T.SwitchDelegate {
    id: root
    property string title
    property string subtitle
    property string leadingGlyph
    readonly property bool kitRendering: ComponentKitScope.useForTvControl
    signal changeRequested(bool value)

    checkable: false
    text: root.title
    focusPolicy: root.enabled ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: true
    leftPadding: 16
    rightPadding: 24
    topPadding: 8
    bottomPadding: 8
    spacing: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding + indicator.implicitWidth + spacing
    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding,
                             indicator.implicitHeight + topPadding + bottomPadding)
    onClicked: root.changeRequested(!root.checked)
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.title
    Accessible.description: root.subtitle
    Accessible.checkable: true
    Accessible.checked: root.checked

    indicator: OmbrixSwitchTrack {
        x: root.mirrored ? root.leftPadding : root.width - root.rightPadding - width
        y: (root.height - height) / 2
        on: root.checked
        kitRendering: root.kitRendering
        enabled: root.enabled
    }
    contentItem: Row {
        spacing: root.spacing
        OmbrixIcon {
            visible: root.leadingGlyph.length > 0
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.leadingGlyph
            size: 22
            color: Theme.mutedText
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: root.availableWidth - root.indicator.width - root.spacing
                   - (root.leadingGlyph.length > 0 ? 22 * Theme.textScale + root.spacing : 0)
            spacing: 2
            Text {
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyLarge.font
                color: root.enabled ? Theme.text : Theme.faintText
            }
            Text {
                width: parent.width
                visible: root.subtitle.length > 0
                text: root.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
        }
    }
    background: Rectangle {
        color: root.hovered && root.enabled ? KitStyle.rowHover : "transparent"
        radius: Theme.radiusSmall
        FocusRing {
            visible: root.visualFocus
            anchors.margins: 0
            cornerRadius: parent.radius
        }
    }
}
