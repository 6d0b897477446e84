import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// The search page's way into smart search: the "AI search" tile on its
// swept surface, and the pitch below. A second activation while the page
// is open does nothing; when it closes the tile has the focus again.
Column {
    id: root
    objectName: "smartSearchEntry"
    property bool dark: Theme.dark
    readonly property smartPalette palette: SmartPalettes.of(root.dark)
    // The tile may sweep (its route current, ticker mode on).
    property bool routeCurrent: true
    readonly property bool opening: guard.opening
    signal openRequested()
    spacing: 7

    function open() {
        if (!guard.begin()) return
        root.openRequested()
    }
    // The page opened from here was closed (or could not open).
    function closed() {
        guard.end()
        if (root.routeCurrent) tileFocus.forceActiveFocus()
    }

    SmartSearchEntryGuard { id: guard }

    SmartFocus {
        id: tileFocus
        objectName: "smartSearchEntryFocus"
        anchors.horizontalCenter: parent.horizontalCenter
        width: tile.implicitWidth
        height: tile.implicitHeight
        dark: root.dark
        radius: 28
        onActivated: root.open()
        SmartEntrySurface {
            objectName: "smartEntrySurface"
            anchors.fill: parent
            dark: root.dark
            tileEnabled: true
            rightToLeft: root.LayoutMirroring.enabled
            motionAllowed: !KitStyle.reducedMotion && root.routeCurrent && root.visible
        }
        AbstractButton {
            id: tile
            objectName: "smart-search-entry"
            anchors.fill: parent
            focus: !tileFocus.tv
            focusPolicy: tileFocus.tv ? Qt.NoFocus : Qt.StrongFocus
            leftPadding: 18; rightPadding: 18; topPadding: 9; bottomPadding: 9
            implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
            Accessible.name: AppLocalizations.smartSearchTitle
            onClicked: root.open()
            Keys.onReturnPressed: root.open()
            Keys.onEnterPressed: root.open()
            background: Rectangle {
                radius: 28
                color: "transparent"
                border.width: tile.visualFocus ? 2 : 0
                border.color: root.palette.highlight
            }
            contentItem: Row {
                spacing: 9
                SmartMark {
                    width: 19; height: 19
                    anchors.verticalCenter: parent.verticalCenter
                    dark: root.dark
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: AppLocalizations.smartSearchTitle
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.labelLarge.font.pixelSize
                    font.weight: 600
                    color: root.palette.foreground
                }
            }
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(400, implicitWidth, root.parent ? root.parent.width : 400)
        text: AppLocalizations.smartSearchEntryPitch
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Theme.bodySmall.font
        lineHeight: 1.4
        color: root.palette.muted
    }
}
