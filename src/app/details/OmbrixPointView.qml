import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Details

// The community view of one title (OmbrixPointViewModel): the header, the
// notice, and by the summary's state a spinner, Retry, or the content — the
// summary, the Your rating card, the language and sort filters and the
// reviews, paged with "Load more". While the rating form is open it
// replaces the whole view. Tab and the arrows walk it; Escape closes.
// It keeps the default component behaviour: on this Qt, bound components
// leave a list view's header and footer unmade.
FocusScope {
    id: root
    required property OmbrixPointViewModel model
    readonly property bool tv: root.model.tv
    signal closeRequested()

    implicitWidth: 560
    implicitHeight: root.model.formOpen ? form.implicitHeight
                                         : header.implicitHeight + notice.height + list.contentHeight

    Connections {
        target: root.model
        function onFocusRatingRequested() { Qt.callLater(root.focusRatingCard) }
        function onRatingActionsRequested() { actions.open() }
    }
    Keys.onEscapePressed: (event) => { root.closeRequested(); event.accepted = true }

    // The Your rating card (in the list's header).
    function focusRatingCard() {
        const top = list.headerItem as ViewHeader
        if (top) top.card.forceActiveFocus(Qt.TabFocusReason)
    }

    Loader {
        id: form
        objectName: "ombrixPointFormHost"
        anchors.fill: parent
        active: root.model.formOpen
        visible: active
        focus: active
        onLoaded: item.forceActiveFocus()
        sourceComponent: RateForm {
            model: root.model.form
        }
    }

    Item {
        anchors.fill: parent
        visible: !root.model.formOpen

        // Header.
        Item {
            id: header
            width: parent.width
            implicitHeight: heading.implicitHeight + 36
            Column {
                id: heading
                x: 24
                y: 20
                width: parent.width - 24 - 12 - closeButton.width
                spacing: 4
                Text {
                    text: AppLocalizations.opTitle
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
                id: closeButton
                objectName: "ombrixPointClose"
                anchors.right: parent.right
                anchors.rightMargin: 12
                y: 16
                glyph: Glyphs.x
                label: AppLocalizations.close
                tvFocusBorder: true
                onClicked: root.closeRequested()
            }
        }

        // The notice.
        Item {
            id: notice
            objectName: "ombrixPointNotice"
            y: header.height
            width: parent.width
            height: root.model.notice.length > 0 ? noticeRow.implicitHeight + 12 : 0
            visible: root.model.notice.length > 0
            Accessible.role: Accessible.AlertMessage
            Accessible.name: root.model.notice
            Row {
                id: noticeRow
                x: 24
                width: parent.width - 36
                spacing: 8
                OmbrixIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.model.noticeIsError ? Glyphs.circleAlert : Glyphs.circleCheck
                    size: 18
                    color: root.model.noticeIsError ? Theme.error : Theme.primary
                }
                Text {
                    objectName: "ombrixPointNoticeText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: noticeRow.width - 18 - 16 - 40
                    text: root.model.notice
                    textFormat: Text.PlainText
                    font: Theme.bodySmall.font
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                }
                OmbrixIconButton {
                    glyph: Glyphs.x
                    glyphSize: 16
                    label: AppLocalizations.close
                    tvFocusBorder: true
                    onClicked: root.model.clearNotice()
                }
            }
        }

        // The body.
        OmbrixCircularProgress {
            visible: root.model.body === OmbrixPointViewState.Body.loading
            anchors.horizontalCenter: parent.horizontalCenter
            y: notice.y + notice.height + 40
            width: 32
            height: 32
        }
        OmbrixTextButton {
            objectName: "ombrixPointSummaryRetry"
            visible: root.model.body === OmbrixPointViewState.Body.failed
            anchors.horizontalCenter: parent.horizontalCenter
            y: notice.y + notice.height + 24
            text: AppLocalizations.retry
            tvFocusBorder: true
            onClicked: root.model.retrySummary()
        }

        ListView {
            id: list
            objectName: "ombrixPointList"
            visible: root.model.body === OmbrixPointViewState.Body.content
            y: notice.y + notice.height
            width: parent.width
            height: Math.max(0, parent.height - y)
            clip: true
            focus: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            model: root.model.reviews
            reuseItems: true
            cacheBuffer: 400
            bottomMargin: 24

            header: ViewHeader {
                id: top
                card: ratingCard
                x: 24
                width: list.width - 48
                spacing: 0
                ReviewSummary {
                    width: parent.width
                    hasAverage: root.model.hasAverage
                    average: root.model.average
                    averageText: root.model.averageText
                    countText: root.model.countText
                    shares: root.model.shares
                }
                Item { width: 1; height: 20 }
                // Your rating.
                T.Button {
                    id: ratingCard
                    objectName: "ombrixPointYourRating"
                    width: parent.width
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    focusPolicy: Qt.StrongFocus
                    leftPadding: 16
                    rightPadding: 10
                    topPadding: 14
                    bottomPadding: 14
                    Accessible.name: AppLocalizations.opYourRating
                    Keys.onReturnPressed: root.model.pressRating()
                    Keys.onEnterPressed: root.model.pressRating()
                    onClicked: root.model.pressRating()
                    background: Rectangle {
                        radius: 16
                        color: ratingCard.down ? Theme.surfaceContainer : Theme.surfaceContainerLow
                        border.width: ratingCard.activeFocus ? (root.tv ? 3 : 2) : 0
                        border.color: root.tv ? Theme.tvFocusBorderColor : Theme.primary
                    }
                    // Its parts are named, so it is made at once rather than deferred.
                    contentItem: Item {  // qmllint disable deferred-property-id
                        implicitHeight: ratingColumn.implicitHeight
                        Column {
                            id: ratingColumn
                            width: parent.width - 48
                            spacing: 6
                            Text {
                                text: AppLocalizations.opYourRating
                                textFormat: Text.PlainText
                                font: Theme.labelLarge.font
                                color: Theme.onSurface
                            }
                            ReviewStars {
                                objectName: "ombrixPointMyStars"
                                value: root.model.myRating
                                starSize: 20
                            }
                        }
                        OmbrixIcon {
                            visible: root.tv || root.model.myRating === 0
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: Glyphs.chevronRight
                            mirrored: true
                            size: 20
                            color: Theme.mutedText
                        }
                        OmbrixIconButton {
                            id: ratingMenu
                            objectName: "ombrixPointRatingMenu"
                            visible: !root.tv && root.model.myRating > 0
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: OmbrixPointStyle.ellipsisVertical
                            label: AppLocalizations.moreActions
                            onClicked: actions.open()
                        }
                    }
                }
                // The filters and the list's state.
                Item { width: 1; height: 20; visible: root.model.reviewsShown }
                Flow {
                    visible: root.model.reviewsShown
                    width: parent.width
                    spacing: 8
                    ReviewFilter {
                        objectName: "ombrixPointLanguage"
                        glyph: OmbrixPointStyle.languages
                        value: root.model.language.length > 0 ? root.model.language : "other"
                        options: root.model.languageOptions
                        onSelected: (value) => root.model.setLanguage(value)
                    }
                    ReviewFilter {
                        objectName: "ombrixPointSort"
                        glyph: OmbrixPointStyle.arrowUpDown
                        value: root.model.sort
                        options: root.model.sortOptions
                        onSelected: (value) => root.model.setSort(value)
                    }
                }
                OmbrixTextButton {
                    objectName: "ombrixPointPageRetry"
                    visible: root.model.reviewsShown && root.model.failed
                    text: AppLocalizations.retry
                    tvFocusBorder: true
                    onClicked: root.model.retryPage()
                }
                Column {
                    visible: root.model.reviewsShown && root.model.empty
                    width: parent.width
                    topPadding: 20
                    bottomPadding: 20
                    spacing: 10
                    OmbrixIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        glyph: OmbrixPointStyle.messageSquare
                        size: 24
                        color: Theme.mutedText
                    }
                    Text {
                        objectName: "ombrixPointNoComments"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: AppLocalizations.opNoComments
                        textFormat: Text.PlainText
                        font: Theme.bodyMedium.font
                        color: Theme.mutedText
                        lineHeight: 1.5
                        wrapMode: Text.Wrap
                    }
                    OmbrixTextButton {
                        objectName: "ombrixPointAllLanguages"
                        visible: root.model.allLanguagesOffered
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: AppLocalizations.opAllLanguages
                        tvFocusBorder: true
                        onClicked: root.model.setLanguage("all")
                    }
                }
            }

            delegate: ReviewItem {
                x: 24
                width: list.width - 48
                tv: root.tv
                onVote: (row) => root.model.vote(row)
                onReport: (row) => { reportDialog.row = row; reportDialog.open() }
                onReveal: (row) => root.model.revealSpoiler(row)
            }

            footer: Column {
                x: 24
                width: list.width - 48
                OmbrixCircularProgress {
                    visible: root.model.reviewsShown && root.model.loading
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 24
                    height: 24
                }
                Item { width: 1; height: 24; visible: root.model.reviewsShown && root.model.loading }
                OmbrixTextButton {
                    objectName: "ombrixPointLoadMore"
                    visible: root.model.reviewsShown && root.model.hasMore
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.opMore
                    tvFocusBorder: true
                    onClicked: root.model.loadMore()
                }
            }
        }
    }

    // The own rating's actions (the menu outside TV, the dialog on TV).
    OmbrixAlertDialog {
        id: actions
        objectName: "ombrixPointRatingActions"
        title: AppLocalizations.opYourRating
        onOpened: edit.forceActiveFocus(Qt.TabFocusReason)
        Column {
            width: parent ? parent.width : 0
            TvFocusableListTile {
                id: edit
                objectName: "ombrixPointEditRating"
                width: parent.width
                leadingGlyph: Glyphs.pencil
                title: AppLocalizations.opEditRating
                KeyNavigation.down: remove
                onTapped: { actions.close(); root.model.ratingAction(OmbrixPointViewState.RatingAction.edit) }
            }
            TvFocusableListTile {
                id: remove
                objectName: "ombrixPointDeleteRating"
                width: parent.width
                leadingGlyph: Glyphs.trash2
                tint: Theme.error
                title: AppLocalizations.delete_
                KeyNavigation.up: edit
                onTapped: { actions.close(); root.model.ratingAction(OmbrixPointViewState.RatingAction.remove) }
            }
        }
    }

    // The report reasons; dismissed, nothing is sent.
    OmbrixAlertDialog {
        id: reportDialog
        objectName: "ombrixPointReport"
        property int row: -1
        title: AppLocalizations.opReport
        onOpened: (reasons.itemAt(0) as Item)?.forceActiveFocus(Qt.TabFocusReason)
        Column {
            width: parent ? parent.width : 0
            Repeater {
                id: reasons
                model: root.model.reportReasons
                delegate: TvFocusableListTile {
                    // One reason map: "value" and "label".
                    required property var modelData
                    required property int index
                    objectName: "ombrixPointReason-" + modelData.value
                    width: parent.width
                    title: modelData.label
                    KeyNavigation.down: reasons.itemAt(index + 1)
                    KeyNavigation.up: index > 0 ? reasons.itemAt(index - 1) : null
                    onTapped: {
                        reportDialog.close()
                        root.model.report(reportDialog.row, modelData.value)
                    }
                }
            }
        }
    }
}
