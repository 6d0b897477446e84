import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// The "/settings/appearance" page, centred and at most 840 wide: the
// floating navigation switch (compact windows only), the visual theme
// gallery, the card-size control with its preview and the interface-size
// control; in TV mode both sizes stand beside the preview and the seasonal
// hint closes the page. The route's "setting" names the row to reveal.
SettingsTargetPage {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // The route's arguments (a map of the route's fields), so a var.
    readonly property var args: page.entry.args !== undefined ? page.entry.args : ({})
    // The selector's model; given directly where no application content runs.
    property VisualThemeSelectorModel model: null
    // The size and navigation controls' model; likewise.
    property AppearanceSettingsModel settings: null
    // The model the controls show: the given one, else the page's own.
    readonly property AppearanceSettingsModel controls: page.settings !== null ? page.settings : ownSettings
    // How far the page is scrolled.
    property alias scrollY: scroller.contentY
    readonly property alias scroller: scroller

    targetId: page.args.setting !== undefined && page.args.setting !== null ? page.args.setting : ""
    reducedMotion: KitStyle.reducedMotion
    tv: FocusToolkit.tv
    focus: true
    onSearchRequested: if (page.router) page.router.push("/settings/search")
    Component.onCompleted: {
        if (!page.model && page.app) page.model = page.app.createVisualThemeSelector(page)
    }
    AppearanceSettingsModel {
        id: ownSettings
        content: page.settings === null ? page.app : null
    }

    Page {
        anchors.fill: parent
        focus: true
        background: Rectangle { color: Theme.scaffoldBackground }

        header: OmbrixAppBar {
            title: AppLocalizations.appearance
            titleObjectName: "appearanceTitle"
            canGoBack: page.router !== null && page.router.canPop
            onBackRequested: page.router.pop()
        }

        Flickable {
            id: scroller
            objectName: "appearanceScroller"
            anchors.fill: parent
            contentWidth: width
            contentHeight: content.implicitHeight + 8 + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            focus: true
            // The scroll view holding the focus itself (the page just
            // opened) hands it to its first row, so that the remote's
            // arrows start from there.
            onActiveFocusChanged: if (scroller.activeFocus && scroller.Window.activeFocusItem === scroller)
                FocusToolkit.focusFirstIn(content)
            Keys.onEscapePressed: if (page.router && page.router.canPop) page.router.pop()
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: content
                objectName: "appearanceContent"
                x: page.controls.sideMargin(scroller.width)
                y: 8
                width: scroller.width - 2 * x

                SettingsTarget {
                    targetId: "floating-navbar"
                    width: content.width
                    visible: !Responsive.isLargeScreen(page.width)
                    Column {
                        FloatingNavbarToggle {
                            width: parent.width
                            model: page.controls
                        }
                        Rectangle {
                            x: 16
                            width: parent.width - 16
                            height: 1
                            color: Theme.hairline
                        }
                        Item { width: 1; height: 16 }
                    }
                }
                SettingsTarget {
                    targetId: "visual-theme"
                    width: content.width
                    VisualThemeSelector {
                        id: selector
                        objectName: "visualThemeSelector"
                        visible: page.model !== null
                        model: page.model
                    }
                }
                Item { width: 1; height: 16 }

                // Outside TV mode: the card size with its preview, then the
                // interface size.
                SettingsTarget {
                    objectName: "cardScaleTarget"
                    targetId: page.tv ? "" : "card-scale"
                    visible: !page.tv
                    width: content.width
                    CardScaleSlider {
                        model: page.controls
                        windowWidth: page.width
                    }
                }
                Item { width: 1; height: page.tv ? 0 : 16 }
                SettingsTarget {
                    objectName: "interfaceScaleTarget"
                    targetId: page.tv ? "" : "interface-scale"
                    visible: !page.tv
                    width: content.width
                    InterfaceScaleSlider { model: page.controls }
                }

                // TV mode: both sizes on the left three fifths, the preview
                // on the right.
                FocusScope {
                    id: tvSizes
                    objectName: "tvSizeSettings"
                    visible: page.tv
                    width: content.width
                    height: visible ? Math.max(tvControls.implicitHeight, tvPreview.implicitHeight + 16) : 0
                    onActiveFocusChanged: if (tvSizes.activeFocus) Qt.callLater(() => {
                        if (tvSizes.visible) FocusToolkit.revealInScrollView(tvSizes, KitStyle.reducedMotion)
                    })
                    Column {
                        id: tvControls
                        width: parent.width * 3 / 5
                        SettingsTarget {
                            targetId: page.tv ? "card-scale" : ""
                            width: parent.width
                            CardScaleSlider {
                                model: page.controls
                                showPreview: false
                                windowWidth: page.width
                            }
                        }
                        SettingsTarget {
                            targetId: page.tv ? "interface-scale" : ""
                            width: parent.width
                            InterfaceScaleSlider { model: page.controls }
                        }
                    }
                    CardScalePreview {
                        id: tvPreview
                        x: parent.width * 3 / 5
                        y: 16
                        width: parent.width * 2 / 5 - 16
                        windowWidth: page.width
                        cardScale: page.controls.cardScale
                    }
                }
                Text {
                    objectName: "tvSeasonalHint"
                    visible: page.tv
                    x: 16
                    width: content.width - 32
                    text: AppLocalizations.themeSeasonalHint
                    font: Theme.bodySmall.font
                    color: Theme.mutedText
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
