pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sync

// The full-screen page of a visible foreground start-up gate: the title,
// the position among several sources, the six stages of the current one,
// a cancel button when the gate may be cancelled, and a rotating quotation.
// The page takes focus when it is first shown.
FocusScope {
    id: view
    required property SyncStageViewModel model
    readonly property bool reducedMotion: KitStyle.reducedMotion

    Rectangle { anchors.fill: parent; color: Theme.background }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(460, scroll.width - 64)
            x: (scroll.width - width) / 2
            y: Math.max(24, (scroll.height - implicitHeight) / 2)
            spacing: 0

            Text {
                objectName: "syncStageTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: AppLocalizations.bootSyncTitle
                textFormat: Text.PlainText
                font.family: Theme.titleLarge.font.family
                font.pointSize: Theme.titleLarge.font.pointSize
                font.weight: Font.Bold
                font.letterSpacing: -0.3
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: view.model.showsSourceIndicator ? 16 : 0 }
            Text {
                objectName: "syncStageSourceLabel"
                visible: view.model.showsSourceIndicator
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: view.model.sourceLabel
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
            Item { width: 1; height: view.model.showsSourceIndicator ? 8 : 0 }
            Row {
                objectName: "syncStageSourceDots"
                visible: view.model.showsSourceIndicator
                anchors.horizontalCenter: parent.horizontalCenter
                Repeater {
                    model: view.model.sourceDots
                    delegate: Item {
                        id: dot
                        required property int modelData
                        width: 26
                        height: 16
                        OmbrixIcon {
                            anchors.centerIn: parent
                            size: 16
                            glyph: dot.modelData === SyncStageViewModel.Done ? Glyphs.circleCheck
                                   : dot.modelData === SyncStageViewModel.Current ? Glyphs.circleDot : Glyphs.circle
                            color: dot.modelData === SyncStageViewModel.Done ? Theme.success
                                   : dot.modelData === SyncStageViewModel.Current ? Theme.primary : Theme.faintText
                            opacity: dot.modelData === SyncStageViewModel.Pending ? 0.4 : 1
                        }
                    }
                }
            }
            Item { width: 1; height: 32 }
            Column {
                objectName: "syncStageSteps"
                width: parent.width
                layer.enabled: true
                Repeater {
                    model: view.model.rows
                    // The row's required properties take the roles of the same names.
                    delegate: SyncStepRow {
                        width: parent ? parent.width : 0
                    }
                }
            }
            Item { width: 1; height: 32 }
            OmbrixTextButton {
                id: cancelButton
                objectName: "syncStageCancel"
                visible: view.model.canCancel
                anchors.horizontalCenter: parent.horizontalCenter
                text: AppLocalizations.cancel
                focus: true
                onClicked: view.model.cancel()
            }
            Item { width: 1; height: view.model.canCancel ? 32 : 0 }
            Column {
                objectName: "syncStageQuote"
                x: 16
                width: parent.width - 32
                spacing: 8
                opacity: view.model.quote.shown ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: view.reducedMotion ? 0 : 600 } }
                Text {
                    objectName: "syncStageQuoteText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: view.model.quote.quote
                    textFormat: Text.PlainText
                    font.family: Theme.bodySmall.font.family
                    font.pointSize: Theme.bodySmall.font.pointSize
                    font.italic: true
                    lineHeight: 1.5
                    color: Theme.mutedText
                }
                Text {
                    objectName: "syncStageQuoteAuthor"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: view.model.quote.author
                    textFormat: Text.PlainText
                    font.family: Theme.labelSmall.font.family
                    font.pointSize: Theme.labelSmall.font.pointSize
                    font.letterSpacing: 0.5
                    color: Theme.faintText
                }
            }
        }
    }
}
