import QtQuick
import QtQuick.Window
import QtQml.Models
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Home

// The home hero: nothing, a loading frame, or the pager of featured titles.
// Wide (from 600 wide and on TV): the artwork behind scrims, the text at the
// bottom on the start side, the slides crossfading under an empty pager and
// one action row for the current title. Compact: the pager's own slides with
// centred text and a button each, and page dots. The slider's rules (the
// automatic moves, the loop page) are the model's; this view carries out its
// moves and reports the pager, the pointers, hover, focus and the feed.
FocusScope {
    id: hero
    objectName: "homeHero"
    required property HomeHeroModel model
    // The vertical feed that holds the hero, if any.
    property Flickable feed: null
    property bool tabActive: true
    property bool routeCurrent: true
    property bool sideNavExpanded: false

    readonly property HeroSliderController slider: hero.model.slider
    // The hero's sizes from its model (heights, gutter, text and action rows).
    readonly property var sizes: hero.model.layout(hero.Window.width > 0 ? hero.Window.width : 1280,
                                                   hero.Window.height > 0 ? hero.Window.height : 800,
                                                   Theme.textScale)
    readonly property bool wide: hero.slider.wide
    readonly property bool reducedMotion: KitStyle.reducedMotion
    readonly property bool mirrored: hero.LayoutMirroring.enabled
    readonly property real dpr: hero.Screen.devicePixelRatio > 0 ? hero.Screen.devicePixelRatio : 1
    // The phones' motion: the backdrop zoom by the feed's scroll, and the
    // compact slides crossfading under an empty pager with the loop page.
    readonly property bool zoomBackdrop: hero.slider.mobileMotion && hero.feed !== null
    readonly property real feedOffset: hero.feed && hero.feed.height > 0 ? hero.feed.contentY - hero.feed.originY : 0
    readonly property bool compactCrossfade: !hero.wide && hero.slider.hasLoopPage

    width: parent ? parent.width : 0
    height: hero.model.view === HomeHeroModel.View.hidden ? 0 : hero.sizes.heroHeight
    visible: hero.model.view !== HomeHeroModel.View.hidden
    clip: !hero.slider.tv

    function updateViewport() {
        if (hero.Window.width > 0) hero.slider.setViewport(hero.Window.width, hero.Window.height, Theme.textScale, 0)
    }
    onSizesChanged: hero.updateViewport()
    Component.onCompleted: {
        hero.updateViewport()
        hero.registerWithTracker()
    }
    onTabActiveChanged: hero.registerWithTracker()
    // A hero that had no titles at first is registered again once it shows.
    onVisibleChanged: if (hero.visible) hero.registerWithTracker()
    function registerWithTracker() {
        if (hero.slider.tv && hero.tabActive) TvHomeFocusTracker.registerSlider(focusNode)
    }
    Component.onDestruction: TvHomeFocusTracker.unregister(focusNode)

    Binding { target: hero.slider; property: "windowActive"; value: hero.Window.active }
    Binding { target: hero.slider; property: "tabActive"; value: hero.tabActive }
    Binding { target: hero.slider; property: "routeCurrent"; value: hero.routeCurrent }
    Binding { target: hero.slider; property: "reducedMotion"; value: hero.reducedMotion }
    Binding { target: hero.slider; property: "sideNavExpanded"; value: hero.sideNavExpanded }
    Binding { target: hero.slider; property: "hovered"; value: hover.hovered }
    Binding { target: hero.slider; property: "focusWithin"; value: hero.activeFocus }
    Binding { target: hero.slider; property: "sliderFocused"; value: focusNode.activeFocus }
    Binding { target: hero.slider; property: "pagerScrolling"; value: pager.moving || pageAnimation.running }
    Binding { target: hero.slider; property: "feedScrolling"; value: hero.feed ? hero.feed.moving : false }
    onFeedChanged: hero.slider.setFeedAttached(hero.feed !== null)
    Connections {
        target: hero.feed
        function onContentYChanged() {
            hero.slider.setFeedOffset(hero.feed.height > 0 ? hero.feed.contentY - hero.feed.originY : NaN)
        }
    }

    HoverHandler { id: hover }
    PointHandler {
        id: points
        onActiveChanged: hero.slider.pointer(0, points.active)
    }

    // The loading frame: the hero's box, the base colour under the scrim.
    Rectangle {
        objectName: "heroLoadingFrame"
        anchors.fill: parent
        visible: hero.model.view === HomeHeroModel.View.loading
        color: hero.wide ? "transparent" : Theme.card
        Rectangle {
            anchors.fill: parent
            visible: !hero.wide
            gradient: Gradient {
                GradientStop { position: 0.42 * 0.88; color: "transparent" }
                GradientStop { position: 0.98 * 0.88; color: Theme.background }
            }
        }
    }

    // Wide: every page's slide, stacked; the pager's page picks and blends them.
    Item {
        id: crossfade
        objectName: "featuredCrossfade"
        anchors.fill: parent
        visible: hero.wide && hero.model.view === HomeHeroModel.View.slider
        Repeater {
            model: hero.wide && hero.model.count > 0 ? hero.slider.pageCount : 0
            delegate: Loader {
                id: page
                required property int index
                // A map from the model (built, painted, opacity, interactive).
                readonly property var fade: hero.model.crossfade(hero.slider.displayPage, page.index,
                                                                 hero.slider.pageCount, !hero.reducedMotion,
                                                                 !hero.slider.tv || hero.artworkReady)
                objectName: "wide-featured-page-" + page.index
                width: crossfade.width
                height: crossfade.height
                active: page.fade.built
                visible: page.fade.painted
                opacity: page.fade.opacity
                enabled: page.fade.interactive
                sourceComponent: Component {
                    Item {
                    id: slide
                    readonly property int slideIndex: page.index % Math.max(1, hero.model.count)
                    // The title's roles (an Instantiator's object).
                    readonly property var item: hero.model.count > 0 ? slides.itemAt(slide.slideIndex) : null
                    readonly property string artwork: slide.item ? slide.item.wideArtworkUrl : ""
                    readonly property bool landscape: slide.item ? slide.item.wideArtworkLandscape : false
                    readonly property real artworkStart: slide.landscape ? 0 : 0.34 * slide.width
                    readonly property rect clipBox: hero.slider.tv ? Qt.rect(0, 0, slide.width, slide.height)
                                                                   : hero.model.artworkClip(slide.width, slide.height)
                    Rectangle {
                        anchors.fill: parent
                        color: Qt.tint(Theme.background, Qt.rgba(0, 0, 0, 0.84))
                    }
                    Item {
                        objectName: "wide-featured-artwork"
                        x: slide.clipBox.x
                        y: slide.clipBox.y
                        width: slide.clipBox.width
                        height: slide.clipBox.height
                        clip: !hero.slider.tv
                        Image {
                            id: art
                            x: hero.mirrored ? 0 : slide.artworkStart
                            width: slide.width - slide.artworkStart
                            height: slide.height
                            source: slide.artwork.length > 0 ? NetworkImages.source(slide.artwork) : ""
                            sourceSize.width: NetworkImages.coverDecodeWidth(hero.dpr, slide.landscape ? 16 / 9 : 2 / 3,
                                                                             slide.height, art.width)
                            fillMode: Image.PreserveAspectCrop
                            verticalAlignment: slide.landscape ? Image.AlignVCenter : Image.AlignTop
                            asynchronous: true
                            cache: false
                                        onStatusChanged: if (art.status === Image.Ready && hero.slider.tv) hero.artworkReady = true
                        }
                    }
    }
                }
            }
        }
    }
    // The scrims over every wide slide at once (each slide below is opaque).
    // From the start edge: the background, then clear.
    Rectangle {
        anchors.fill: parent
        visible: crossfade.visible
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: hero.mirrored ? 1 : 0; color: Theme.background }
            GradientStop { position: hero.mirrored ? 0.7 : 0.3; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.9) }
            GradientStop { position: hero.mirrored ? 0.46 : 0.54; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.56) }
            GradientStop { position: hero.mirrored ? 0.19 : 0.81; color: "transparent" }
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: crossfade.visible
        gradient: Gradient {
            GradientStop { position: 0.58; color: "transparent" }
            GradientStop { position: 0.86; color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.52) }
            GradientStop { position: 0.98; color: Theme.background }
        }
    }
    // The texts of the wide slides, faded with their artwork.
    Item {
        id: wideTexts
        objectName: "featuredCrossfadeTexts"
        anchors.fill: parent
        visible: crossfade.visible
        Repeater {
            model: hero.wide && hero.model.count > 0 ? hero.slider.pageCount : 0
            delegate: Loader {
                id: textPage
                required property int index
                // A map from the model (built, painted, opacity, interactive).
                readonly property var fade: hero.model.crossfade(hero.slider.displayPage, textPage.index,
                                                                 hero.slider.pageCount, !hero.reducedMotion,
                                                                 !hero.slider.tv || hero.artworkReady)
                width: wideTexts.width
                height: wideTexts.height
                active: textPage.fade.built
                visible: textPage.fade.painted
                opacity: textPage.fade.opacity
                enabled: textPage.fade.interactive
                sourceComponent: Component {
                    Item {
                    id: slide
                    readonly property int slideIndex: textPage.index % Math.max(1, hero.model.count)
                    // The title's roles (an Instantiator's object).
                    readonly property var item: hero.model.count > 0 ? slides.itemAt(slide.slideIndex) : null
                    Column {
                        id: textColumn
                        x: hero.mirrored ? slide.width - hero.sizes.gutter - textColumn.width : hero.sizes.gutter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: hero.sizes.textBottom
                        width: hero.sizes.wideColumnWidth
                        spacing: 0
                        Text {
                            objectName: "wideFeaturedLabel"
                            width: textColumn.width
                            // Set, so that a mirrored layout aligns every line of
                            // the column to its start, whatever the script.
                            horizontalAlignment: Text.AlignLeft
                            text: AppLocalizations.featured.toUpperCase()
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.82)
                            font.pixelSize: (hero.slider.tv ? 10 : 12) * Theme.textScale
                            font.bold: true
                            // Spaced capitals; a joined script (Arabic) keeps its letters joined.
                            font.letterSpacing: hero.mirrored ? 0 : (hero.slider.tv ? 1.6 : 2)
                        }
                        Item { width: 1; height: 12 }
                        Item {
                            width: textColumn.width
                            height: logo.visible ? logo.height : title.height
                            Image {
                                id: logo
                                width: hero.sizes.wideLogoWidth
                                height: hero.sizes.wideLogoHeight
                                visible: slide.item !== null && slide.item.logoUrl.length > 0 && logo.status !== Image.Error
                                source: visible ? NetworkImages.source(slide.item.logoUrl) : ""
                                sourceSize.width: NetworkImages.decodeWidth(logo.width, hero.dpr, 960)
                                fillMode: Image.PreserveAspectFit
                                horizontalAlignment: hero.mirrored ? Image.AlignRight : Image.AlignLeft
                                asynchronous: true
                                cache: false
                                Accessible.role: Accessible.Heading
                                Accessible.name: slide.item ? slide.item.title : ""
                            }
                            Text {
                                id: title
                                width: textColumn.width
                                visible: !logo.visible || (logo.status === Image.Loading && hero.model.firstSetupPreview)
                                text: slide.item ? slide.item.title : ""
                                horizontalAlignment: Text.AlignLeft
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: hero.sizes.wideTitleSize * Theme.textScale
                                font.bold: true
                                font.letterSpacing: -0.024 * hero.sizes.wideTitleSize
                                lineHeight: 1.07
                                maximumLineCount: 2
                                wrapMode: Text.WordWrap
                                elide: Text.ElideRight
                                Accessible.role: Accessible.Heading
                            }
                        }
                        Item { width: 1; height: 12 }
                        Text {
                            width: textColumn.width
                            objectName: "wideFeaturedMetadata"
                            text: slide.item ? slide.item.metadata : ""
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.86)
                            font.pixelSize: (hero.slider.tv ? 12 : 14) * Theme.textScale
                            lineHeight: 1.25
                            elide: Text.ElideRight
                        }
                        Item { width: 1; height: 8; visible: description.visible }
                        Text {
                            id: description
                            width: textColumn.width
                            visible: text.length > 0
                            text: slide.item ? slide.item.description : ""
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            color: Qt.rgba(1, 1, 1, 0.79)
                            font.pixelSize: (hero.slider.tv ? 13 : 14) * Theme.textScale
                            lineHeight: 1.42
                            maximumLineCount: 2
                            wrapMode: Text.WordWrap
                            elide: Text.ElideRight
                        }
                    }
                    }
                }
            }
        }
    }
    property bool artworkReady: false



    // The titles' roles by index, for the slides of either layout.
    Instantiator {
        id: slides
        model: hero.model
        delegate: QtObject {
            required property string title
            required property string logoUrl
            required property string metadata
            required property string description
            required property string backdropUrl
            required property bool backdropLandscape
            required property string wideArtworkUrl
            required property bool wideArtworkLandscape
            required property bool live
        }
        function itemAt(i) { return i < slides.count ? slides.objectAt(i) : null }
    }

    // The pager: one page per viewport. Wide, its pages are empty and the
    // slides lie beneath; compact, it builds the slides itself.
    ListView {
        id: pager
        objectName: "heroPager"
        anchors.fill: parent
        visible: hero.model.view === HomeHeroModel.View.slider
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        highlightRangeMode: ListView.NoHighlightRange
        cacheBuffer: hero.wide ? 0 : pager.width
        keyNavigationEnabled: false
        model: hero.model.count > 0 ? hero.slider.pageCount : 0
        delegate: Item {
            id: pagerPage
            required property int index
            width: pager.width
            height: pager.height
            Loader {
                anchors.fill: parent
                active: !hero.wide && !hero.compactCrossfade
                sourceComponent: Component {
                    CompactHeroSlide {
                        model: hero.model
                        pageIndex: pagerPage.index
                        sizes: hero.sizes
                        dpr: hero.dpr
                        reducedMotion: hero.reducedMotion
                        item: slides.itemAt(pagerPage.index % Math.max(1, hero.model.count))
                        zoom: hero.zoomBackdrop
                        feedOffset: hero.feedOffset
                    }
                }
            }
        }
        onWidthChanged: {
            hero.slider.setPagerAttached(pager.width > 0)
            if (!pageAnimation.running && pager.width > 0)
                pager.contentX = pager.originX + Math.round(hero.slider.displayPage) * pager.width
        }
        onContentXChanged: if (pager.width > 0) hero.slider.setPagerPage((pager.contentX - pager.originX) / pager.width)
        Component.onCompleted: hero.slider.setPagerAttached(pager.width > 0)

        NumberAnimation {
            id: pageAnimation
            property int token: 0
            target: pager
            property: "contentX"
            onRunningChanged: if (!pageAnimation.running) hero.slider.moveEnded(pageAnimation.token)
        }
    }
    Connections {
        target: hero.slider
        function onMoveRequested(page, durationMs, curve, token) {
            pageAnimation.stop()
            pageAnimation.token = token
            pageAnimation.from = pager.contentX
            pageAnimation.to = pager.originX + page * pager.width
            pageAnimation.duration = durationMs
            if (curve === HeroSliderController.Curve.easeInOutCubic) {
                pageAnimation.easing.type = Easing.InOutCubic
            } else {
                pageAnimation.easing.type = Easing.BezierSpline
                pageAnimation.easing.bezierCurve = [0.25, 1.0, 0.5, 1.0, 1.0, 1.0]
            }
            pageAnimation.start()
        }
        function onJumpRequested(page) {
            pageAnimation.stop()
            pager.cancelFlick()
            pager.contentX = pager.originX + page * pager.width
        }
        function onHoldRequested() { pageAnimation.stop() }
    }



    // Compact with the loop page: every page's slide, stacked over the
    // empty pager, which the slides' taps let drags through to.
    Item {
        id: compactFade
        objectName: "featuredCompactCrossfade"
        anchors.fill: parent
        clip: true
        visible: hero.compactCrossfade && hero.model.view === HomeHeroModel.View.slider
        Repeater {
            model: compactFade.visible && hero.model.count > 0 ? hero.slider.pageCount : 0
            delegate: Loader {
                id: fadePage
                required property int index
                // A map from the model (built, painted, opacity, interactive).
                readonly property var fade: hero.model.crossfade(hero.slider.displayPage, fadePage.index,
                                                                 hero.slider.pageCount, true, true)
                width: compactFade.width
                height: compactFade.height
                active: fadePage.fade.built
                visible: fadePage.fade.painted
                opacity: fadePage.fade.opacity
                enabled: fadePage.fade.interactive
                sourceComponent: Component {
                    CompactHeroSlide {
                        model: hero.model
                        pageIndex: fadePage.index
                        sizes: hero.sizes
                        dpr: hero.dpr
                        reducedMotion: hero.reducedMotion
                        item: slides.itemAt(fadePage.index % Math.max(1, hero.model.count))
                        zoom: hero.zoomBackdrop
                        feedOffset: hero.feedOffset
                    }
                }
            }
        }
    }

    // Wide, off TV: the page's title.
    Text {
        x: hero.mirrored ? hero.sizes.padding : hero.sizes.gutter
        y: 38
        width: hero.width - hero.sizes.gutter - hero.sizes.padding
        visible: hero.wide && !hero.slider.tv && hero.model.view === HomeHeroModel.View.slider
        text: AppLocalizations.home
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.92)
        font.pixelSize: 18 * Theme.textScale
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }

    // Compact: the page dots.
    Row {
        id: dots
        objectName: "featuredPageIndicators"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        visible: !hero.wide && !hero.slider.mobilePlatform && hero.model.count > 1
                 && hero.model.view === HomeHeroModel.View.slider
        Repeater {
            model: dots.visible ? hero.model.count : 0
            delegate: Item {
                id: dot
                required property int index
                readonly property bool current: dot.index === hero.slider.currentIndex
                objectName: "featuredPageDot-" + dot.index
                width: Math.min(24, hero.width / Math.max(1, hero.model.count))
                height: 36
                Accessible.role: Accessible.PageTab
                Accessible.name: hero.model.pageLabel(dot.index, hero.model.count)
                Accessible.selected: dot.current
                Rectangle {
                    anchors.centerIn: parent
                    width: dot.current ? 16 : 5
                    height: 5
                    radius: 24
                    color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, dot.current ? 1 : 0.4)
                    Behavior on width { NumberAnimation { duration: hero.reducedMotion ? 0 : 200; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1.0, 1.0] } }
                }
                TapHandler { onTapped: hero.slider.goToPage(dot.index) }
            }
        }
    }

    // Compact on the phones: a track of cells 14 wide, one adjustable
    // control for assistive technology (both directions wrap).
    Item {
        id: mobileDots
        objectName: "featured-mobile-pagination"
        readonly property int count: hero.model.count
        readonly property int next: (hero.slider.currentIndex + 1) % Math.max(1, mobileDots.count)
        readonly property int previous: (hero.slider.currentIndex + mobileDots.count - 1) % Math.max(1, mobileDots.count)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: mobileDots.count * 14
        height: 36
        visible: !hero.wide && hero.slider.mobilePlatform && mobileDots.count > 1
                 && hero.model.view === HomeHeroModel.View.slider
        Accessible.role: Accessible.Slider
        Accessible.name: hero.model.pageLabel(hero.slider.currentIndex, mobileDots.count)
        Accessible.onIncreaseAction: hero.slider.goToPage(mobileDots.next)
        Accessible.onDecreaseAction: hero.slider.goToPage(mobileDots.previous)
        Item {
            objectName: "featured-mobile-pagination-track"
            anchors.fill: parent
            Repeater {
                model: mobileDots.visible ? mobileDots.count : 0
                delegate: Rectangle {
                    id: mobileDot
                    required property int index
                    readonly property bool current: mobileDot.index === hero.slider.currentIndex
                    objectName: "featuredMobileDot-" + mobileDot.index
                    x: (hero.mirrored ? mobileDots.count - 1 - mobileDot.index : mobileDot.index) * 14 + (14 - mobileDot.width) / 2
                    y: 16
                    width: mobileDot.current ? 8 : 4
                    height: 4
                    radius: 2
                    color: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, mobileDot.current ? 0.95 : 0.3)
                    Behavior on width { NumberAnimation { duration: hero.reducedMotion ? 0 : 180; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1.0, 1.0] } }
                }
            }
            TapHandler {
                // The tap is the track's alone, not the slide's beneath.
                gesturePolicy: TapHandler.WithinBounds
                onTapped: (eventPoint) => hero.slider.goToPage(
                    hero.model.mobileDotAt(eventPoint.position.x, mobileDots.width, mobileDots.count, hero.mirrored))
            }
        }
    }

    // Wide: the action row of the current title.
    Item {
        id: actions
        objectName: "wideFeaturedActions"
        // A map from the model (strip, arrows, button width, arrows enabled).
        readonly property var row: hero.model.actionRow(actions.width, hero.slider.currentIndex, hero.model.count)
        // The current title's roles (an Instantiator's object).
        readonly property var current: hero.model.count > 0 ? slides.itemAt(hero.slider.currentIndex) : null
        x: hero.mirrored ? hero.sizes.padding : hero.sizes.gutter
        width: Math.max(0, hero.width - hero.sizes.gutter - hero.sizes.padding)
        // Its focus node may take the focus again once it shows again.
        onVisibleChanged: if (actions.visible) hero.registerWithTracker()
        height: hero.sizes.actionHeight
        anchors.bottom: parent.bottom
        anchors.bottomMargin: hero.sizes.actionBottom
        visible: hero.wide && hero.model.view === HomeHeroModel.View.slider
        LayoutMirroring.enabled: hero.mirrored
        LayoutMirroring.childrenInherit: true

        // Anchored, not placed by x, so that the row mirrors as one piece:
        // the button at the start side, the strip after it, the arrows at
        // the end.
        FocusScope {
            id: focusNode
            objectName: "heroFocus"
            width: action.width
            height: action.height
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            focus: hero.slider.tv && TvHomeFocusTracker.shouldAutofocusRow("home_featured")
            activeFocusOnTab: hero.slider.tv
            onActiveFocusChanged: if (focusNode.activeFocus && hero.slider.tv) TvHomeFocusTracker.markSliderFocused()
            Keys.onPressed: (event) => {
                if (!hero.slider.tv) return
                const outcome = hero.model.tvKey(event.key, hero.mirrored, TvHomeFocusTracker.isFocusedRowFirst())
                if (outcome === HomeHeroModel.TvKeyOutcome.focusDown) {
                    const below = focusNode.nextItemInFocusChain(true)
                    if (below && below !== focusNode) below.forceActiveFocus(Qt.TabFocusReason)
                    event.accepted = true
                } else {
                    event.accepted = outcome === HomeHeroModel.TvKeyOutcome.handled
                }
            }
            OmbrixFilledButton {
                id: action
                objectName: "wide-featured-action"
                width: Math.min(action.implicitWidth, actions.row.buttonMaxWidth)
                text: actions.current && actions.current.live ? AppLocalizations.play : AppLocalizations.info
                glyph: actions.current && actions.current.live ? Glyphs.play : Glyphs.info
                glyphSize: 19
                minimumHeight: hero.slider.tv ? 40 : 48
                focusPolicy: hero.slider.tv ? Qt.NoFocus : Qt.StrongFocus
                onClicked: hero.model.open(hero.slider.currentIndex)
            }
            Rectangle {
                objectName: "heroFocusRing"
                anchors.fill: action
                anchors.margins: -2
                radius: 14
                color: "transparent"
                border.color: "white"
                border.width: 2
                visible: hero.slider.tv && focusNode.activeFocus
            }
        }
        Row {
            id: strip
            objectName: "wideFeaturedStrip"
            anchors.left: focusNode.right
            anchors.leftMargin: 22
            anchors.verticalCenter: parent.verticalCenter
            visible: actions.row.strip
            spacing: 5
            Accessible.role: Accessible.StaticText
            Accessible.name: actions.row.pageLabel
            Repeater {
                model: strip.visible ? hero.model.count : 0
                delegate: Rectangle {
                    required property int index
                    objectName: "wide-featured-indicator-" + index
                    width: index === hero.slider.currentIndex ? 24 : 6
                    height: 3
                    radius: 2
                    color: Qt.rgba(1, 1, 1, index === hero.slider.currentIndex ? 0.95 : 0.34)
                }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            visible: actions.row.arrows
            HeroArrow {
                objectName: "heroPreviousArrow"
                enabled: actions.row.previousEnabled
                glyphRotation: hero.mirrored ? 0 : 180
                label: AppLocalizations.featuredPreviousPage
                onActivated: hero.slider.goToPage(hero.slider.currentIndex - 1)
            }
            HeroArrow {
                objectName: "heroNextArrow"
                enabled: actions.row.nextEnabled
                glyphRotation: hero.mirrored ? 180 : 0
                label: AppLocalizations.featuredNextPage
                onActivated: hero.slider.goToPage(hero.slider.currentIndex + 1)
            }
        }
    }


}
