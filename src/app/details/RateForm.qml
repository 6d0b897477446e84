import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Details

// The rating form (RateFormModel): a header (a back button inside the
// community view, a close button standalone), five star buttons with the
// caption, the review status, the optional review (editor, counter,
// language, spoiler chip, "Posting as", Delete review) and Save. Left and
// Right walk the stars, Down leaves them; Escape goes back unless a save
// runs. `finished` tells the host to close it.
FocusScope {
    id: root
    required property RateFormModel model
    readonly property bool tv: root.model.tv
    readonly property bool reducedMotion: KitStyle.reducedMotion
    signal finished()

    implicitWidth: 480
    implicitHeight: header.implicitHeight + body.contentHeight + footer.implicitHeight

    Connections {
        target: root.model
        function onFinished() { root.finished() }
        function onFocusStarRequested(value: int) { root.focusStar(value) }
        function onFocusSaveRequested() { Qt.callLater(() => { if (save.enabled) save.forceActiveFocus() }) }
        function onFocusCommentRequested() { Qt.callLater(() => { if (editorLoader.item) editorLoader.item.forceActiveFocus() }) }
    }
    Keys.onEscapePressed: (event) => { root.model.leave(); event.accepted = true }
    // A form that loaded before it was shown asks for no focus any more.
    Component.onCompleted: if (root.tv && root.model.loaded) root.focusStar(root.model.chosen > 0 ? root.model.chosen : 3)

    function focusStar(value: int) {
        Qt.callLater(() => { const star = stars.itemAt(Math.max(0, value - 1)) as FocusScope; if (star) star.forceActiveFocus(Qt.TabFocusReason) })
    }

    // Header.
    Row {
        id: header
        width: parent.width
        leftPadding: 20
        rightPadding: 12
        topPadding: 16
        bottomPadding: 12
        spacing: 4
        OmbrixIconButton {
            objectName: "rateFormBack"
            visible: root.model.embedded
            glyph: Glyphs.arrowLeft
            glyphMirrored: true
            label: AppLocalizations.goBack
            enabled: !root.model.saving
            tvFocusBorder: true
            onClicked: root.model.leave()
        }
        Column {
            topPadding: 4
            width: header.width - header.leftPadding - header.rightPadding
                   - (root.model.embedded ? 44 : 0) - (close.visible ? close.width + 4 : 0)
            spacing: 4
            Text {
                text: AppLocalizations.opYourRating
                textFormat: Text.PlainText
                font.family: Theme.titleLarge.font.family
                font.pointSize: Theme.titleLarge.font.pointSize
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Text {
                visible: root.model.title.length > 0
                width: parent.width
                text: root.model.title
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.mutedText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
        }
        OmbrixIconButton {
            id: close
            objectName: "rateFormClose"
            visible: !root.model.embedded
            glyph: Glyphs.x
            label: AppLocalizations.close
            enabled: !root.model.saving
            tvFocusBorder: true
            onClicked: root.model.leave()
        }
    }

    Flickable {
        id: body
        objectName: "rateFormBody"
        y: header.height
        width: parent.width
        height: Math.max(0, root.height - header.height - footer.height)
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 20
            width: body.width - 40
            spacing: 0

            OmbrixLinearProgress {
                visible: !root.model.loaded && !root.model.loadFailed
                width: parent.width
                minimumHeight: 2
            }
            OmbrixTextButton {
                objectName: "rateFormRetry"
                visible: root.model.loadFailed
                text: AppLocalizations.retry
                tvFocusBorder: true
                onClicked: root.model.retry()
            }
            Text {
                objectName: "rateFormError"
                visible: root.model.saveFailed
                width: parent.width
                bottomPadding: 12
                text: AppLocalizations.opTryAgain
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.error
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
            }
            Item { width: 1; height: 12 }

            // The stars.
            Row {
                id: starRow
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(300, parent.width)
                Repeater {
                    id: stars
                    model: 5
                    delegate: FocusScope {
                        id: cell
                        required property int index
                        readonly property int value: index + 1
                        readonly property bool chosen: root.model.chosen === cell.value
                        width: starRow.width / 5
                        height: star.height
                        KitButton {
                            id: star
                            objectName: "rateFormStar" + cell.value
                            focus: true
                            x: 3
                            width: parent.width - 6
                            minimumHeight: 76
                            enabled: root.model.loaded && !root.model.saving
                            padding: 4
                            Accessible.name: cell.value + " / 5"
                            Accessible.selected: cell.chosen
                            KeyNavigation.right: cell.index < 4 ? stars.itemAt(cell.index + 1) : null
                            KeyNavigation.left: cell.index > 0 ? stars.itemAt(cell.index - 1) : null
                            Keys.onDownPressed: (event) => {
                                const next = star.nextItemInFocusChain(true)
                                let item = next
                                for (let i = 0; item && i < 8 && item.objectName.startsWith("rateFormStar"); ++i)
                                    item = item.nextItemInFocusChain(true)
                                if (item) item.forceActiveFocus(Qt.TabFocusReason)
                                event.accepted = true
                            }
                            onClicked: root.model.selectRating(cell.value)
                            OmbrixToolTip { text: cell.value + " / 5"; shown: star.hovered }
                            background: Rectangle {
                                radius: 12
                                color: cell.chosen ? Theme.primary : Theme.surfaceContainerLow
                                border.width: star.activeFocus ? 2 : 1
                                border.color: star.activeFocus ? Theme.onSurface : Theme.outlineVariant
                                opacity: star.enabled ? 1 : 0.6
                            }
                            contentItem: Column {
                                spacing: 4
                                OmbrixRatingStar {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    fill: cell.value <= root.model.chosen ? 0 : 2
                                    size: 28
                                    color: cell.chosen ? Theme.onPrimary : Theme.primary
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: String(cell.value)
                                    textFormat: Text.PlainText
                                    font.family: Theme.labelLarge.font.family
                                    font.pointSize: Theme.labelLarge.font.pointSize
                                    font.weight: Font.Bold
                                    color: cell.chosen ? Theme.onPrimary : Theme.onSurface
                                }
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 14 }
            Text {
                objectName: "rateFormCaption"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.model.caption
                textFormat: Text.PlainText
                font.family: root.model.chosen > 0 ? Theme.titleMedium.font.family : Theme.bodySmall.font.family
                font.pointSize: root.model.chosen > 0 ? Theme.titleMedium.font.pointSize : Theme.bodySmall.font.pointSize
                font.weight: root.model.chosen > 0 ? Font.DemiBold : Font.Normal
                color: root.model.chosen > 0 ? Theme.onSurface : Theme.mutedText
                lineHeight: root.model.chosen > 0 ? 1 : 1.5
                Accessible.role: Accessible.AlertMessage
                Behavior on text {
                    enabled: !root.reducedMotion
                    SequentialAnimation {
                        NumberAnimation { target: captionFade; property: "opacity"; to: 0; duration: 60 }
                        PropertyAction {}
                        NumberAnimation { target: captionFade; property: "opacity"; to: 1; duration: 60 }
                    }
                }
                QtObject { id: captionFade; property real opacity: 1 }
                opacity: captionFade.opacity
            }
            Text {
                objectName: "rateFormStatus"
                visible: root.model.status !== RateFormView.Status.none
                width: parent.width
                topPadding: 16
                horizontalAlignment: Text.AlignHCenter
                text: root.model.status === RateFormView.Status.removed ? AppLocalizations.opRemoved
                                                                       : AppLocalizations.opCommentReview
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }

            // The review.
            Item { width: 1; height: 24; visible: root.model.reviewsAllowed }
            OmbrixTextButton {
                objectName: "rateFormAddComment"
                visible: root.model.reviewsAllowed && !root.model.editorShown
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: OmbrixPointStyle.messageSquare
                glyphSize: 20
                text: AppLocalizations.opCommentHint
                enabled: root.model.canAddComment
                tvFocusBorder: true
                onClicked: root.model.addComment()
            }
            Column {
                visible: root.model.reviewsAllowed && root.model.editorShown
                width: parent.width
                spacing: 0
                // Made when it is shown, so that on TV the keyboard opens then.
                Loader {
                    id: editorLoader
                    width: parent.width
                    active: root.model.editorShown
                    sourceComponent: TvTextField {
                        objectName: "rateFormEditor"
                        width: editorLoader.width
                        label: AppLocalizations.opCommentHint
                        capitalization: "sentences"
                        maxLines: 5
                        enabled: !root.model.saving
                        autoOpenKeyboard: !root.model.reviewLoaded
                        text: root.model.editorText
                        onChanged: (text) => root.model.editorText = text
                    }
                }
                Text {
                    objectName: "rateFormCounter"
                    width: parent.width
                    horizontalAlignment: Text.AlignRight
                    text: root.model.counterText
                    textFormat: Text.PlainText
                    font: Theme.bodySmall.font
                    color: root.model.counterOver ? Theme.error : Theme.mutedText
                }
                Item { width: 1; height: 4 }
                Flow {
                    width: parent.width
                    spacing: 8
                    ReviewFilter {
                        objectName: "rateFormLanguage"
                        glyph: OmbrixPointStyle.languages
                        value: root.model.language
                        options: root.model.languageOptions
                        enabled: !root.model.saving
                        onSelected: (value) => root.model.setLanguage(value)
                    }
                    KitButton {
                        objectName: "rateFormSpoiler"
                        look: root.model.spoiler ? KitStyle.selectedChip : KitStyle.chip
                        glyph: Glyphs.eyeOff
                        glyphSize: 16
                        text: AppLocalizations.opSpoiler
                        enabled: !root.model.saving
                        tvFocusBorder: true
                        Accessible.checkable: true
                        Accessible.checked: root.model.spoiler
                        onClicked: root.model.setSpoiler(!root.model.spoiler)
                    }
                }
                Text {
                    width: parent.width
                    topPadding: 12
                    text: root.model.postingAs
                    textFormat: Text.PlainText
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                    elide: Text.ElideRight
                }
            }
            OmbrixTextButton {
                objectName: "rateFormDeleteComment"
                visible: root.model.reviewStored
                glyph: Glyphs.trash2
                glyphSize: 16
                text: AppLocalizations.opDeleteComment
                enabled: !root.model.saving
                tvFocusBorder: true
                onClicked: root.model.deleteComment()
            }
            Item { width: 1; height: 4 }
        }
    }

    // Footer.
    Item {
        id: footer
        y: root.height - height
        width: parent.width
        implicitHeight: save.implicitHeight + 40
        height: implicitHeight
        TvActionFocusRing {
            x: 20
            y: 20
            width: parent.width - 40
            OmbrixFilledButton {
                id: save
                objectName: "rateFormSave"
                width: parent.width
                minimumHeight: 48
                text: AppLocalizations.save
                busy: root.model.saving
                enabled: root.model.saveEnabled
                Accessible.name: AppLocalizations.save
                onClicked: root.model.save()
            }
        }
    }
}
