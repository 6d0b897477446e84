import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// The logo mark and the product name, in a row of minimal width.
RowLayout {
    id: root
    // The edge of the square mark.
    property real size: 36
    spacing: 10

    // The application's mark (its square and play triangle are defined once,
    // in C++, and shared with the smart search assistant's reveal).
    AppMark {
        Layout.preferredWidth: root.size
        Layout.preferredHeight: root.size
        Layout.alignment: Qt.AlignVCenter
        Accessible.ignored: true
    }
    Text {
        Layout.fillWidth: false
        Layout.maximumWidth: implicitWidth
        Layout.alignment: Qt.AlignVCenter
        text: "Ombrix"
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: Math.round(0.63 * root.size)
        font.letterSpacing: -0.5
        lineHeight: 1.1
        elide: Text.ElideRight
        color: Theme.text
    }
}
