import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The TV guide's preview banner, 120 px across the content side with a
// divider below: "Select a channel" until a channel is chosen, else its
// logo, title, the live or start-time badge, the programme line (or "Live
// broadcast", or a placeholder while its guide loads), the description and
// the progress of a live programme. Every text is the model's.
Item {
    id: root
    objectName: "tvEpgPreviewBanner"
    required property TvEpgGuideModel model
    height: 121

    Text {
        objectName: "tvEpgBannerPrompt"
        anchors.centerIn: parent
        visible: !root.model.bannerHasChannel
        text: AppLocalizations.selectAChannel
        textFormat: Text.PlainText
        font: Theme.bodyLarge.font
        color: Theme.mutedText
    }
    Row {
        visible: root.model.bannerHasChannel
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        Image {
            id: logo
            visible: root.model.bannerLogoUrl.length > 0 && status !== Image.Error
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? 72 : 0
            height: 72
            source: root.model.bannerLogoUrl.length > 0 ? NetworkImages.source(root.model.bannerLogoUrl) : ""
            sourceSize.width: 144
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (logo.visible ? logo.width + 16 : 0)
            spacing: 4
            Row {
                width: parent.width
                spacing: 12
                Text {
                    objectName: "tvEpgBannerTitle"
                    width: Math.min(implicitWidth, parent.width - badge.width - 12)
                    text: root.model.bannerTitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.titleLarge.font
                    color: Theme.onSurface
                }
                Row {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: root.model.bannerLive ? Theme.error : Theme.primary
                    }
                    Text {
                        objectName: "tvEpgBannerBadge"
                        text: root.model.bannerBadge
                        textFormat: Text.PlainText
                        font: Theme.labelMedium.font
                        color: root.model.bannerLive ? Theme.error : Theme.primary
                    }
                }
            }
            EpgProgramSkeleton {
                visible: root.model.bannerSkeleton
                width: 150
                height: 12
            }
            Text {
                objectName: "tvEpgBannerLine"
                visible: !root.model.bannerSkeleton
                width: parent.width
                text: root.model.bannerLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodyLarge.font
                color: Theme.onSurface
            }
            Text {
                visible: root.model.bannerDescription.length > 0
                width: parent.width
                text: root.model.bannerDescription
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodySmall.font
                color: Theme.mutedText
            }
            OmbrixLinearProgress {
                visible: root.model.bannerProgress >= 0
                width: Math.min(parent.width, 360)
                height: 3
                determinate: true
                animate: false
                value: Math.max(0, root.model.bannerProgress)
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
}
