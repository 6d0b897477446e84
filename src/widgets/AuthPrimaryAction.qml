import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Core

// The full-width submit button of the sign-in family. While loading it is
// disabled and shows a spinner with "Loading...". Keyboard and remote focus
// draw a ring inside its edge.
Button {
    id: root
    property string label
    property bool loading: false
    enabled: !root.loading
    implicitHeight: Math.max(54, contentItem.implicitHeight + 28)
    leftPadding: 18
    rightPadding: 18
    topPadding: 14
    bottomPadding: 14
    focusPolicy: Qt.StrongFocus
    Accessible.name: root.loading ? AppLocalizations.loading : root.label

    background: Rectangle {
        radius: 14
        color: root.loading ? Theme.surfaceContainerHigh
                            : root.down ? Qt.darker(Theme.primary, 1.15)
                                        : root.hovered ? Qt.lighter(Theme.primary, 1.08) : Theme.primary
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.onPrimary
    }
    contentItem: RowLayout {
        spacing: 10
        Item { Layout.fillWidth: true }
        BusyIndicator {
            visible: root.loading
            running: root.loading
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            padding: 0
        }
        Text {
            objectName: "authPrimaryActionLabel"
            text: root.loading ? AppLocalizations.loading : root.label
            textFormat: Text.PlainText
            font.family: Theme.labelLarge.font.family
            font.pixelSize: Theme.labelLarge.font.pixelSize
            font.bold: true
            color: root.loading ? Theme.mutedText : Theme.onPrimary
            horizontalAlignment: Text.AlignHCenter
        }
        Item { Layout.fillWidth: true }
    }
}
