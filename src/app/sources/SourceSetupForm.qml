pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sources

// The form of the setup screen that creates a source: the fields, one
// message above "Add & Sync", and a progress view while it submits. A
// message that comes back from a submission asks its page to bring it into
// view (`revealRequested`) and is announced; "Add & Sync" takes the focus
// again, so that Enter retries.
ColumnLayout {
    id: root
    required property SourceSetupFormModel setup
    readonly property SourceFormModel form: root.setup.form
    readonly property string errorMessage: root.setup.errorMessage
    signal revealRequested(Item item)
    spacing: 12

    onErrorMessageChanged: if (root.errorMessage.length > 0) Qt.callLater(root.revealError)
    function revealError() {
        if (root.setup.submitting || root.errorMessage.length === 0) return
        root.revealRequested(errorBox)
        addButton.forceActiveFocus()
    }

    LoadingState {
        objectName: "sourceSetupProgress"
        visible: root.setup.submitting
        Layout.fillWidth: true
        title: root.setup.progressMessage
        subtitle: AppLocalizations.preparingContentSubtitle
        glyph: root.form.xtream ? Glyphs.tv : Glyphs.link
    }

    ColumnLayout {
        visible: !root.setup.submitting
        Layout.fillWidth: true
        spacing: 12

        SourceFormatSelector {
            Layout.fillWidth: true
            Layout.bottomMargin: 4
            xtream: root.form.xtream
            onFormatChosen: (xtream) => root.form.xtream = xtream
        }
        TvTextField {
            objectName: "sourceNameField"
            Layout.fillWidth: true
            label: AppLocalizations.sourceName
            textInputAction: "next"
            text: root.form.name
            onChanged: (text) => root.form.name = text
        }
        OmbrixSwitchListTile {
            objectName: "autoSyncSwitch"
            Layout.fillWidth: true
            enabled: !root.setup.submitting
            title: AppLocalizations.autoSyncToggleTitle
            subtitle: AppLocalizations.autoSyncToggleSubtitle
            checked: root.form.autoSync
            onChangeRequested: (value) => root.form.autoSync = value
        }
        TvTextField {
            objectName: "intervalField"
            visible: root.form.autoSync
            Layout.fillWidth: true
            label: AppLocalizations.autoSyncEveryDays
            helperText: AppLocalizations.autoSyncEveryDaysHelper
            keyboardType: "number"
            inputMethodHints: Qt.ImhDigitsOnly
            textInputAction: "next"
            text: root.form.interval
            onChanged: (text) => root.form.interval = text
        }
        TvTextField {
            objectName: "serverUrlField"
            visible: root.form.xtream
            Layout.fillWidth: true
            label: AppLocalizations.serverUrl
            hint: AppLocalizations.exampleServerUrl
            keyboardType: "url"
            textInputAction: "next"
            text: root.form.host
            onChanged: (text) => root.form.host = text
        }
        TvTextField {
            objectName: "usernameField"
            visible: root.form.xtream
            Layout.fillWidth: true
            label: AppLocalizations.username
            textInputAction: "next"
            text: root.form.username
            onChanged: (text) => root.form.username = text
        }
        TvTextField {
            objectName: "passwordField"
            visible: root.form.xtream
            Layout.fillWidth: true
            label: AppLocalizations.password
            isPassword: true
            obscureText: true
            text: root.form.password
            onChanged: (text) => root.form.password = text
            onSubmitted: root.setup.submit()
        }
        TvTextField {
            objectName: "m3uUrlField"
            visible: !root.form.xtream
            Layout.fillWidth: true
            label: "M3U"
            hint: AppLocalizations.exampleM3uUrl
            keyboardType: "url"
            text: root.form.m3uUrl
            onChanged: (text) => root.form.m3uUrl = text
            onSubmitted: root.setup.submit()
        }
        TvTextField {
            objectName: "epgUrlField"
            Layout.fillWidth: true
            label: AppLocalizations.epgUrlLabel
            helperText: AppLocalizations.epgUrlHelper
            keyboardType: "url"
            text: root.form.epgUrl
            onChanged: (text) => root.form.epgUrl = text
            onSubmitted: root.setup.submit()
        }
        Rectangle {
            id: errorBox
            objectName: "sourceSetupError"
            visible: root.setup.errorMessage.length > 0
            // Becoming an alert announces the message.
            Accessible.role: visible ? Accessible.AlertMessage : Accessible.StaticText
            Accessible.name: root.setup.errorMessage
            Layout.fillWidth: true
            implicitHeight: errorLabel.implicitHeight + 24
            radius: 8
            color: KitStyle.withAlpha(Theme.error, 0.10)
            border.color: KitStyle.withAlpha(Theme.error, 0.30)
            border.width: 1
            Label {
                id: errorLabel
                anchors.fill: parent
                anchors.margins: 12
                text: root.setup.errorMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.error
            }
        }
        OmbrixFilledButton {
            id: addButton
            objectName: "addAndSyncButton"
            Layout.fillWidth: true
            minimumHeight: 48
            text: AppLocalizations.addAndSync
            onClicked: root.setup.submit()
            // TV: the focused button in the surface colour, its label and a
            // 2.5 frame in the primary colour.
            readonly property bool tvFocused: FocusToolkit.tv && addButton.activeFocus
            foreground: addButton.tvFocused ? Theme.primary
                        : addButton.enabled ? addButton.look.foreground : addButton.look.disabledForeground
            Rectangle {
                objectName: "addAndSyncTvFocus"
                z: -0.5
                anchors.fill: parent
                visible: addButton.tvFocused
                radius: Math.min(addButton.look.radius, height / 2)
                color: Theme.surface
                border.width: 2.5
                border.color: Theme.primary
            }
        }
    }
}
