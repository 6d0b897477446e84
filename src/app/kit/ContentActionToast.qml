import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The short toast an item menu page lays over its bottom edge: an error or
// a check glyph and the text in up to three lines. It swallows pointer
// events while shown; fades over 160 ms (at once under reduced motion).
Item {
    id: root
    property ContentActionFeedback feedback: null
    readonly property bool shown: root.feedback !== null && root.feedback.shown
    implicitHeight: toast.implicitHeight
    height: implicitHeight
    visible: opacity > 0
    opacity: root.shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: KitStyle.reducedMotion ? 0 : 160; easing.type: Easing.OutCubic }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.shown
        hoverEnabled: true
    }
    OmbrixToast {
        id: toast
        objectName: "contentActionToast"
        width: root.width
        text: root.feedback ? root.feedback.text : ""
        glyph: root.feedback && root.feedback.isError ? Glyphs.circleAlert : Glyphs.check
        Accessible.role: Accessible.AlertMessage
    }
}
