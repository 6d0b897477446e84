import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Ombrix.Runtime

// The logo mark and the product name, in a row of minimal width.
RowLayout {
    id: root
    // The edge of the square mark.
    property real size: 36
    spacing: 10

    Rectangle {
        Layout.preferredWidth: root.size
        Layout.preferredHeight: root.size
        Layout.alignment: Qt.AlignVCenter
        radius: 0.28 * root.size
        color: "#244CB7"

        // The logo: a play mark drawn in white, 0.62 × size wide.
        Shape {
            id: mark
            Accessible.ignored: true
            width: 0.62 * root.size
            height: width * 0.8442622950819673
            anchors.centerIn: parent
            ShapePath {
                fillColor: "white"
                strokeWidth: -1
                startX: mark.width * 0.18; startY: 0
                PathLine { x: mark.width * 0.92; y: mark.height / 2 }
                PathLine { x: mark.width * 0.18; y: mark.height }
                PathLine { x: mark.width * 0.18; y: 0 }
            }
        }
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
