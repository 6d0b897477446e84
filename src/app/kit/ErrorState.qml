import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// The error view: a destructive alert with the glyph and the message (the
// type's default when none is given), a retry button (disabled, counting
// down, while `countdown` ≥ 0) and a log-out button. The owner sets the
// remaining seconds; the view never counts.
FocusScope {
    id: root
    property string message
    property int type: ErrorStateModel.Generic
    property string glyph: Glyphs.circleAlert
    // Whether the caller handles `retry` / `logOut`.
    property bool hasRetry: false
    property bool hasLogOut: false
    property int countdown: -1
    signal retry()
    signal logOut()

    activeFocusOnTab: false
    implicitWidth: Math.min(440, column.implicitWidth) + 48
    implicitHeight: column.implicitHeight + 48

    ErrorStateModel {
        id: model
        message: root.message
        type: root.type
        icon: root.glyph
        hasRetry: root.hasRetry
        hasLogOut: root.hasLogOut
        countdown: root.countdown
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(440, root.width - 48)

        Rectangle {
            id: alert
            objectName: "errorStateAlert"
            visible: model.showMessage
            width: parent.width
            // Takes what the buttons leave, and scrolls beyond it.
            height: Math.max(0, Math.min(alertRow.implicitHeight + 32,
                             root.height - 48 - (retryButton.visible ? retryButton.implicitHeight + 12 : 0)
                             - (logOutButton.visible ? logOutButton.implicitHeight + 8 : 0)))
            radius: 8
            color: KitStyle.alertBackground
            border.color: KitStyle.alertBorder
            border.width: 1

            Flickable {
                id: scroller
                anchors.fill: parent
                anchors.margins: 16
                contentWidth: width
                contentHeight: alertRow.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                T.ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Row {
                    id: alertRow
                    width: scroller.width
                    spacing: 12
                    OmbrixIcon {
                        glyph: model.icon
                        size: 20
                        color: KitStyle.alertIcon
                    }
                    Text {
                        objectName: "errorStateMessage"
                        width: parent.width - 20 * Theme.textScale - parent.spacing
                        text: model.messageText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodyLarge.font
                        color: Theme.onSurface
                    }
                }
            }
        }
        Item { width: 1; height: 12; visible: model.showMessage && retryButton.visible }
        OmbrixFilledButton {
            id: retryButton
            objectName: "errorStateRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.hasRetry
            enabled: model.retryEnabled
            text: model.retryText
            focus: true
            onClicked: root.retry()
        }
        Item { width: 1; height: 8; visible: logOutButton.visible }
        OmbrixTextButton {
            id: logOutButton
            objectName: "errorStateLogOut"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.hasLogOut
            glyph: model.logOutGlyph
            glyphMirrored: true
            text: model.logOutText
            onClicked: root.logOut()
        }
    }
}
