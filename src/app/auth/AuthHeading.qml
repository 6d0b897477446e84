import QtQuick
import Ombrix.Runtime

// The title (a header for accessibility) and an optional subtitle, both
// aligned to the start side (the layout's mirroring turns the alignment).
Column {
    id: root
    property string title
    property string subtitle
    readonly property bool rightToLeft: Qt.application.layoutDirection === Qt.RightToLeft
    spacing: 10

    Text {
        objectName: "authHeadingTitle"
        width: root.width
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 42
        font.bold: true
        font.letterSpacing: root.rightToLeft ? 0 : -1.35
        lineHeight: root.rightToLeft ? 1.25 : 1.05
        color: Theme.text
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }
    Text {
        objectName: "authHeadingSubtitle"
        width: root.width
        visible: root.subtitle.length > 0
        text: root.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font: Theme.bodyLarge.font
        lineHeight: 1.5
        color: Theme.mutedText
    }
}
