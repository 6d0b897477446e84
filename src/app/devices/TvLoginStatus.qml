import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App

// A status line of the TV-code page: a spinner while busy (the icon when
// reduced motion is asked for), then the message. Announced as it changes.
RowLayout {
    id: status
    property string message
    property string iconText
    property bool busy: false
    property bool error: false
    // The widest the message may be before it wraps.
    property real maxTextWidth: 100000
    readonly property bool reducedMotion: StartupGate?.reducedMotion ?? false
    readonly property color tint: status.error ? Theme.onErrorContainer : Theme.mutedText

    spacing: 9
    Accessible.role: Accessible.AlertMessage
    Accessible.name: status.message

    OmbrixCircularProgress {
        visible: status.busy && !status.reducedMotion
        implicitWidth: 18
        implicitHeight: 18
        strokeWidth: 2
        color: status.tint
    }
    Label {
        visible: !status.busy || status.reducedMotion
        text: status.iconText
        textFormat: Text.PlainText
        font.pixelSize: 19
        color: status.tint
    }
    Label {
        Layout.maximumWidth: status.maxTextWidth
        text: status.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: Theme.bodyMedium.font
        color: status.tint
    }
}
