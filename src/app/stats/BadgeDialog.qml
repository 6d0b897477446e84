pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Stats

// One badge in a modal dialog: its tier, icon, title, status and
// description, and for a locked badge with progress the bar and its text.
// Close, Escape and a click outside close it.
OmbrixAlertDialog {
    id: root
    objectName: "badgeDialog"
    property var badge: ({})  // one badge's map from the view model
    readonly property bool unlocked: root.badge.unlocked === true
    readonly property color tierColor: root.badge.color !== undefined ? root.badge.color : Theme.mutedText
    maxWidth: FocusToolkit.tv ? 400 : ModalLayout.dialogMaxWidth
    title: ""

    background: Rectangle {
        color: KitStyle.dialogBackground
        radius: KitStyle.dialogRadius
        border.width: 1
        border.color: root.unlocked ? root.badge.outline : Theme.hairline
    }
    onOpened: closeButton.forceActiveFocus(Qt.TabFocusReason)

    Column {
        width: parent ? parent.width : 0
        spacing: 12
        Rectangle {
            objectName: "badgeDialogTier"
            anchors.horizontalCenter: parent.horizontalCenter
            width: tierText.implicitWidth + 20
            height: 26
            radius: 13
            color: root.badge.fill !== undefined ? root.badge.fill : "transparent"
            border.color: root.badge.outline !== undefined ? root.badge.outline : Theme.hairline
            Text {
                id: tierText
                anchors.centerIn: parent
                text: root.badge.tierLabel !== undefined ? root.badge.tierLabel : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: root.tierColor
            }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 88
            height: 88
            radius: 44
            color: root.unlocked ? root.badge.fill : Theme.raised
            border.width: 2
            border.color: root.unlocked ? root.badge.outline : Theme.hairline
            OmbrixIcon {
                objectName: "badgeDialogIcon"
                anchors.centerIn: parent
                glyph: root.badge.glyph !== undefined ? root.badge.glyph : ""
                size: 40
                color: root.unlocked ? root.tierColor : Theme.mutedText
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.badge.title !== undefined ? root.badge.title : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
            font.pixelSize: 18
            color: Theme.text
        }
        Text {
            objectName: "badgeDialogStatus"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.unlocked ? AppLocalizations.achUnlocked : AppLocalizations.achLocked
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: root.unlocked ? root.tierColor : Theme.mutedText
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.badge.description !== undefined ? root.badge.description : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
        }
        Column {
            objectName: "badgeDialogProgress"
            width: parent.width
            spacing: 6
            visible: root.badge.showsProgress === true
            OmbrixLinearProgress {
                width: parent.width
                determinate: true
                value: root.badge.fraction !== undefined ? root.badge.fraction : 0
                minimumHeight: 6
                color: root.tierColor
                animate: true
            }
            Text {
                objectName: "badgeDialogProgressText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.badge.progressText !== undefined ? root.badge.progressText : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.mutedText
            }
        }
        OmbrixTextButton {
            id: closeButton
            objectName: "badgeDialogClose"
            width: parent.width
            tvDialogStyle: true
            text: AppLocalizations.close
            onClicked: root.close()
        }
    }
}
