import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Recordings

// One tab's job cards under the tab's header: the empty state of "Videos",
// or the setup card, the followed programmes and the headings of
// "Scheduled". This file leaves its components unbound on purpose: Qt 6.4
// creates no list header from a bound component, so the header would never
// show.
ListView {
    id: list
    required property RecordingsScreenModel screen
    required property real sidePadding
    // The "Scheduled" tab's header; the "Videos" one otherwise.
    property bool planned: false
    readonly property real cardWidth: list.width - 2 * list.sidePadding
    // Whether the user left the list at its top: the header grows as its
    // rows arrive, and a list at its top stays there, its header in view.
    property bool atTop: true

    leftMargin: list.sidePadding
    rightMargin: list.sidePadding
    topMargin: 12
    bottomMargin: 16
    spacing: 8
    clip: true
    boundsBehavior: Flickable.DragOverBounds
    onMovementEnded: list.atTop = list.atYBeginning

    header: Column {
        width: list.cardWidth
        onHeightChanged: if (list.atTop) list.positionViewAtBeginning()
        spacing: 8
        bottomPadding: 8
        Rectangle {
            objectName: "recordingsSetupCard"
            visible: list.planned && !list.screen.setupComplete
            width: parent.width
            height: visible ? setup.implicitHeight + 24 : 0
            radius: Theme.radiusMedium
            color: Theme.surfaceContainerHigh
            Column {
                id: setup
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                Text {
                    width: parent.width
                    text: RecordingTexts.setupHint
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.bodyMedium.font
                    color: Theme.text
                }
                KitButton {
                    objectName: "recordingsFinishSetup"
                    look: KitStyle.kitSecondary
                    text: RecordingTexts.finishSetup
                    activeFocusOnTab: true
                    onClicked: list.screen.finishSetup()
                }
            }
        }
        Text {
            visible: list.planned && list.screen.rules.count > 0
            text: RecordingTexts.rules
            textFormat: Text.PlainText
            font: Theme.titleSmall.font
            color: Theme.mutedText
        }
        Repeater {
            model: list.planned ? list.screen.rules : null
            delegate: RecordingRuleCard {
                width: list.cardWidth
                screen: list.screen
            }
        }
        Text {
            objectName: "recordingsOccurrences"
            visible: list.planned && list.screen.showOccurrencesHeading
            text: RecordingTexts.occurrences
            textFormat: Text.PlainText
            font: Theme.titleSmall.font
            color: Theme.mutedText
        }
        RecordingEmptyState {
            objectName: list.planned ? "recordingsPlannedEmpty" : "recordingsVideosEmpty"
            visible: list.planned ? list.screen.showPlannedEmpty : list.screen.showVideosEmpty
            width: parent.width
            message: list.planned ? RecordingTexts.noPlanned : RecordingTexts.noVideos
        }
    }
    delegate: RecordingJobCard {
        width: list.cardWidth
        screen: list.screen
    }
}
