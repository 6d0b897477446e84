import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Shell
import Ombrix.Home

// The "/home" page: the main shell once the profile has content, otherwise
// what the home model decides (loading, error with retry, no source).
Page {
    id: page
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    // One model for the page's life (its retry timers belong to it).
    property HomeScreenModel model: null
    Component.onCompleted: {
        if (page.app) page.model = page.app.createHomeModel(page)
        page.makeShell()
    }
    background: Rectangle { color: Theme.scaffoldBackground }

    readonly property int kind: page.model ? page.model.kind : HomeView.Kind.contentLoading

    // The main shell: one instance for the page's life, made when the
    // profile first has content.
    property MainShellModel shellModel: null
    onKindChanged: page.makeShell()
    function makeShell() {
        if (page.kind === HomeView.Kind.shell && !page.shellModel && page.app)
            page.shellModel = page.app.createMainShellModel(page)
    }
    Loader {
        id: shell
        objectName: "homeShell"
        anchors.fill: parent
        active: page.shellModel !== null
        visible: page.kind === HomeView.Kind.shell
        focus: page.kind === HomeView.Kind.shell
        sourceComponent: MainShell {
            model: page.shellModel
            homePage: homeTab
        }
    }

    // TV: once the shell shows after the page's loading (a first import
    // ends, say), the hero slider takes the focus as it does when the
    // start-up sync's cover goes.
    TvSliderFocusHandBack {
        covered: page.kind !== HomeView.Kind.shell
        scope: shell
    }

    // The Home tab of the shell.
    Component {
        id: homeTab
        HomeTab {}
    }

    SkeletonCatalogueList {
        objectName: "homeSkeleton"
        anchors.fill: parent
        visible: page.kind === HomeView.Kind.skeleton
    }

    // The content being prepared (a profile icon while leaving for the
    // profile selection); it keeps the start-up splash up meanwhile.
    HomeContentLoading {
        objectName: "homeLoading"
        anchors.fill: parent
        visible: page.kind === HomeView.Kind.contentLoading || page.kind === HomeView.Kind.profileLoading
        glyph: page.kind === HomeView.Kind.profileLoading ? Glyphs.userRound : Glyphs.clapperboard
    }

    // A failure: the message, retry (counting down while the automatic
    // retry is due) and log-out.
    ErrorState {
        objectName: "homeError"
        anchors.fill: parent
        visible: page.kind === HomeView.Kind.error
        message: page.model ? page.model.errorText : ""
        hasRetry: page.model !== null && (page.model.countdown >= 0 || page.model.retryable)
        countdown: page.model ? page.model.countdown : -1
        hasLogOut: true
        onRetry: page.model.retry()
        onLogOut: page.model.logout()
    }

    Column {
        objectName: "homeNoSource"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 16
        visible: page.kind === HomeView.Kind.noSource
        readonly property bool pairing: page.model ? page.model.pairing : false

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.pairing ? "\u21C4" : "\u2630"
            font.pixelSize: 64
            color: Theme.mutedText
            textFormat: Text.PlainText
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: parent.pairing ? AppLocalizations.pairingTitle : AppLocalizations.noSourceYet
            font.pixelSize: 22
            font.bold: true
            color: Theme.onSurface
            textFormat: Text.PlainText
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: parent.pairing ? AppLocalizations.pairingInstructions
                                 : AppLocalizations.noSourceYetSubtitle
            color: Theme.mutedText
            textFormat: Text.PlainText
        }
        OmbrixFilledButton {
            id: primaryAction
            objectName: "homeNoSourcePrimary"
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: parent.pairing ? "" : Glyphs.plus
            text: parent.pairing ? AppLocalizations.remoteConfiguration
                                 : AppLocalizations.profileWizardSourceNew
            onClicked: parent.pairing ? page.model.openPairing() : page.model.addSource()
            Component.onCompleted: if (page.model && page.model.addLater) forceActiveFocus()
        }
        OmbrixTextButton {
            anchors.horizontalCenter: parent.horizontalCenter
            accent: true
            text: parent.pairing ? AppLocalizations.profileWizardSourceNew
                                 : AppLocalizations.remoteConfiguration
            onClicked: parent.pairing ? page.model.addSource() : page.model.openPairing()
        }
        OmbrixTextButton {
            anchors.horizontalCenter: parent.horizontalCenter
            accent: true
            visible: !parent.pairing
            text: AppLocalizations.stremioAddons
            onClicked: page.model.openExtensions()
        }
    }
}
