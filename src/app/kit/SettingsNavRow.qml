import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit

// A navigation row of a settings page: `leading`, the title (and subtitle,
// unless `details` is given), `details` under it, then `trailing` (a
// chevron, a value, a spinner). With `tappable` the whole row takes the
// keyboard focus and Enter, Space or a click emit `tapped`; otherwise it
// reacts to nothing. The row is its own focus handle (pages that move the
// focus to it call `forceActiveFocus`); `autofocus` takes the first focus
// in TV mode. A grouped section sets `topRadius` and `bottomRadius`.
FocusScope {
    id: root
    property string title
    property string subtitle
    property color titleColor: Theme.text
    property bool tappable: true
    property Item leading: null
    property Item trailing: null
    property Item details: null
    property bool autofocus: false
    property real topRadius: Theme.radiusMedium
    property real bottomRadius: Theme.radiusMedium
    signal tapped()

    Component.onCompleted: if (root.autofocus && FocusToolkit.tv && root.tappable) root.forceActiveFocus(Qt.OtherFocusReason)

    activeFocusOnTab: root.tappable && root.enabled
    implicitWidth: 320
    implicitHeight: Math.max(48, layout.implicitHeight + 32)
    Accessible.role: root.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.title
    Accessible.description: root.subtitle
    Keys.onReturnPressed: (event) => { if (root.tappable && root.enabled) root.tapped(); else event.accepted = false }
    Keys.onEnterPressed: (event) => { if (root.tappable && root.enabled) root.tapped(); else event.accepted = false }
    Keys.onSpacePressed: (event) => { if (root.tappable && root.enabled) root.tapped(); else event.accepted = false }

    SettingsRowBackground {
        anchors.fill: parent
        topRadius: root.topRadius
        bottomRadius: root.bottomRadius
        color: !root.tappable || !root.enabled ? "transparent"
             : tapArea.pressed ? Theme.surfaceContainerHigh
             : tapArea.containsMouse ? KitStyle.rowHover : "transparent"
    }
    FocusRing {
        visible: root.activeFocus
        anchors.fill: parent
        anchors.margins: 2
        cornerRadius: Math.min(root.topRadius, root.bottomRadius)
    }
    RowLayout {
        id: layout
        x: 16
        y: 16
        width: root.width - 32
        spacing: 0
        Item {
            visible: root.leading !== null
            implicitWidth: root.leading ? root.leading.implicitWidth : 0
            implicitHeight: root.leading ? root.leading.implicitHeight : 0
            children: root.leading ? [root.leading] : []
            Layout.rightMargin: 16
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "settingsRowTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.titleMedium.font.family
                font.pointSize: Theme.titleMedium.font.pointSize
                font.weight: Font.DemiBold
                lineHeight: 1.25
                color: root.enabled ? root.titleColor : Theme.faintText
            }
            Text {
                objectName: "settingsRowSubtitle"
                Layout.fillWidth: true
                visible: root.details === null && root.subtitle.length > 0
                text: root.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodySmall.font
                lineHeight: 1.35
                color: Theme.mutedText
            }
            Item {
                Layout.fillWidth: true
                visible: root.details !== null
                implicitHeight: root.details ? root.details.implicitHeight : 0
                children: root.details ? [root.details] : []
                onWidthChanged: if (root.details) root.details.width = width
            }
        }
        Item {
            visible: root.trailing !== null
            implicitWidth: root.trailing ? root.trailing.implicitWidth : 0
            implicitHeight: root.trailing ? root.trailing.implicitHeight : 0
            children: root.trailing ? [root.trailing] : []
            Layout.leftMargin: 12
            Layout.alignment: Qt.AlignVCenter
        }
    }
    MouseArea {
        id: tapArea
        anchors.fill: parent
        enabled: root.tappable && root.enabled
        hoverEnabled: true
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            root.forceActiveFocus(Qt.MouseFocusReason)
            root.tapped()
        }
    }
}
