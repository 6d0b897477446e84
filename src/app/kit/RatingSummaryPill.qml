pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// The ratings pill of a title: a star and the first rating's score with one
// decimal, a chevron when there are more. `ratings` are maps with
// "provider", "label", "kind", "score", "scale" and "displayScore",
// already ordered. Nothing for an empty list. A click, Enter, Select or
// Space opens the ratings panel over a dimmed window (and closes it again);
// Escape or a click beside it closes it. The panel scales and fades in over
// 320 ms (out over 180 ms), at once under reduced motion.
T.AbstractButton {
    id: root
    // A list of rating maps from the view model.
    property var ratings: []
    property string label
    property font textFont: Theme.bodyMedium.font
    property color textColor: Theme.mutedText
    // The first rating map, or null without ratings.
    readonly property var first: root.ratings.length > 0 ? root.ratings[0] : null
    readonly property bool open: overlay.visible
    readonly property alias overlay: overlay
    readonly property bool reducedMotion: KitStyle.reducedMotion

    function toggle() { if (overlay.visible) overlay.close(); else if (root.ratings.length > 0) overlay.open() }

    visible: root.ratings.length > 0
    implicitWidth: visible ? row.implicitWidth + 20 : 0
    implicitHeight: visible ? row.implicitHeight + 8 : 0
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.first ? root.first.label + " " + root.first.displayScore : ""
    Accessible.description: root.label
    onClicked: root.toggle()
    Keys.onReturnPressed: root.toggle()
    Keys.onEnterPressed: root.toggle()
    Keys.onSpacePressed: (event) => { root.toggle(); event.accepted = true }
    Keys.onEscapePressed: (event) => { event.accepted = overlay.visible; overlay.close() }

    background: Rectangle {
        radius: height / 2
        color: root.hovered ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.08)
        border.color: Qt.rgba(1, 1, 1, 0.14)
        FocusRing {
            visible: root.visualFocus || (FocusToolkit.tv && root.activeFocus)
            cornerRadius: parent.radius
        }
    }
    // Its parts are named, so it is made at once rather than deferred.
    contentItem: Item {  // qmllint disable deferred-property-id
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            OmbrixIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.star
                size: 15
                color: "#FBBF24"
            }
            Text {
                objectName: "ratingPillScore"
                anchors.verticalCenter: parent.verticalCenter
                text: root.first ? Number(root.first.score).toFixed(1) : ""
                textFormat: Text.PlainText
                font: root.textFont
                color: root.textColor
            }
            OmbrixIcon {
                objectName: "ratingPillChevron"
                visible: root.ratings.length > 1
                anchors.verticalCenter: parent.verticalCenter
                glyph: Glyphs.chevronDown
                size: 14
                color: root.textColor
            }
        }
    }

    T.Popup {
        id: overlay
        objectName: "ratingsOverlay"
        parent: T.Overlay.overlay
        readonly property real screenWidth: parent ? parent.width : 0
        width: RatingMarks.panelWidth(overlay.screenWidth)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 0
        modal: true
        dim: true
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        onClosed: root.forceActiveFocus(Qt.OtherFocusReason)
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.12) }
        enter: Transition {
            NumberAnimation { property: "scale"; from: 0.72; to: 1; duration: root.reducedMotion ? 0 : 320; easing.type: Easing.OutCubic }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: root.reducedMotion ? 0 : 320; easing.type: Easing.OutCubic }
        }
        exit: Transition {
            NumberAnimation { property: "scale"; to: 0.72; duration: root.reducedMotion ? 0 : 180; easing.type: Easing.InCubic }
            NumberAnimation { property: "opacity"; to: 0; duration: root.reducedMotion ? 0 : 180; easing.type: Easing.InCubic }
        }
        contentItem: RatingsPanel {
            focus: true
            ratings: root.ratings
            title: root.label
            onCloseRequested: overlay.close()
        }
    }
}
