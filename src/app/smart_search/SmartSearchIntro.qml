import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// The top of the page before anything is asked: the assistant's place with
// its greeting, the title and the description.
Column {
    id: root
    required property SmartSearchPageModel model
    readonly property Item slot: stage.slot
    spacing: 8
    bottomPadding: 22

    SmartAvatarBackdrop {
        id: stage
        objectName: "smartIntroStage"
        anchors.horizontalCenter: parent.horizontalCenter
        size: root.model.introAvatarSize
        dark: root.model.dark
        tappable: !root.model.tv
        bubble: root.model.greeting ? AppLocalizations.smartSearchAvatarGreeting : ""
        onTapped: root.model.tickleAvatar()
    }
    Text {
        width: root.width
        text: AppLocalizations.smartSearchHeroTitle
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: (root.model.tv ? Theme.headlineMedium : Theme.headlineSmall).font.pixelSize
        font.weight: 700
        lineHeight: 1.18
        color: root.model.palette.foreground
        Accessible.role: Accessible.Heading
    }
    Text {
        width: root.width
        text: AppLocalizations.smartSearchDescription
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Theme.bodyMedium.font
        color: root.model.palette.muted
    }
}
