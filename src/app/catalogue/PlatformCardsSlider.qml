pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Catalogue

// The streaming-platform cards of a films or series tab, in the profile's
// order: activating a card filters the tab by its platform, activating the
// selected card removes it. The last card opens the platform management
// sheet over the tab's whole platform list; with every platform hidden it
// is the only card (and so takes the strip's first focus). Up runs
// `moveUp`, Down `moveDown` (when given); each answers whether focus moved.
// Nothing at all without a platform.
HorizontalScrollView {
    id: root
    required property PlatformCardsSliderModel slider
    // Functions answering whether focus moved (or null), so untyped.
    property var moveUp: null
    // The same for Down (untyped for the same reason).
    property var moveDown: null
    readonly property bool tv: FocusToolkit.tv
    // The tab's content type ("movie" or "series") and the application,
    // for the management sheet.
    property string contentType: "movie"
    // Read from the application when the sheet first opens, so a strip
    // hosted without it (tests, screenshots) never asks.
    property AppContent app: null
    // The open management sheet (tests and screenshots reach it).
    property PlatformManageSheet sheet: null
    signal cardFocused(Item card)

    height: root.count > 0 ? 64 : 0
    visible: root.count > 0
    spacing: 10
    model: root.slider.cards

    function openManageSheet() {
        if (root.sheet !== null) return
        if (root.app === null) root.app = StartupGate.content as AppContent
        launcher.open()
    }
    PlatformSheetLauncher {
        id: launcher
        content: root.app
        contentTypes: [root.contentType]
        onSheetReady: (model) => {
            if (!root.visible) return
            root.sheet = sheetComponent.createObject(root.Window.window ? root.Window.window.contentItem : root,
                                                     { model: model }) as PlatformManageSheet
            root.sheet.closed.connect(() => {
                const done = root.sheet
                root.sheet = null
                if (done) done.destroy()
                root.forceActiveFocus(Qt.TabFocusReason)
            })
            root.sheet.open()
        }
    }
    Component {
        id: sheetComponent
        PlatformManageSheet {}
    }

    delegate: FocusScope {
        id: card
        // A map of the card (id, name, logoUrl, selected, manage), so a var.
        required property var modelData
        required property int index
        readonly property bool manage: card.modelData.manage
        objectName: card.manage ? "platformManageCard" : "platformCard-" + card.index
        width: card.manage ? 104 : 132
        height: 64
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: card.manage ? AppLocalizations.manage : card.modelData.name
        Accessible.checked: card.modelData.selected
        onActiveFocusChanged: if (card.activeFocus) root.cardFocused(card)
        function activate() {
            if (card.manage) root.openManageSheet()
            else root.slider.activate(card.index)
        }
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select
                    || event.key === Qt.Key_Space) {
                card.activate()
                event.accepted = true
            } else if (event.key === Qt.Key_Up && root.moveUp) {
                event.accepted = root.moveUp() === true
            } else if (event.key === Qt.Key_Down && root.moveDown) {
                event.accepted = root.moveDown() === true
            }
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: card.manage ? 0 : 4
            radius: card.manage ? 8 : 12
            color: card.modelData.selected ? Qt.alpha(Theme.primary, 0.22) : Theme.surfaceContainerHigh
            border.width: card.activeFocus ? 2.5 : (card.modelData.selected || card.manage ? 1 : 0)
            border.color: card.activeFocus ? (root.tv ? Theme.primary : KitStyle.focusRing)
                        : card.manage ? Theme.outlineVariant : Theme.primary
            Text {
                visible: !card.manage
                anchors.fill: parent
                anchors.margins: 8
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: card.manage ? "" : card.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
                font.family: Theme.labelSmall.font.family
                font.pixelSize: Theme.labelSmall.font.pixelSize
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Column {
                visible: card.manage
                anchors.centerIn: parent
                spacing: 2
                OmbrixIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: Glyphs.settings
                    size: 20
                    color: Theme.text
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.manage
                    font.family: Theme.labelSmall.font.family
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.activate()
        }
    }
}
