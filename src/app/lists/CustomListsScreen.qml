pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Lists

// "/lists": the profile's own lists and the lists it follows, as two tabs
// of cards. Reorder (own tab, two lists or more, when the service orders
// them) and create in the app bar. A long press on an own card opens its
// action menu. Escape and Back leave.
Page {
    id: page
    objectName: "customListsScreen"
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property CustomListsScreenModel model: CustomListsScreenModel {
        content: page.app
    }
    readonly property real cardScale: page.app ? page.app.cardScale : 1
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function leave() { if (page.router && !page.router.pop()) page.router.go("/home") }
    Keys.onEscapePressed: page.leave()
    Keys.onBackPressed: page.leave()
    Component.onCompleted: Qt.callLater(() => tabs.forceActiveFocus(Qt.TabFocusReason))

    Connections {
        target: page.model
        function onReorderRequested(listId: string, title: string) {
            const screen = reorderComponent.createObject(page, { "listId": listId, "title": title })
            screen.closed.connect(() => screen.destroy())
            screen.open()
        }
    }
    Component {
        id: reorderComponent
        ListReorderScreen {}
    }

    header: OmbrixAppBar {
        title: AppLocalizations.customLists
        canGoBack: true
        onBackRequested: page.leave()
        OmbrixIconButton {
            objectName: "listsReorder"
            visible: page.model.showReorder
            glyph: page.model.reorderGlyph
            label: AppLocalizations.reorder
            onClicked: page.model.reorder()
        }
        OmbrixIconButton {
            objectName: "listsCreate"
            glyph: page.model.createGlyph
            label: AppLocalizations.createList
            onClicked: page.model.create()
        }
    }

    OmbrixPageTabs {
        id: tabs
        objectName: "listsTabs"
        anchors.fill: parent
        anchors.topMargin: 8
        labels: [AppLocalizations.customLists, AppLocalizations.sharedWithYou]
        currentIndex: page.model.tabIndex
        onCurrentIndexChanged: page.model.tabIndex = tabs.currentIndex
        KeyNavigation.down: tabs.currentIndex === 0 ? ownGrid : sharedGrid

        Item {
            anchors.fill: parent
            SkeletonListScreen {
                anchors.fill: parent
                visible: page.model.ownKind === ListsView.Kind.loading
            }
            Column {
                anchors.centerIn: parent
                spacing: 16
                visible: page.model.ownKind === ListsView.Kind.failed
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.failedToLoadLists
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium.font
                    color: Theme.text
                }
                OmbrixFilledButton {
                    objectName: "listsRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.retry
                    onClicked: page.model.retryOwn()
                }
            }
            EmptyState {
                objectName: "listsEmpty"
                anchors.centerIn: parent
                visible: page.model.ownKind === ListsView.Kind.empty
                glyph: page.model.emptyOwnGlyph
                title: AppLocalizations.noLists
                message: AppLocalizations.createListOrganize
                hasAction: true
                actionLabel: AppLocalizations.createList
                onActionTriggered: page.model.create()
            }
            ListCardGrid {
                id: ownGrid
                objectName: "ownListsGrid"
                anchors.fill: parent
                visible: page.model.ownKind === ListsView.Kind.content
                cards: page.model.ownCards
                screen: page.model
                cardScale: page.cardScale
                lockGlyph: page.model.lockGlyph
                onOpened: (index) => page.model.openOwn(index)
                onPressedLong: (index) => page.model.longPress(index)
            }
        }
        Item {
            anchors.fill: parent
            SkeletonListScreen {
                anchors.fill: parent
                visible: page.model.sharedKind === ListsView.Kind.loading
            }
            Column {
                anchors.centerIn: parent
                spacing: 16
                visible: page.model.sharedKind === ListsView.Kind.failed
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.failedToLoadSubscriptions
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium.font
                    color: Theme.text
                }
                OmbrixFilledButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppLocalizations.retry
                    onClicked: page.model.retryShared()
                }
            }
            EmptyState {
                anchors.centerIn: parent
                visible: page.model.sharedKind === ListsView.Kind.empty
                glyph: page.model.emptySharedGlyph
                title: AppLocalizations.noSharedLists
                message: AppLocalizations.noSharedListsExplain
            }
            ListCardGrid {
                id: sharedGrid
                objectName: "sharedListsGrid"
                anchors.fill: parent
                visible: page.model.sharedKind === ListsView.Kind.content
                cards: page.model.sharedCards
                screen: page.model
                cardScale: page.cardScale
                lockGlyph: page.model.lockGlyph
                onOpened: (index) => page.model.openShared(index)
            }
        }
    }

    ListActionsHost {
        anchors.fill: parent
        actions: page.model.actions
    }
}
