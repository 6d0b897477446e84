pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Auth
import Ombrix.Profiles

// "/profiles": who is watching. The cards of the account's profiles over
// the poster wall, the add card and the manage entry; a locked profile asks
// its PIN first. Back on the first page asks whether to quit. Every rule,
// text and request is the model's.
Page {
    id: page
    objectName: "profileSelectionScreen"
    // The router's entry (a map whose keys differ by route), read as it comes.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property ProfileSelectionModel model: ProfileSelectionModel {
        content: page.app
        entry: page.entry
    }
    background: Rectangle { color: Theme.scaffoldBackground }
    readonly property alias manageSheet: manageSheet
    readonly property alias manageTvDialog: manageTvDialog
    readonly property alias exitDialog: exitDialog

    // A profile's card (or, `adding`, the add card): a 104 square tile with
    // the avatar and a lock badge for a PIN, the name and a kids badge.
    component ProfileCard: AbstractButton {
        id: card
        // The profile's row of the model (a map: id, name, avatarUrl, …).
        property var profile: ({})
        property bool adding: false
        signal activated()
        focusPolicy: Qt.StrongFocus
        padding: 0
        Accessible.name: card.adding ? AppLocalizations.add : (card.profile.name ?? "")
        onClicked: card.activated()
        Keys.onReturnPressed: card.activated()
        Keys.onEnterPressed: card.activated()
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        contentItem: Column {
            spacing: 0
            Item {
                width: 104
                height: 104
                anchors.horizontalCenter: parent.horizontalCenter
                Rectangle {
                    // The drop shadow of the tile (none on TV).
                    anchors.fill: parent
                    anchors.topMargin: 6
                    radius: 16
                    color: Qt.rgba(0, 0, 0, 0.28)
                    visible: !card.adding && !FocusToolkit.tv
                }
                ProfileAvatarTile {
                    anchors.fill: parent
                    visible: !card.adding
                    size: 104
                    cornerRadius: 16
                    value: card.profile.avatarUrl ?? ""
                    hasValue: card.profile.hasAvatar ?? false
                    name: card.profile.name ?? ""
                    kids: card.profile.isKids ?? false
                }
                Rectangle {
                    anchors.fill: parent
                    visible: card.adding
                    radius: 16
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.outline
                    OmbrixIcon {
                        anchors.centerIn: parent
                        glyph: Glyphs.plus
                        size: 34
                        color: Theme.text
                    }
                }
                Rectangle {
                    objectName: "profileLockBadge"
                    visible: !card.adding && (card.profile.hasPin ?? false)
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 4
                    width: 24
                    height: 24
                    radius: 12
                    color: Qt.rgba(0, 0, 0, 0.55)
                    OmbrixIcon {
                        anchors.centerIn: parent
                        glyph: Glyphs.lockKeyhole
                        size: 14
                        color: "white"
                    }
                }
                FocusRing {
                    anchors.fill: parent
                    visible: card.visualFocus && !FocusToolkit.tv
                    cornerRadius: 16
                }
                Rectangle {
                    // TV: the focused card's 3 px frame in the primary colour.
                    objectName: "profileCardTvFrame"
                    anchors.fill: parent
                    visible: FocusToolkit.tv && card.activeFocus
                    radius: 16
                    color: "transparent"
                    border.width: 3
                    border.color: Theme.primary
                }
                scale: !FocusToolkit.tv && (card.hovered || card.visualFocus) ? 1.05 : 1
                Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            }
            Item { width: 1; height: 12 }
            Text {
                width: 120
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                text: card.adding ? AppLocalizations.add : (card.profile.name ?? "")
                textFormat: Text.PlainText
                font.family: Theme.titleSmall.font.family
                font.pointSize: Theme.titleSmall.font.pointSize
                font.weight: Font.DemiBold
                color: Theme.text
            }
            Text {
                width: 120
                topPadding: 2
                visible: !card.adding && (card.profile.isKids ?? false)
                horizontalAlignment: Text.AlignHCenter
                text: AppLocalizations.kidsBadge
                textFormat: Text.PlainText
                font.family: Theme.labelSmall.font.family
                font.pointSize: Theme.labelSmall.font.pointSize
                font.letterSpacing: 1.2
                color: Theme.mutedText
            }
        }
    }

    // The cards' entrance: one run of 360 ms, once per screen.
    property real entrance: 0
    NumberAnimation on entrance {
        id: entranceRun
        running: false
        from: 0
        to: 1
        duration: 360
    }
    Connections {
        target: page.model
        function onChanged() { page.startEntrance() }
    }
    Component.onCompleted: page.startEntrance()
    function startEntrance() {
        if (!page.model.entranceStarted || entranceRun.running || page.entrance > 0) return
        if (KitStyle.reducedMotion) page.entrance = 1
        else entranceRun.start()
    }

    LoadingState {
        objectName: "profilesChecking"
        anchors.centerIn: parent
        visible: page.model.view === ProfileSelectionModel.View.checking
        title: AppLocalizations.selectProfile
        subtitle: AppLocalizations.loading
        glyph: Glyphs.usersRound
    }
    OmbrixCircularProgress {
        objectName: "profilesLeaving"
        anchors.centerIn: parent
        visible: page.model.view === ProfileSelectionModel.View.leaving
        label: AppLocalizations.loading
    }

    AuthMosaicBackground {
        anchors.fill: parent
        visible: page.model.view === ProfileSelectionModel.View.picker
        columns: FocusToolkit.tv ? 10 : 4
        minTiles: 3
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: page.model.view === ProfileSelectionModel.View.picker
        contentHeight: Math.max(height, column.implicitHeight + 96)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 48, 760)
            x: (scroller.width - width) / 2
            y: Math.max(48, (scroller.height - implicitHeight) / 2)
            spacing: 0

            AuthLogoLockup {
                Layout.alignment: Qt.AlignHCenter
                size: 36
            }
            Item { implicitHeight: 32 }
            Text {
                objectName: "profilesHeading"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.model.heading
                textFormat: Text.PlainText
                font.family: Theme.headlineSmall.font.family
                font.pointSize: Theme.headlineSmall.font.pointSize
                font.bold: true
                font.letterSpacing: -0.5
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { implicitHeight: 36 }

            LoadingState {
                Layout.alignment: Qt.AlignHCenter
                visible: page.model.listState === ProfileSelectionModel.ListState.loading
                compact: true
                title: AppLocalizations.selectProfile
                subtitle: AppLocalizations.loading
                glyph: Glyphs.usersRound
            }
            ErrorState {
                objectName: "profilesError"
                Layout.fillWidth: true
                visible: page.model.listState === ProfileSelectionModel.ListState.error
                type: ErrorStateModel.Custom
                message: AppLocalizations.failedToLoadProfiles
                glyph: Glyphs.userRoundCog
                hasRetry: true
                hasLogOut: true
                onRetry: page.model.retry()
                onLogOut: page.model.logout()
            }
            Text {
                Layout.fillWidth: true
                visible: page.model.listState === ProfileSelectionModel.ListState.empty
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: AppLocalizations.createProfileEmptyHint
                textFormat: Text.PlainText
                font: Theme.bodyLarge.font
                color: Theme.mutedText
            }
            Item {
                visible: page.model.listState === ProfileSelectionModel.ListState.empty
                implicitHeight: 24
            }

            Flow {
                id: cards
                objectName: "profileCards"
                Layout.fillWidth: true
                visible: page.model.listState === ProfileSelectionModel.ListState.cards || page.model.listState === ProfileSelectionModel.ListState.empty
                spacing: 20
                // Centred rows: the row's width is what its cards need.
                readonly property int perRow: Math.max(1, Math.floor((width + spacing) / (120 + spacing)))
                readonly property int count: page.model.profiles.length + 1
                leftPadding: Math.max(0, (width - (Math.min(perRow, count) * (120 + spacing) - spacing)) / 2)

                Repeater {
                    model: page.model.profiles
                    delegate: Item {
                        id: cardSlot
                        // A profile of the model's list (a map: id, name, avatarUrl, …).
                        required property var modelData
                        required property int index
                        width: 120
                        height: card.implicitHeight
                        StaggeredZoomEntrance {
                            anchors.fill: parent
                            progress: page.entrance
                            index: cardSlot.index
                            ProfileCard {
                                id: card
                                objectName: "profileCard-" + cardSlot.index
                                width: 120
                                profile: cardSlot.modelData
                                focus: cardSlot.index === 0
                                onActivated: page.model.selectProfile(cardSlot.index)
                            }
                        }
                    }
                }
                StaggeredZoomEntrance {
                    progress: page.entrance
                    index: page.model.profiles.length
                    width: 120
                    height: addCard.implicitHeight
                    ProfileCard {
                        id: addCard
                        objectName: "addProfileCard"
                        width: 120
                        adding: true
                        // Without profiles it is the first (and only) card.
                        focus: page.model.profiles.length === 0
                        onActivated: page.model.addProfile()
                    }
                }
            }

            Item {
                visible: page.model.listState !== ProfileSelectionModel.ListState.empty
                implicitHeight: 48
            }
            StaggeredZoomEntrance {
                Layout.alignment: Qt.AlignHCenter
                visible: page.model.listState !== ProfileSelectionModel.ListState.empty
                progress: page.entrance
                index: page.model.profiles.length + 1
                implicitWidth: manageEntry.implicitWidth
                implicitHeight: manageEntry.implicitHeight
                AbstractButton {
                    id: manageEntry
                    objectName: "manageProfilesEntry"
                    focusPolicy: Qt.StrongFocus
                    padding: 10
                    leftPadding: 16
                    rightPadding: 16
                    Accessible.name: AppLocalizations.manageProfiles
                    onClicked: FocusToolkit.tv ? manageTvDialog.open() : manageSheet.open()
                    Keys.onReturnPressed: manageEntry.clicked()
                    Keys.onEnterPressed: manageEntry.clicked()
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    background: Item {
                        FocusRing {
                            anchors.fill: parent
                            visible: manageEntry.visualFocus
                            cornerRadius: 24
                        }
                    }
                    contentItem: Row {
                        spacing: 8
                        OmbrixIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: Glyphs.userRoundCog
                            size: 20
                            color: Theme.primary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: AppLocalizations.manageProfiles
                            textFormat: Text.PlainText
                            font: Theme.titleSmall.font
                            color: Theme.primary
                        }
                    }
                }
            }
        }
    }

    // Back: leaves a picker opened over another page; on the first page it
    // asks whether to quit.
    BackStep {
        level: BackStep.Page
        onTriggered: if (!page.model.back()) exitDialog.open()
    }

    ManageProfilesSheet {
        id: manageSheet
        selection: page.model
    }
    ManageProfilesTvDialog {
        id: manageTvDialog
        selection: page.model
    }

    OmbrixAlertDialog {
        id: exitDialog
        objectName: "exitConfirmDialog"
        title: AppLocalizations.exitConfirmTitle
        text: AppLocalizations.exitConfirmMessage
        actions: [
            OmbrixTextButton {
                id: stayButton
                objectName: "exitConfirmNo"
                tvDialogStyle: true
                text: AppLocalizations.exitConfirmNo
                onClicked: exitDialog.reject()
            },
            OmbrixTextButton {
                objectName: "exitConfirmYes"
                tvDialogStyle: true
                text: AppLocalizations.exitConfirmYes
                onClicked: {
                    exitDialog.accept()
                    page.model.answerExit(true)
                }
            }
        ]
        onOpened: Qt.callLater(() => stayButton.forceActiveFocus(Qt.TabFocusReason))
    }
}
