import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Lists

// "/subscriptions/:sourceListId": a followed list's available entries as
// poster cards, then the unavailable ones struck through under their
// count; unfollow (focused first) in the app bar asks before it acts.
// Escape and Back leave.
Page {
    id: page
    objectName: "subscriptionDetailScreen"
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property SubscriptionDetailModel model: SubscriptionDetailModel {
        content: page.app
        sourceListId: page.entry.args && page.entry.args.id !== undefined ? String(page.entry.args.id) : ""
        title: page.entry.args && page.entry.args.title !== undefined ? String(page.entry.args.title) : "List"
    }
    readonly property bool tv: FocusToolkit.tv
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() { if (page.router && !page.router.pop()) page.router.go("/lists") }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()

    header: OmbrixAppBar {
        title: page.model.title
        canGoBack: true
        onBackRequested: page.leave()
        TvFocusable {
            objectName: "unsubscribe"
            width: unsubscribeButton.implicitWidth
            height: unsubscribeButton.implicitHeight
            autofocus: true
            focus: true
            borderRadius: 12
            onSelect: confirm.open()
            OmbrixIconButton {
                id: unsubscribeButton
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                glyph: Glyphs.logOut
                label: AppLocalizations.unsubscribe
                busy: page.model.unsubscribing
                onClicked: confirm.open()
            }
        }
    }

    OmbrixAlertDialog {
        id: confirm
        objectName: "unsubscribeDialog"
        title: AppLocalizations.unsubscribe
        text: page.model.confirmText
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        ListDialogKeyGuard {
            window: page.Window.window
            active: page.tv && confirm.opened
        }
        actions: [
            OmbrixTextButton {
                objectName: "unsubscribeCancel"
                text: AppLocalizations.cancel
                tvDialogStyle: true
                onClicked: confirm.close()
            },
            OmbrixFilledButton {
                objectName: "unsubscribeConfirm"
                destructive: true
                text: AppLocalizations.unsubscribe
                tvDialogStyle: true
                look: KitStyle.dangerButton
                onClicked: {
                    confirm.close()
                    page.model.unsubscribe()
                }
            }
        ]
    }

    SkeletonGridScreen {
        anchors.fill: parent
        visible: page.model.kind === ListsView.Kind.loading
    }
    ErrorState {
        anchors.centerIn: parent
        visible: page.model.kind === ListsView.Kind.failed
        message: AppLocalizations.failedToLoadListItems
        hasRetry: true
        onRetry: page.model.retry()
    }
    EmptyState {
        anchors.centerIn: parent
        visible: page.model.kind === ListsView.Kind.empty
        glyph: Glyphs.list
        title: AppLocalizations.emptyList
        message: AppLocalizations.sharedListEmpty
    }
    PosterGrid {
        id: grid
        objectName: "subscriptionGrid"
        anchors.fill: parent
        visible: page.model.kind === ListsView.Kind.content && page.model.cards !== null
        cards: page.model.cards
        spacing: 10
        sidePadding: 16
        cardScale: page.app ? page.app.cardScale : 1
        onNearEnd: page.model.scrolled(grid.contentHeight, grid.contentY - grid.originY, grid.height)
        onCountChanged: Qt.callLater(() => page.model.filled(grid.columns))
        onVisibleChanged: Qt.callLater(() => page.model.filled(grid.columns))
        footer: Column {
            width: grid.gridWidth
            spacing: 0
            Text {
                objectName: "unavailableHeading"
                visible: page.model.unavailable.length > 0
                width: parent.width
                topPadding: 8
                bottomPadding: 8
                text: page.model.unavailableHeading
                textFormat: Text.PlainText
                font: Theme.titleSmall.font
                color: Theme.mutedText
            }
            Repeater {
                model: page.model.unavailable
                TvFocusable {
                    id: tile
                    // An unavailable entry (a map: title).
                    required property var modelData
                    width: parent.width
                    height: 64
                    borderRadius: 12
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 16
                        OmbrixIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: Glyphs.eyeOff
                            size: 22
                            color: Theme.mutedText
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                text: tile.modelData.title
                                textFormat: Text.PlainText
                                font.family: Theme.bodyLarge.font.family
                                font.pixelSize: Theme.bodyLarge.font.pixelSize
                                font.strikeout: true
                                color: Theme.mutedText
                            }
                            Text {
                                text: AppLocalizations.notInYourSources
                                textFormat: Text.PlainText
                                font: Theme.bodySmall.font
                                color: Theme.mutedText
                            }
                        }
                    }
                }
            }
            Item {
                width: parent.width
                height: page.model.hasMore ? 64 : 16
                OmbrixCircularProgress {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: page.model.hasMore && !page.model.loadMoreFailed
                }
                OmbrixTextButton {
                    anchors.centerIn: parent
                    visible: page.model.hasMore && page.model.loadMoreFailed
                    text: AppLocalizations.retry
                    onClicked: page.model.loadMore()
                }
            }
        }
    }
}
