import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The mark of an outside rating service: a rounded square of the brand's
// colour holding its logo (tinted) or its short letters. Accessible by the
// brand's name.
Rectangle {
    id: root
    property string provider
    property real size: 20
    // The brand map of RatingMarks.
    readonly property var brand: RatingMarks.brand(root.provider)
    width: root.size
    height: root.size
    radius: 0.24 * root.size
    color: root.brand.background
    Accessible.role: Accessible.Graphic
    Accessible.name: root.brand.name

    OmbrixVectorIcon {
        visible: root.brand.asset.length > 0
        anchors.centerIn: parent
        source: root.brand.asset
        size: 0.6 * root.size
        color: root.brand.iconColor
        Accessible.ignored: true
    }
    Text {
        visible: root.brand.asset.length === 0
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        clip: true
        text: root.brand.shortText
        textFormat: Text.PlainText
        font.pixelSize: Math.max(1, RatingMarks.letterSize(root.brand.shortText, root.size))
        font.weight: Font.ExtraBold
        font.letterSpacing: root.brand.letterSpacing
        lineHeight: 1.0
        color: root.brand.foreground
        Accessible.ignored: true
    }
}
