import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The cover of a profile switch over the routed content (the transition
// guard decides when): a spinner while the new profile settles, or, when it
// cannot be resolved (`failed`), the error view with Retry and
// "Select Profile".
Rectangle {
    id: root
    objectName: "profileTransitionCover"
    property bool failed: false
    signal retry()
    signal selectProfile()
    color: Theme.scaffoldBackground

    // Takes every click and key while shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    OmbrixCircularProgress {
        objectName: "profileTransitionSpinner"
        anchors.centerIn: parent
        visible: !root.failed
        label: AppLocalizations.loading
    }

    Column {
        objectName: "profileTransitionError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        visible: root.failed
        ErrorState {
            width: parent.width
            hasRetry: true
            focus: true
            onRetry: root.retry()
        }
        OmbrixTextButton {
            objectName: "profileTransitionSelect"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppLocalizations.selectProfile
            onClicked: root.selectProfile()
        }
    }
}
