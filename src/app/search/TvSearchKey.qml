import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A key of the TV search keyboard: a label or a glyph, scaled down to fit.
TvFocusable {
    id: key
    property string label
    property string glyph
    property bool glyphMirrored: false
    signal pressed()
    implicitHeight: 48
    borderRadius: Theme.radiusSmall
    defaultDecoration: false
    onSelect: key.pressed()
    onActiveFocusChanged: if (key.activeFocus) FocusToolkit.ensureVerticalFocusVisible(key)
    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusSmall
        color: key.focused ? Theme.raisedHigh : Theme.raised
        border.width: key.focused ? 2 : 1
        border.color: key.focused ? Theme.tvFocusBorderColor : Theme.hairline
        Behavior on color { ColorAnimation { duration: KitStyle.reducedMotion ? 0 : Theme.durationShort } }
    }
    Text {
        visible: key.glyph.length === 0
        anchors.centerIn: parent
        width: parent.width - 8
        text: key.label
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: Text.Fit
        minimumPixelSize: 8
        maximumLineCount: 2
        wrapMode: Text.Wrap
        font.family: Theme.labelMedium.font.family
        font.pointSize: Theme.labelMedium.font.pointSize
        font.bold: true
        color: Theme.text
    }
    OmbrixIcon {
        visible: key.glyph.length > 0
        anchors.centerIn: parent
        glyph: key.glyph
        mirrored: key.glyphMirrored
        size: 18
        color: Theme.text
    }
}
