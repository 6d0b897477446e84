pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// One review of the community view (a row of ReviewListModel): a divider,
// the author's initial and name with the rating, the text (or Show spoiler
// while it is hidden) and, unless it is the profile's own, Helpful with its
// count and the Report menu.
Column {
    id: root
    required property int index
    required property string reviewId
    required property string initial
    required property string author
    required property string ratingText
    required property string reviewText
    required property bool spoilerHidden
    required property string helpfulText
    required property bool voted
    required property bool own
    property bool tv: false
    signal vote(int row)
    signal report(int row)
    signal reveal(int row)
    objectName: "review-" + root.reviewId
    spacing: 0

    Item { width: 1; height: 16 }
    Rectangle { width: parent.width; height: 1; color: Theme.outlineVariant }
    Item { width: 1; height: 16 }

    TvFocusable {
        id: focusable
        width: parent.width
        implicitHeight: content.implicitHeight + (root.tv ? 12 : 0)
        enabled: root.tv
        borderRadius: 12
        Column {
            id: content
            x: root.tv ? 6 : 0
            y: root.tv ? 6 : 0
            width: parent.width - (root.tv ? 12 : 0)
            spacing: 0
            Row {
                width: parent.width
                spacing: 10
                Rectangle {
                    width: 30
                    height: 30
                    radius: 15
                    color: Theme.surfaceContainerHighest
                    Text {
                        visible: root.initial.length > 0
                        anchors.centerIn: parent
                        text: root.initial
                        textFormat: Text.PlainText
                        font: Theme.labelSmall.font
                        color: Theme.onSurfaceVariant
                    }
                    OmbrixIcon {
                        visible: root.initial.length === 0
                        anchors.centerIn: parent
                        glyph: Glyphs.userRound
                        size: 16
                        color: Theme.onSurfaceVariant
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 30 - 20 - ratingRow.width
                    text: root.author
                    textFormat: Text.PlainText
                    font: Theme.labelLarge.font
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Row {
                    id: ratingRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    OmbrixRatingStar {
                        anchors.verticalCenter: parent.verticalCenter
                        fill: 0
                        size: 14
                        color: Theme.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.ratingText
                        textFormat: Text.PlainText
                        font: Theme.labelMedium.font
                        color: Theme.onSurface
                    }
                }
            }
            Text {
                objectName: "reviewText"
                visible: !root.spoilerHidden
                width: parent.width
                topPadding: 12
                text: root.reviewText
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: Theme.onSurface
                lineHeight: 1.5
                wrapMode: Text.Wrap
            }
        }
    }
    Item { width: 1; height: 12; visible: root.spoilerHidden }
    OmbrixOutlinedButton {
        objectName: "reviewShowSpoiler"
        visible: root.spoilerHidden
        glyph: Glyphs.eye
        glyphSize: 16
        text: AppLocalizations.opShowSpoiler
        tvFocusBorder: true
        onClicked: root.reveal(root.index)
    }
    Row {
        visible: !root.own
        width: parent.width
        OmbrixTextButton {
            objectName: "reviewHelpful"
            width: parent.width - more.width
            leftPadding: 0
            rightPadding: 0
            glyph: root.voted ? Glyphs.circleCheck : OmbrixPointStyle.thumbsUp
            glyphSize: 15
            text: root.helpfulText
            accent: root.voted
            tvFocusBorder: true
            Accessible.checkable: true
            Accessible.checked: root.voted
            onClicked: root.vote(root.index)
        }
        OmbrixIconButton {
            id: more
            objectName: "reviewReport"
            glyph: OmbrixPointStyle.ellipsisVertical
            glyphSize: 20
            label: AppLocalizations.opReport
            tvFocusBorder: true
            onClicked: root.report(root.index)
        }
    }
}
