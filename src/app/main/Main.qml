import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App

// The root window: the start-up gate's stack. The content appears under the
// splash once preparation succeeded; the splash fades when the gate says so;
// a failed preparation shows only the minimal error view.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Ombrix"
    color: StartupGate.failed ? "#090A0C" : StartupGate.splashBackground
    // Right-to-left catalogues (Arabic) mirror every view from here down;
    // the direction follows the catalogue in force without a restart.
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true

    // The routed pages go while the window still stands: torn down with the
    // window, a focused page inside the loader trips the scene's focus
    // clean-up of a half-destroyed window.
    onClosing: content.active = false

    property bool awaitingFirstFrame: StartupGate.contentReady && !StartupGate.firstFrameDone
    property bool awaitingReleaseFrame: false

    Connections {
        target: window
        function onFrameSwapped() {
            if (StartupGate.contentReady && !StartupGate.failed)
                StartupGate.contentFrameShown();
            if (window.awaitingReleaseFrame) {
                window.awaitingReleaseFrame = false;
                StartupGate.frameAfterRelease();
            }
        }
    }
    Connections {
        target: StartupGate
        function onExitAttemptRequested() {
            window.awaitingReleaseFrame = true;
            window.requestUpdate();
        }
    }

    // Minimised or hidden, the window draws nothing: the kit's endless
    // animations stop until it shows again.
    Binding {
        target: KitStyle
        property: "windowShown"
        value: window.visibility !== Window.Minimized && window.visibility !== Window.Hidden
    }

    // Arrow keys that no item used move focus; Tab stays in wrapping scopes.
    DirectionalFocusTraversal {}
    // A caret left alone stops blinking, as the desktop's own do.
    CaretBlinkTimeout {}

    Loader {
        id: content
        anchors.fill: parent
        active: StartupGate.contentReady && !StartupGate.failed
        sourceComponent: AppShell {
            appContent: StartupGate.content
        }
        Accessible.ignored: !StartupGate.exiting
    }

    OmbrixSplash {
        id: splash
        anchors.fill: parent
        visible: StartupGate.showSplash && !StartupGate.failed
        splashBackground: StartupGate.splashBackground
        reducedMotion: StartupGate.reducedMotion
        enabled: !StartupGate.exiting
        opacity: 1.0
        Accessible.ignored: StartupGate.exiting

        NumberAnimation on opacity {
            id: fade
            running: StartupGate.exiting && StartupGate.showSplash && !StartupGate.reducedMotion
            from: 1.0
            to: 0.0
            duration: StartupGate.fadeDuration
            onFinished: StartupGate.fadeFinished()
        }
        // Takes every pointer event until it starts to leave.
        MouseArea {
            anchors.fill: parent
            enabled: !StartupGate.exiting
            acceptedButtons: Qt.AllButtons
        }
    }

    StartupErrorView {
        anchors.fill: parent
        visible: StartupGate.failed
    }

    // The rating asked for after playback.
    OmbrixPointPromptDialog {}

    // The window's messenger: messages outside the application content (its
    // toaster takes them inside).
    OmbrixSnackBar {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
