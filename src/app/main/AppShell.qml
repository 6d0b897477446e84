pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Profiles
import Ombrix.Update
import Ombrix.Sync
import Ombrix.Shell
import Ombrix.Player
import Ombrix.Lists
import Ombrix.Live
import Ombrix.Recordings
import Ombrix.Downloads
import Ombrix.Home

// The application content: the offline banner above the routed pages, the
// bootstrap gate over them, and the sign-in pages' announcement banner over
// everything while no player is in front. Each page enters and leaves with
// its route's transition (none when reduced motion is asked for) and opens
// with focus on its first field or main action; Escape and the remote's
// back key go back (TVBackHandler). The whole content is the component
// kit's scope: shared controls inside draw with the kit, and its toaster
// shows the messages.
ComponentKitScope {
    id: shell
    required property AppContent appContent

    TVBackHandler {
        router: shell.appContent.router
        currentPage: stack.currentItem
    }

    // The profile dialogs (the PIN of a profile, its edit form, the
    // add-profile wizard) open over everything when asked for; each ends
    // through its model.
    Connections {
        target: shell.appContent.profileDialogs
        function onPinDialogRequested(model) {
            const dialog = pinDialog.createObject(shell, { "model": model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
        function onEditDialogRequested(model) {
            const dialog = editDialog.createObject(shell, { "model": model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
        function onWizardDialogRequested(model) {
            const dialog = wizardDialog.createObject(shell, { "model": model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.model.start()
            dialog.open()
        }
    }
    // The item menus (quick actions), each ending through its model.
    Connections {
        target: shell.appContent.quickActions
        function onSheetRequested(model) {
            const sheet = quickActionsSheet.createObject(shell, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    // The programme details and the catch-up programme sheets, each ending
    // through its model.
    Connections {
        target: shell.appContent.programmeDetails
        function onDetailsRequested(model) {
            const sheet = programmeDetailsSheet.createObject(shell, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    Connections {
        target: shell.appContent.catchupSheets
        function onSheetRequested(model) {
            const sheet = catchupProgramsSheet.createObject(shell, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    // The coming-soon sheet of a title the rows show before its release.
    Connections {
        target: shell.appContent.comingSoon
        function onSheetRequested(model) {
            const sheet = comingSoonSheet.createObject(shell, { "model": model })
            sheet.closed.connect(() => sheet.destroy())
            sheet.open()
        }
    }
    Component {
        id: comingSoonSheet
        OmbrixBottomSheet {
            id: comingSoonFrame
            objectName: "comingSoonSheet"
            required property ComingSoonSheetModel model
            scrollControlled: true
            showDragHandle: true
            topRadius: 24
            sheetColor: Theme.scaffoldBackground
            Connections {
                target: comingSoonFrame.model
                function onCloseRequested() { comingSoonFrame.close() }
            }
            // The model goes once nothing draws it any more.
            Component.onDestruction: comingSoonFrame.model.close()
            ComingSoonSheet {
                width: parent ? parent.width : 0
                model: comingSoonFrame.model
            }
        }
    }
    // The recording dialogs of the guide and the item menus.
    RecordingDialogLayer {
        anchors.fill: parent
        host: shell.appContent.recordingDialogs
    }
    // The live quality picker: open while the application's picker asks.
    LiveQualityPickerMenu {
        picker: shell.appContent.liveQualityPicker
    }
    // The stream chooser of an add-on live channel with several streams.
    LiveAddonStreamSheet {
        chooser: shell.appContent.liveAddonStreamPicker
    }
    Component {
        id: programmeDetailsSheet
        ProgrammeDetailsSheet {}
    }
    Component {
        id: catchupProgramsSheet
        CatchupProgramsSheet {}
    }
    Component {
        id: quickActionsSheet
        ContentQuickActionsSheet {
            listsPage: Component { ContentListsPage {} }
        }
    }
    Component {
        id: wizardDialog
        ProfileWizardDialog {}
    }
    Component {
        id: pinDialog
        ProfilePinDialog {}
    }
    Component {
        id: editDialog
        EditProfileDialog {}
    }

    // From another profile's selection until it has settled, the routed
    // pages hide behind the transition cover (never on recovery pages).
    ProfileTransitionGuard {
        id: transitionGuard
        content: shell.appContent
    }

    // A tap on the app-update notification opens the about page.
    UpdateNotificationListener {
        content: shell.appContent
    }

    Column {
        anchors.fill: parent

        OfflineBanner {
            id: banner
            width: parent.width
            shown: shell.appContent.appState.offlineBannerVisible
            onCloseClicked: shell.appContent.appState.closeOfflineBanner()
        }
        OfflineBanner {
            id: serviceBanner
            objectName: "serviceBanner"
            width: parent.width
            message: AppLocalizations.ombrixServiceUnreachable
            shown: shell.appContent.appState.serviceBannerVisible
            onCloseClicked: shell.appContent.appState.closeServiceBanner()
        }

        // The pages read the profile's card scale from here.
        CardScaleScope {
            width: parent.width
            height: parent.height - (banner.shown ? banner.height : 0)
                    - (serviceBanner.shown ? serviceBanner.height : 0)
            cardScale: shell.appContent.cardScale
            // Kept in place under the cover (the pages keep their state),
            // but transparent, silent and out of reach meanwhile.
            opacity: transitionGuard.covering ? 0 : 1
            enabled: !transitionGuard.covering
            Accessible.ignored: transitionGuard.covering

            StackView {
                id: stack
                anchors.fill: parent
                clip: true
                focus: !bootSyncGate.covered
                // The shell takes no focus while the start-up sync covers it.
                enabled: !bootSyncGate.covered

                // A new page takes focus, shown as keyboard focus: its own
                // focused field, else its first focusable item.
                onCurrentItemChanged: Qt.callLater(stack.focusPage)
                function focusPage() {
                    const page = stack.currentItem
                    if (!page || page.activeFocus) return
                    page.forceActiveFocus(Qt.TabFocusReason)
                    if (page.Window.activeFocusItem === page) FocusToolkit.focusFirstIn(page)
                }

                // The timings of the page being pushed or removed.
                property int enterMs: 0
                property int exitMs: 0
                property real slideOffset: 0
                property real startScale: 1
                readonly property bool reducedMotion: StartupGate.reducedMotion
                readonly property list<real> easing: [0.2, 0.0, 0.0, 1.0, 1.0, 1.0]

                function pageFor(entry) {
                    return entry.page
                }
                function props(entry) {
                    return { "entry": entry, "router": shell.appContent.router }
                }
                function use(entry) {
                    stack.enterMs = entry.enterMs
                    stack.exitMs = entry.exitMs
                    stack.slideOffset = entry.slideOffset
                    stack.startScale = entry.startScale
                    return stack.reducedMotion ? StackView.Immediate : StackView.PushTransition
                }
                function resetTo(entries) {
                    stack.clear(StackView.Immediate);
                    for (let i = 0; i < entries.length; ++i)
                        stack.push(stack.pageFor(entries[i]), stack.props(entries[i]), StackView.Immediate);
                }

                pushEnter: Transition {
                    ParallelAnimation {
                        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.enterMs; easing.type: Easing.Bezier; easing.bezierCurve: stack.easing }
                        NumberAnimation { property: "x"; from: stack.width * stack.slideOffset; to: 0; duration: stack.enterMs; easing.type: Easing.Bezier; easing.bezierCurve: stack.easing }
                        NumberAnimation { property: "scale"; from: stack.startScale; to: 1; duration: stack.enterMs; easing.type: Easing.Bezier; easing.bezierCurve: stack.easing }
                    }
                }
                pushExit: Transition {}
                popEnter: Transition {}
                popExit: Transition {
                    ParallelAnimation {
                        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: stack.exitMs; easing.type: Easing.Bezier; easing.bezierCurve: stack.easing }
                        NumberAnimation { property: "x"; from: 0; to: stack.width * stack.slideOffset; duration: stack.exitMs; easing.type: Easing.Bezier; easing.bezierCurve: stack.easing }
                        NumberAnimation { property: "scale"; from: 1; to: stack.startScale; duration: stack.exitMs; easing.type: Easing.Bezier; easing.bezierCurve: stack.easing }
                    }
                }
                replaceEnter: stack.pushEnter
                replaceExit: Transition {}

                Component.onCompleted: stack.resetTo(shell.appContent.router.entries())

                Connections {
                    target: shell.appContent.router
                    function onPushed(entry) { stack.push(stack.pageFor(entry), stack.props(entry), stack.use(entry)) }
                    function onPopped() {
                        const top = stack.currentItem ? stack.currentItem.entry : null;
                        stack.pop(top ? (stack.use(top) === StackView.Immediate ? StackView.Immediate : StackView.PopTransition) : StackView.Immediate)
                    }
                    function onReplaced(entry) {
                        const how = stack.use(entry) === StackView.Immediate ? StackView.Immediate : StackView.ReplaceTransition;
                        stack.replace(stack.pageFor(entry), stack.props(entry), how)
                    }
                    function onReset(entries) { stack.resetTo(entries) }
                }
            }

            // The TV guide progress card floats over the pages; it appears
            // only while a source without a usable guide is refreshed and the
            // Live tab is shown.
            EpgProgressToast {
                id: epgToast
                anchors.fill: parent
                model: shell.appContent.createEpgProgressToastModel(epgToast)
                // The Live tab decides while it is the selected tab.
                allowed: shell.appContent.epgToastAllowed
            }

            // The start-up sync's cover; when it goes, the page takes the
            // focus back.
            BootSyncGate {
                id: bootSyncGate
                objectName: "bootSyncGate"
                anchors.fill: parent
                model: shell.appContent.bootSyncGate
            }
            Connections {
                target: shell.appContent.bootSyncGate
                function onUncovered() { Qt.callLater(stack.focusPage) }
            }
            // TV: then the home screen's hero slider takes it.
            TvSliderFocusHandBack {
                covered: bootSyncGate.covered
                scope: stack
            }

            // A sync running on the server or in the background shows its
            // progress over every page (the host decides where).
            AutomaticSyncProgressToast {
                objectName: "automaticSyncToast"
                anchors.fill: parent
                model: shell.appContent.syncBannerHost.toast
            }

            // The running or next download floats over every page but the player.
            DownloadBanner {
                objectName: "downloadBannerLayer"
                anchors.fill: parent
                suppressed: shell.appContent.appState.playerInFront
                model: DownloadBannerModel {
                    content: shell.appContent
                }
            }

            BootstrapGate {
                anchors.fill: parent
                model: shell.appContent.bootstrap
            }

            AnnouncementBanner {
                objectName: "loginAnnouncementBanner"
                anchors.top: parent.top
                width: parent.width
                visible: !shell.appContent.appState.playerInFront
                loginOnly: true
                useSafeArea: true
                content: shell.appContent
            }
        }
    }

    ProfileTransitionCover {
        y: banner.shown ? banner.height : 0
        width: parent.width
        height: parent.height - y
        visible: transitionGuard.covering
        failed: transitionGuard.failed
        onRetry: transitionGuard.retry()
        onSelectProfile: transitionGuard.selectProfile()
    }

    // The open player: above the pages, below dialogs and messages.
    PersistentPlayerLayer {
        objectName: "persistentPlayerLayer"
        anchors.fill: parent
        presentation: shell.appContent.playerPresentation
        reducedMotion: StartupGate.reducedMotion
    }

    // Messages shown inside the application content stack here as toasts.
    OmbrixToaster {
        anchors.fill: parent
    }
}
