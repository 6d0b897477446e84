pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Details

// The page of one film, series or live channel: a skeleton while the title
// loads, an error with Retry, else the hero with its backdrop, the header
// (title or logo, facts and ratings, genres, the actions, the synopsis) and
// the sticky title row once the hero has scrolled away. Under the TV flag
// the hero fills the screen and holds the header at the start edge, the
// play control takes the focus and back on a first route goes home.
Page {
    id: page
    objectName: "channelDetailScreen"
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property ChannelDetailScreenModel model: ChannelDetailScreenModel {
        content: page.app
        route: page.entry
    }
    // The action buttons' sheets and the related rows.
    property DetailActionsModel actionsModel: DetailActionsModel { page: page.model }
    property DetailSectionsModel sectionsModel: DetailSectionsModel { page: page.model }
    // Where the episode lists open an episode's actions and the
    // previous-episodes question.
    property EpisodeActionsHost episodeActions: EpisodeActionsHost { tv: page.tv }
    readonly property bool tv: page.model.tv
    readonly property bool ready: page.model.kind === ChannelDetailView.Kind.content
    readonly property bool phone: page.model.family === ChannelDetailView.Family.phone
    readonly property bool series: page.model.titleKind === ChannelDetailView.TitleKind.series
    readonly property real sidePadding: page.tv ? 48 : (page.phone ? 16 : 32)
    readonly property bool stickyShown: !page.tv && scroller.contentY > page.model.collapseOffset - 24
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    Binding { target: page.model; property: "viewWidth"; value: page.width }
    Binding { target: page.model; property: "viewHeight"; value: page.height }
    Binding { target: page.model; property: "textScale"; value: Theme.textScale }

    function scrollToTop(animated: bool) {
        if (animated && !StartupGate.reducedMotion) {
            scrollAnimation.to = 0
            scrollAnimation.restart()
        } else {
            scroller.contentY = 0
        }
    }

    // TV: the focus back to the play control, else the favourite, with the
    // page at its top.
    function focusHeroActions() {
        if (!page.tv)
            return
        const target = actions.heroFocusTarget()
        if (!target)
            return
        scroller.contentY = 0
        target.forceActiveFocus(Qt.OtherFocusReason)
    }

    TvDetailBackFallback { router: page.router }

    NumberAnimation {
        id: scrollAnimation
        target: scroller
        property: "contentY"
        duration: 300
        easing.type: Easing.OutCubic
    }

    // While an IMDb link finds its title.
    OmbrixCircularProgress {
        objectName: "detailResolving"
        anchors.centerIn: parent
        visible: page.model.kind === ChannelDetailView.Kind.resolving
    }
    SkeletonDetailScreen {
        objectName: "detailSkeleton"
        anchors.fill: parent
        visible: page.model.kind === ChannelDetailView.Kind.loading
    }

    Item {
        anchors.fill: parent
        visible: page.model.kind === ChannelDetailView.Kind.failed
        OmbrixAppBar {
            id: errorBar
            width: parent.width
            canGoBack: true
            onBackRequested: page.model.leave()
        }
        ErrorState {
            objectName: "detailError"
            anchors.centerIn: parent
            focus: parent.visible
            message: AppLocalizations.failedToLoadContentDetails
            hasRetry: true
            onRetry: page.model.retry()
        }
    }

    Flickable {
        id: scroller
        objectName: "detailScroller"
        anchors.fill: parent
        visible: page.ready
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: scroller.width

            // The hero: the backdrop (phone: growing with the scroll), a
            // scrim into the page's background; on TV it holds the header.
            Item {
                id: hero
                objectName: "detailHero"
                width: column.width
                height: page.model.heroHeight
                clip: true

                Rectangle {
                    anchors.fill: parent
                    color: Theme.card
                    visible: page.model.backdropUrl.length === 0
                }
                // The backdrop lags behind the scroll while the bar
                // collapses (parallax); TV holds it still.
                Image {
                    objectName: "detailBackdrop"
                    width: parent.width
                    height: parent.height
                    y: page.tv ? 0 : Math.min(Math.max(scroller.contentY, 0), page.model.collapseOffset) * 0.5
                    visible: page.model.backdropUrl.length > 0
                    source: page.model.backdropUrl.length > 0 ? NetworkImages.source(page.model.backdropUrl) : ""
                    sourceSize.width: Math.min(1920, Math.round(Math.max(hero.width, hero.height * 16 / 9) * Screen.devicePixelRatio))
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: false
                    transformOrigin: Item.Top
                    scale: page.model.backdropScaleAt(scroller.contentY)
                }
                // Start edge (TV: under the header), end edge (TV series:
                // under the episodes) and the vertical scrim.
                // A gradient keeps its direction in a mirrored layout: the
                // horizontal ones turn round with it.
                Rectangle {
                    visible: page.tv
                    anchors.fill: parent
                    transform: Scale { origin.x: hero.width / 2; xScale: page.LayoutMirroring.enabled ? -1 : 1 }
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.94) }
                        GradientStop { position: 0.65; color: "transparent" }
                    }
                }
                Rectangle {
                    visible: page.tv && page.series
                    anchors.fill: parent
                    transform: Scale { origin.x: hero.width / 2; xScale: page.LayoutMirroring.enabled ? -1 : 1 }
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.5; color: "transparent" }
                        GradientStop { position: 1; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.9) }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.25) }
                        GradientStop { position: 0.55; color: "transparent" }
                        GradientStop { position: 1; color: Theme.scaffoldBackground }
                    }
                }

                // TV: the header at the start edge, centred vertically.
                Item {
                    id: tvHeaderSlot
                    objectName: "detailTvHeaderSlot"
                    visible: page.tv
                    anchors.left: parent.left
                    anchors.leftMargin: page.sidePadding
                    y: 48
                    width: Math.min(700, page.width * (page.series ? 7 / 12 : 0.58) - page.sidePadding)
                    height: hero.height - 48 - tvHints.height - 24
                }
                // TV series: the episode panel's place at the end edge,
                // behind a barrier that swallows the forward arrow no
                // control inside handled, so the focus never leaves the
                // panel across the screen edge.
                FocusScope {
                    id: tvEpisodeSlot
                    objectName: "detailTvEpisodeSlot"
                    visible: page.tv && page.series
                    anchors.right: parent.right
                    anchors.rightMargin: 48
                    y: 48
                    width: hero.width * 5 / 12 - 48
                    height: hero.height - 96
                    activeFocusOnTab: false
                    Keys.onPressed: event => {
                        const forward = Qt.application.layoutDirection === Qt.RightToLeft ? Qt.Key_Left : Qt.Key_Right
                        if (event.key === forward)
                            event.accepted = true
                    }
                    TvEpisodePanel {
                        objectName: "detailTvEpisodePanel"
                        anchors.fill: parent
                        strip: page.tv ? page.model.episodeStrip : null
                        onHeroFocus: page.focusHeroActions()
                    }
                }
                // TV: what lies below, as a hint, and an arrow at the far end.
                Row {
                    id: tvHints
                    visible: page.tv
                    anchors.left: parent.left
                    anchors.leftMargin: page.sidePadding
                    anchors.right: tvHintEnd.left
                    anchors.rightMargin: 10
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 24
                    spacing: 10
                    Repeater {
                        model: [AppLocalizations.videos, "·", AppLocalizations.castAndCrew, "·", AppLocalizations.similarContent]
                        delegate: Text {
                            required property string modelData
                            text: modelData
                            textFormat: Text.PlainText
                            font: Theme.bodyMedium.font
                            color: Theme.mutedText
                        }
                    }
                }
                Text {
                    id: tvHintEnd
                    objectName: "detailTvHintEnd"
                    visible: page.tv
                    anchors.right: parent.right
                    anchors.rightMargin: page.sidePadding
                    anchors.bottom: tvHints.bottom
                    text: "\u25BC"
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }
            }

            // Phone and desktop: the header below the hero.
            Item {
                id: headerSlot
                visible: !page.tv
                x: page.sidePadding
                width: column.width - 2 * page.sidePadding
                height: page.tv ? 0 : header.height
            }

            // A series' episodes (phone and desktop).
            EpisodesStrip {
                id: episodeStrip
                objectName: "detailEpisodeStrip"
                visible: !page.tv && page.ready && page.model.episodeStrip !== null
                x: page.sidePadding - 16
                width: column.width - 2 * (page.sidePadding - 16)
                strip: page.model.episodeStrip
            }
            // A series' synopsis follows its episodes.
            Text {
                objectName: "detailSeriesSynopsis"
                visible: !page.tv && page.series && page.model.synopsis.length > 0
                x: page.sidePadding
                width: column.width - 2 * page.sidePadding
                topPadding: 16
                bottomPadding: 16
                text: page.model.synopsis
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 10
                elide: Text.ElideRight
                lineHeight: 1.4
                font: Theme.bodyMedium.font
                color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
            }
            // Videos, cast, the collection and similar titles.
            DetailSections {
                objectName: "detailSections"
                visible: page.ready && page.model.showsSections
                width: column.width
                sections: page.sectionsModel
                onFocusUp: page.focusHeroActions()
            }
            Item { width: 1; height: 32 }
        }
    }

    // The more-actions and add-to-list sheets, made on request and gone
    // once closed.
    Connections {
        target: page.actionsModel
        function onMoreActionsRequested() {
            const sheet = moreActionsSheet.createObject(page, { "model": page.actionsModel.moreActions })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
        function onAddToListRequested() {
            const sheet = addToListSheet.createObject(page, { "model": page.actionsModel.addToList })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    Binding {
        target: page.model.episodeStrip
        when: page.model.episodeStrip !== null
        property: "actions"
        value: page.episodeActions
    }
    Connections {
        target: page.episodeActions
        function onMenuRequested() {
            const menu = episodeMenu.createObject(page, { "model": page.episodeActions.menu })
            menu.closed.connect(() => menu.destroy())
            menu.open()
        }
        function onPromptRequested() {
            const dialog = previousEpisodesDialog.createObject(page, { "model": page.episodeActions.prompt })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
    }
    Component {
        id: episodeMenu
        EpisodeActionsMenu {}
    }
    Component {
        id: previousEpisodesDialog
        PreviousEpisodesDialog {}
    }
    Component {
        id: moreActionsSheet
        DetailMoreActionsSheet {}
    }
    Component {
        id: addToListSheet
        AddToListSheet {}
    }

    // The header: title or logo, facts and ratings, genres, the TV
    // synopsis, the actions, the phone and desktop synopsis of films and
    // channels.
    Column {
        id: header
        objectName: "detailHeader"
        parent: page.tv ? tvHeaderSlot : headerSlot
        width: parent ? parent.width : 0
        anchors.verticalCenter: page.tv && parent ? parent.verticalCenter : undefined
        spacing: 0
        readonly property int align: page.tv ? Text.AlignLeft : Text.AlignHCenter
        // The entrance (phone and desktop): over the first 400 ms of 500,
        // a fade in and a slide up from 5 % of its height below.
        transform: Translate { id: entranceShift; y: 0 }
        ParallelAnimation {
            running: page.model.entranceAnimated
            NumberAnimation {
                target: header
                property: "opacity"
                from: 0
                to: 1
                duration: 400
                easing.type: Easing.OutQuad
            }
            NumberAnimation {
                target: entranceShift
                property: "y"
                from: header.height * 0.05
                to: 0
                duration: 400
                easing.type: Easing.OutCubic
            }
        }

        // The title: the logo, else the text; a blank box of the logo's
        // height while the record may still bring a logo.
        Item {
            id: titleBlock
            width: header.width
            height: page.model.logoUrl.length > 0 || page.model.titlePending ? page.model.logoHeight : titleText.implicitHeight
            Accessible.role: Accessible.Heading
            Accessible.name: page.model.title
            Image {
                id: logo
                objectName: "detailLogo"
                visible: page.model.logoUrl.length > 0 && logo.status !== Image.Error
                anchors.horizontalCenter: page.tv ? undefined : parent.horizontalCenter
                height: page.model.logoHeight
                width: Math.min(page.model.logoMaxWidth, header.width)
                source: page.model.logoUrl.length > 0 ? NetworkImages.source(page.model.logoUrl) : ""
                sourceSize.width: Math.round(page.model.logoMaxWidth)
                fillMode: Image.PreserveAspectFit
                horizontalAlignment: page.tv ? Image.AlignLeft : Image.AlignHCenter
                asynchronous: true
                cache: false
            }
            Text {
                id: titleText
                objectName: "detailTitle"
                visible: !page.model.titlePending && (page.model.logoUrl.length === 0 || logo.status === Image.Error)
                width: header.width
                text: page.model.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: page.tv || (!page.phone && logo.status === Image.Error) ? Text.AlignLeft : Text.AlignHCenter
                maximumLineCount: page.tv || page.phone ? 4 : 1000
                elide: Text.ElideRight
                font.family: Theme.displaySmall.font.family
                font.pointSize: Theme.displaySmall.font.pointSize
                font.weight: Font.Bold
                font.letterSpacing: -0.5
                lineHeight: 1.0
                color: Theme.onSurface
            }
        }
        Item { width: 1; height: 12 }

        // Year · runtime · certification · ratings, then the community entry,
        // each centred on the line's height (the dots between them too).
        Flow {
            id: facts
            objectName: "detailFacts"
            width: header.width
            spacing: 8
            layoutDirection: Qt.LeftToRight
            readonly property bool hasRatings: page.model.ratings.length > 0 || page.model.ratingValue.length > 0
            readonly property real lineHeight: Math.max(28, ratingPill.implicitHeight, tvStrip.implicitHeight)
            Text {
                objectName: "detailYear"
                visible: page.model.year.length > 0
                height: facts.lineHeight
                verticalAlignment: Text.AlignVCenter
                text: page.model.year
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
            FactDot { height: facts.lineHeight; visible: page.model.runtime.length > 0 && page.model.year.length > 0 }
            Text {
                objectName: "detailRuntime"
                visible: page.model.runtime.length > 0
                height: facts.lineHeight
                verticalAlignment: Text.AlignVCenter
                text: page.model.runtime
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
            FactDot { height: facts.lineHeight; visible: page.model.certification.length > 0 && (page.model.year.length > 0 || page.model.runtime.length > 0) }
            Item {
                visible: page.model.certification.length > 0
                width: certificationBadge.width
                height: facts.lineHeight
                Rectangle {
                    id: certificationBadge
                    objectName: "detailCertification"
                    anchors.verticalCenter: parent.verticalCenter
                    width: certification.implicitWidth + 10
                    height: certification.implicitHeight + 4
                    radius: 4
                    color: "transparent"
                    border.color: Theme.mutedText
                    Text {
                        id: certification
                        anchors.centerIn: parent
                        text: page.model.certification
                        textFormat: Text.PlainText
                        font: Theme.labelSmall.font
                        color: Theme.mutedText
                    }
                }
            }
            FactDot { height: facts.lineHeight; visible: facts.hasRatings && (page.model.year.length > 0 || page.model.runtime.length > 0 || page.model.certification.length > 0) }
            Item {
                visible: !page.tv && page.model.ratings.length > 0
                width: ratingPill.implicitWidth
                height: facts.lineHeight
                RatingSummaryPill {
                    id: ratingPill
                    objectName: "detailRatingPill"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: parent.visible
                    ratings: page.model.ratings
                    label: AppLocalizations.rating
                }
            }
            Item {
                visible: page.tv && page.model.tvRatings.length > 0
                width: tvStrip.implicitWidth
                height: facts.lineHeight
                TvRatingsStrip {
                    id: tvStrip
                    objectName: "detailRatingStrip"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: parent.visible
                    ratings: page.model.tvRatings
                }
            }
            Row {
                visible: page.model.ratings.length === 0 && page.model.ratingValue.length > 0
                height: facts.lineHeight
                spacing: 4
                OmbrixIcon { anchors.verticalCenter: parent.verticalCenter; glyph: Glyphs.star; size: 15; color: "#FBBF24" }
                Text {
                    objectName: "detailRatingValue"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.model.ratingValue
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium.font
                    color: Theme.mutedText
                }
            }
            Item {
                visible: page.model.communityEntry
                width: communityEntry.width
                height: facts.lineHeight
                OmbrixPointEntry {
                    id: communityEntry
                    anchors.verticalCenter: parent.verticalCenter
                    tmdbId: page.model.tmdbId
                    type: page.series ? "series" : "movie"
                    title: page.model.title
                    height: 20
                }
            }
        }

        // Genre chips.
        Item { width: 1; height: page.model.genres.length > 0 ? 12 : 0 }
        Flow {
            objectName: "detailGenres"
            visible: page.model.genres.length > 0
            width: header.width
            spacing: 6
            Repeater {
                model: page.model.genres
                delegate: Rectangle {
                    required property string modelData
                    width: chip.implicitWidth + 20
                    height: chip.implicitHeight + 8
                    radius: height / 2
                    color: Theme.surfaceContainerHigh
                    Text {
                        id: chip
                        anchors.centerIn: parent
                        text: parent.modelData
                        textFormat: Text.PlainText
                        font: Theme.labelMedium.font
                        color: Theme.onSurfaceVariant
                    }
                }
            }
        }

        // TV: as many complete sentences as the hero has room for.
        Item {
            id: tvSynopsis
            visible: page.tv && page.model.synopsis.length > 0
            width: header.width
            height: visible ? Math.max(0, tvHeaderSlot.height - 2 * page.model.logoHeight - 220) : 0
            Text {
                objectName: "detailTvSynopsis"
                y: 16
                width: parent.width
                // The title's alignment, so both start at the same edge.
                horizontalAlignment: header.align
                text: tvSynopsis.visible ? page.model.tvSynopsisText(tvSynopsis.height, tvSynopsis.width, font) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: Math.max(1, page.model.tvSynopsisLines(tvSynopsis.height, font))
                elide: Text.ElideRight
                lineHeight: 1.4
                font: Theme.bodySmall.font
                color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
            }
        }
        Item { width: 1; height: 16 }

        // The action area.
        DetailActions {
            id: actions
            width: header.width
            model: page.model
            actions: page.actionsModel
            onTvFocused: page.scrollToTop(true)
        }

        Text {
            objectName: "detailSynopsis"
            visible: !page.tv && page.model.synopsisInHeader && page.model.synopsis.length > 0
            width: header.width
            topPadding: 16
            text: page.model.synopsis
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 10
            elide: Text.ElideRight
            lineHeight: 1.4
            font: Theme.bodyMedium.font
            color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.7)
        }
    }

    // The collapsed bar: the back button and, once the hero has gone by,
    // the sticky title row (a play disc, the title, the resume line).
    Rectangle {
        id: bar
        visible: page.ready && !page.tv
        width: page.width
        height: 56
        color: Qt.rgba(Theme.scaffoldBackground.r, Theme.scaffoldBackground.g, Theme.scaffoldBackground.b,
                       page.stickyShown ? 1 : 0)
        OmbrixIconButton {
            id: back
            objectName: "detailBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.arrowLeft
            glyphMirrored: true
            label: AppLocalizations.goBack
            foreground: Theme.onSurface
            onClicked: page.model.leave()
        }
        Row {
            objectName: "detailStickyRow"
            anchors.left: back.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            opacity: page.stickyShown ? 1 : 0
            enabled: page.stickyShown
            Behavior on opacity { NumberAnimation { duration: 160 } }
            Rectangle {
                width: 36
                height: 36
                radius: 18
                color: Theme.primary
                OmbrixIcon { anchors.centerIn: parent; glyph: Glyphs.play; size: 18; color: Theme.onPrimary }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.model.stickyPlays() ? page.model.playFromTitleBar() : page.scrollToTop(true)
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 48
                Text {
                    width: parent.width
                    text: page.model.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.titleSmall.font.family
                    font.pointSize: Theme.titleSmall.font.pointSize
                    font.bold: true
                    color: Theme.onSurface
                }
                Text {
                    objectName: "detailStickyResume"
                    visible: page.model.stickyResume.length > 0
                    text: page.model.stickyResume
                    textFormat: Text.PlainText
                    font: Theme.labelSmall.font
                    color: Theme.mutedText
                }
            }
        }
    }

    // The chosen add-on's streams: the kit's picker in a sheet. Escape or
    // a tap outside dismisses it.
    OmbrixBottomSheet {
        id: streamSheet
        readonly property bool wanted: page.model.sheetOpen
        showDragHandle: true
        scrollControlled: true
        topRadius: 20
        onWantedChanged: streamSheet.wanted ? Qt.callLater(streamSheet.open) : streamSheet.close()
        onOpened: {
            streamSheet.y = Qt.binding(() => streamSheet.restY)
            sheetPicker.settleFocus()
        }
        onClosed: page.model.dismissSheet()

        Item {
            objectName: "detailStreamSheet"
            implicitHeight: sheetPicker.implicitHeight + 32
            StremioStreamPicker {
                id: sheetPicker
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.bottomMargin: 16
                focus: true
                availableHeight: streamSheet.available
                picker: page.model.picker
            }
        }
    }

    // The dot between two facts, centred on the facts' line.
    component FactDot: Item {
        width: 3
        Rectangle {
            objectName: "detailFactDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: 3
            radius: 1.5
            color: Theme.mutedText
        }
    }
}
