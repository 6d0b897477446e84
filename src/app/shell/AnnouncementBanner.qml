pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.App
import Ombrix.Shell

// The backend's announcement as a card across the top of the area it is
// placed in: the severity's glyph in its accent, the message and a close
// control; with a call to action a button and a text "Close" below. On the
// Home tab an "info" notice is a collapsible preview. The card slides down
// and fades in (200 ms), and fades out upwards when dismissed or gone; at
// once under reduced motion. What shows, and when, is the model's.
//
//   AnnouncementBanner { loginOnly: true; width: parent.width }
Item {
    id: root
    property bool loginOnly: false
    property bool useSafeArea: false
    property real topInset: 0
    property bool reducedMotion: StartupGate?.reducedMotion ?? false
    property AppContent content: (StartupGate?.content ?? null) as AppContent
    // Replaces the application's model (tests, screenshots).
    property AnnouncementBannerModel model: ownModel
    readonly property bool shown: root.model.shown

    implicitHeight: card.visible ? card.height + card.y + 8 + (root.useSafeArea ? root.topInset : 0) : 0
    height: implicitHeight

    AnnouncementBannerModel {
        id: ownModel
        content: root.content
        loginOnly: root.loginOnly
    }

    // What the card shows; kept while it fades out after the model hid it.
    QtObject {
        id: shownCard
        property string key
        property string message
        property string glyph
        property color accent: Theme.primary
        property bool hasCta: false
        property string ctaLabel
        property bool expandable: false
    }
    function takeModel() {
        shownCard.key = root.model.cardKey
        shownCard.message = root.model.message
        shownCard.glyph = root.model.glyph
        shownCard.accent = root.model.accent
        shownCard.hasCta = root.model.hasCta
        shownCard.ctaLabel = root.model.ctaLabel
        shownCard.expandable = root.model.expandable
    }
    function sync() {
        if (root.model.shown) {
            const entering = !card.visible || shownCard.key !== root.model.cardKey
            root.takeModel()
            if (entering) root.enter()
        } else if (card.visible) {
            root.leave()
        }
    }
    function enter() {
        leaving.stop()
        card.visible = true
        if (root.reducedMotion) {
            card.opacity = 1
            card.slide = 0
        } else {
            card.opacity = 0
            card.slide = -0.15
            entering.restart()
        }
    }
    function leave() {
        entering.stop()
        if (root.reducedMotion) {
            card.visible = false
        } else {
            leaving.restart()
        }
    }
    Connections {
        target: root.model
        function onChanged() { root.sync() }
    }
    Component.onCompleted: root.sync()

    ParallelAnimation {
        id: entering
        NumberAnimation { target: card; property: "opacity"; to: 1; duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1.0, 1.0] }
        NumberAnimation { target: card; property: "slide"; to: 0; duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: [0.25, 1.0, 0.5, 1.0, 1.0, 1.0] }
    }
    SequentialAnimation {
        id: leaving
        ParallelAnimation {
            NumberAnimation { target: card; property: "opacity"; to: 0; duration: 200; easing.type: Easing.InCubic }
            NumberAnimation { target: card; property: "slide"; to: -0.15; duration: 200; easing.type: Easing.InCubic }
        }
        ScriptAction { script: card.visible = false }
    }

    Rectangle {
        id: card
        objectName: "announcementCard"
        // Vertical offset as a fraction of the card's own height.
        property real slide: 0
        property bool expanded: false
        visible: false
        x: 12
        y: 8 + (root.useSafeArea ? root.topInset : 0) + card.slide * card.height
        width: root.width - 24
        height: body.implicitHeight + 24
        radius: Theme.radiusMedium
        color: Theme.card
        border.width: 1
        border.color: Theme.hairline
        Accessible.role: Accessible.AlertMessage
        Accessible.name: shownCard.message

        Behavior on height {
            enabled: shownCard.expandable && !root.reducedMotion
            NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
        }

        ColumnLayout {
            id: body
            x: 12
            y: 12
            width: card.width - 24
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                Text {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    text: shownCard.glyph
                    textFormat: Text.PlainText
                    font: Theme.iconFont(20)
                    color: shownCard.expandable ? Theme.primary : shownCard.accent
                    Accessible.ignored: true
                }
                // The message; on the Home preview it also expands and
                // collapses the whole text.
                Item {
                    id: messageArea
                    objectName: "announcementMessageArea"
                    readonly property bool canExpand: shownCard.expandable
                                                      && root.model.canExpand(measure.lineCount)
                    Layout.fillWidth: true
                    implicitHeight: Math.min(messageText.implicitHeight,
                                             card.expanded ? (root.Window.height * 0.45) : messageText.implicitHeight)
                    clip: card.expanded

                    Text {
                        id: measure
                        visible: false
                        width: messageArea.width - (shownCard.expandable ? 34 : 0)
                        text: shownCard.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodySmall.font
                    }
                    Flickable {
                        anchors.fill: parent
                        contentHeight: messageText.implicitHeight
                        interactive: card.expanded && contentHeight > height
                        boundsBehavior: Flickable.StopAtBounds

                        Text {
                            id: messageText
                            objectName: "announcementMessage"
                            width: messageArea.width - (messageArea.canExpand ? 28 : 0)
                            text: shownCard.message
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: shownCard.expandable && !card.expanded ? 2 : 1000
                            elide: Text.ElideRight
                            font: shownCard.expandable ? Theme.bodySmall.font : Theme.bodyMedium.font
                            color: Theme.text
                        }
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.top: parent.top
                        visible: messageArea.canExpand
                        text: card.expanded ? root.model.collapseGlyph : root.model.expandGlyph
                        textFormat: Text.PlainText
                        font: Theme.iconFont(18)
                        color: Theme.mutedText
                        Accessible.ignored: true
                    }
                    TvFocusable {
                        id: expander
                        objectName: "announcementExpander"
                        anchors.fill: parent
                        visible: messageArea.canExpand || card.expanded
                        defaultDecoration: false
                        onSelect: card.expanded = !card.expanded
                        Accessible.role: Accessible.Button
                        Accessible.name: card.expanded ? root.model.collapseLabel : root.model.expandLabel
                        Accessible.checkable: true
                        Accessible.checked: card.expanded
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -4
                            radius: 6
                            color: "transparent"
                            border.width: expander.focused ? 2 : 0
                            border.color: Theme.tvFocusBorderColor
                        }
                    }
                }
                AnnouncementBannerControl {
                    objectName: "announcementDismiss"
                    Layout.alignment: Qt.AlignTop
                    kind: AnnouncementBannerModel.Control.icon
                    label: root.model.closeLabel
                    glyph: root.model.closeGlyph
                    color: Theme.mutedText
                    onActivated: root.model.dismiss()
                }
            }

            // The call to action and a second way to close, in reading order.
            FocusScope {
                Layout.fillWidth: true
                implicitHeight: actions.implicitHeight
                visible: shownCard.hasCta && (!shownCard.expandable || card.expanded)
                RowLayout {
                    id: actions
                    width: parent.width
                    spacing: 8
                    AnnouncementBannerControl {
                        objectName: "announcementCta"
                        kind: AnnouncementBannerModel.Control.cta
                        label: shownCard.ctaLabel
                        color: shownCard.expandable ? Theme.primary : shownCard.accent
                        onActivated: root.model.openCta()
                    }
                    AnnouncementBannerControl {
                        objectName: "announcementTextDismiss"
                        visible: !shownCard.expandable
                        kind: AnnouncementBannerModel.Control.text
                        label: root.model.closeLabel
                        color: Theme.mutedText
                        onActivated: root.model.dismiss()
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }
}
