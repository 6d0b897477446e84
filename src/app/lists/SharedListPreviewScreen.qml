pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Lists

// "/l/:token": what anyone may see of a shared list (name, description,
// size) and the follow button, focused first. Escape and Back leave.
Page {
    id: page
    objectName: "sharedListPreviewScreen"
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property SharedListPreviewModel model: SharedListPreviewModel {
        content: page.app
        token: page.entry.args && page.entry.args.token !== undefined ? String(page.entry.args.token) : ""
    }
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() { if (page.router && !page.router.pop()) page.router.go("/home") }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()

    header: OmbrixAppBar {
        title: AppLocalizations.sharedList
        canGoBack: page.router !== null
        onBackRequested: page.leave()
    }

    SkeletonListScreen {
        anchors.fill: parent
        visible: page.model.kind === ListsView.Kind.loading
    }
    ErrorState {
        objectName: "sharedListError"
        anchors.centerIn: parent
        visible: page.model.kind === ListsView.Kind.failed
        message: AppLocalizations.sharedListNotFound
        hasRetry: true
        onRetry: page.model.retry()
    }
    Flickable {
        anchors.fill: parent
        visible: page.model.kind === ListsView.Kind.content
        contentHeight: body.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: body
            y: 32
            x: (parent.width - width) / 2
            width: Math.min(480, page.width - 2 * Responsive.horizontalPadding(page.width))
            spacing: 0
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96
                height: 96
                radius: 16
                color: Theme.primaryContainer
                OmbrixIcon {
                    anchors.centerIn: parent
                    glyph: Glyphs.list
                    size: 48
                    color: Theme.onPrimary
                }
            }
            Item { width: 1; height: 24 }
            Text {
                objectName: "sharedListName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.model.name
                textFormat: Text.PlainText
                font: Theme.headlineSmall.font
                color: Theme.text
            }
            Item { width: 1; height: 8; visible: page.model.description.length > 0 }
            Text {
                width: parent.width
                visible: page.model.description.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.model.description
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.model.countText
                textFormat: Text.PlainText
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
            Item { width: 1; height: 32 }
            TvFocusable {
                objectName: "subscribeToList"
                anchors.horizontalCenter: parent.horizontalCenter
                width: follow.implicitWidth
                height: follow.implicitHeight
                autofocus: true
                focus: true
                borderRadius: 16
                onSelect: if (!page.model.busy) page.model.subscribe()
                OmbrixFilledButton {
                    id: follow
                    anchors.fill: parent
                    focusPolicy: Qt.NoFocus
                    glyph: Glyphs.plus
                    text: AppLocalizations.subscribeToList
                    busy: page.model.busy
                    enabled: !page.model.busy
                    onClicked: page.model.subscribe()
                }
            }
        }
    }
}
