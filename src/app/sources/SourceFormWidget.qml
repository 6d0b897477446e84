pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Sources

// The fields of a new source for an owner that saves it itself (the
// profile wizard): the owner reads `form` (its record after every change)
// and may hand back a field error; Enter in a field (on TV, the keyboard's
// "Done" where it does not move on) is `submitted`, the owner's primary
// action. In onboarding mode the name, guide and
// automatic sync sit in a collapsed "Source options" section; there, in TV
// mode, the address field takes the focus when the form first shows (and
// nowhere else does a field take it by itself).
ColumnLayout {
    id: root
    required property SourceFormModel form
    // Where the view scrolls to show a field (the owner's Flickable).
    property Flickable flickable: null
    // The address field of the chosen format.
    readonly property Item addressField: root.form.xtream ? hostField : m3uField
    readonly property bool focusesAddressFirst: FocusToolkit.tv && root.form.onboarding
    property bool firstShowFocused: false
    signal submitted()
    spacing: 12

    function focusAddressOnFirstShow() {
        if (!root.focusesAddressFirst || root.firstShowFocused || !root.visible) return
        root.firstShowFocused = true
        root.addressField.forceActiveFocus(Qt.OtherFocusReason)
    }
    Component.onCompleted: Qt.callLater(root.focusAddressOnFirstShow)
    onVisibleChanged: if (root.visible) Qt.callLater(root.focusAddressOnFirstShow)

    Connections {
        target: root.form
        function onScrollToField(password) {
            const field = password ? passwordField : (root.form.xtream ? hostField : m3uField)
            if (!root.flickable) return
            const y = field.mapToItem(root.flickable.contentItem, 0, 0).y
            root.flickable.contentY = Math.max(0, y - root.flickable.height * 0.25)
        }
    }

    SourceFormatSelector {
        Layout.fillWidth: true
        Layout.bottomMargin: 4
        xtream: root.form.xtream
        onFormatChosen: (xtream) => root.form.xtream = xtream
    }

    TvTextField {
        objectName: "sourceNameField"
        visible: !root.form.onboarding
        Layout.fillWidth: true
        label: AppLocalizations.sourceName
        text: root.form.name
        textInputAction: "next"
        onChanged: (text) => root.form.name = text
    }

    TvTextField {
        id: hostField
        objectName: "serverUrlField"
        visible: root.form.xtream
        Layout.fillWidth: true
        label: AppLocalizations.serverUrl
        hint: AppLocalizations.exampleServerUrl
        keyboardType: "url"
        textInputAction: "next"
        errorText: root.form.addressError
        text: root.form.host
        onChanged: (text) => root.form.host = text
        onSubmitted: root.submitted()
    }
    TvTextField {
        objectName: "usernameField"
        visible: root.form.xtream
        Layout.fillWidth: true
        label: AppLocalizations.username
        textInputAction: "next"
        text: root.form.username
        onChanged: (text) => root.form.username = text
        onSubmitted: root.submitted()
    }
    TvTextField {
        id: passwordField
        objectName: "passwordField"
        visible: root.form.xtream
        Layout.fillWidth: true
        label: AppLocalizations.password
        isPassword: true
        obscureText: true
        errorText: root.form.passwordError
        text: root.form.password
        onChanged: (text) => root.form.password = text
        onSubmitted: root.submitted()
    }
    TvTextField {
        id: m3uField
        objectName: "m3uUrlField"
        visible: !root.form.xtream
        Layout.fillWidth: true
        label: "M3U"
        hint: AppLocalizations.exampleM3uUrl
        keyboardType: "url"
        errorText: root.form.addressError
        text: root.form.m3uUrl
        onChanged: (text) => root.form.m3uUrl = text
        onSubmitted: root.submitted()
    }

    // Onboarding: the rest folds away.
    OmbrixTextButton {
        id: optionsToggle
        property bool expanded: false
        objectName: "sourceOptionsToggle"
        visible: root.form.onboarding
        glyph: optionsToggle.expanded ? Glyphs.chevronDown : Glyphs.chevronRight
        text: AppLocalizations.onboardingSourceOptions
        onClicked: optionsToggle.expanded = !optionsToggle.expanded
    }

    ColumnLayout {
        visible: !root.form.onboarding || optionsToggle.expanded
        Layout.fillWidth: true
        spacing: 12
        TvTextField {
            objectName: "onboardingNameField"
            visible: root.form.onboarding
            Layout.fillWidth: true
            label: AppLocalizations.sourceName
            textInputAction: "next"
            text: root.form.name
            onChanged: (text) => root.form.name = text
        }
        TvTextField {
            objectName: "epgUrlField"
            Layout.fillWidth: true
            label: AppLocalizations.epgUrlLabel
            helperText: AppLocalizations.epgUrlHelper
            keyboardType: "url"
            errorText: root.form.epgError
            text: root.form.epgUrl
            onChanged: (text) => root.form.epgUrl = text
        }
        OmbrixSwitchListTile {
            objectName: "autoSyncSwitch"
            Layout.fillWidth: true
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
            text: root.form.interval
            onChanged: (text) => root.form.interval = text
        }
    }
}
