import QtQuick
import Ombrix.Runtime
import Ombrix.App
import Ombrix.Shell

// A control of the announcement banner (`kind`, an
// AnnouncementBannerModel.Control): the close icon in a small circle, the
// call-to-action button or the text "Close".
// Enter, numpad Enter, Select and Space activate it; a click focuses it,
// then activates it. Focus tints it with its colour at 14 %; the call to
// action fills with its colour.
TvFocusable {
    id: root
    property int kind: AnnouncementBannerModel.Control.icon
    property string label
    property string glyph
    property color color: Theme.mutedText
    property bool reducedMotion: StartupGate?.reducedMotion ?? false
    signal activated()

    implicitWidth: root.kind === AnnouncementBannerModel.Control.icon ? 32 : caption.implicitWidth + 28
    implicitHeight: root.kind === AnnouncementBannerModel.Control.icon ? 32 : 36
    defaultDecoration: false
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    onSelect: {
        root.forceActiveFocus(Qt.MouseFocusReason)
        root.activated()
    }
    // Space also activates (the wrapper leaves it to items with a long press).
    Keys.onSpacePressed: (event) => {
        if (!event.isAutoRepeat) root.activated()
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        radius: root.kind === AnnouncementBannerModel.Control.icon ? width / 2 : 8
        color: root.kind === AnnouncementBannerModel.Control.cta && root.focused ? root.color
             : root.kind === AnnouncementBannerModel.Control.cta || root.focused || hover.hovered
               ? Qt.rgba(root.color.r, root.color.g, root.color.b, 0.14) : "transparent"
        Behavior on color {
            enabled: !root.reducedMotion
            ColorAnimation { duration: 120 }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: root.kind === AnnouncementBannerModel.Control.icon
        text: root.glyph
        textFormat: Text.PlainText
        font: Theme.iconFont(16)
        color: root.color
        Accessible.ignored: true
    }
    Text {
        id: caption
        anchors.centerIn: parent
        visible: root.kind !== AnnouncementBannerModel.Control.icon
        text: root.label
        textFormat: Text.PlainText
        font: Theme.labelLarge.font
        color: root.kind === AnnouncementBannerModel.Control.cta && root.focused ? Theme.onPrimary : root.color
        Accessible.ignored: true
    }
    HoverHandler {
        id: hover
    }
}
