pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Search

// The person hits as a row of round-photo cards; selecting one opens the
// person's page. The left arrow on the first card goes back to the TV
// keyboard.
Column {
    id: section
    required property SearchScreenModel model
    property bool leaveToKeyboard: false
    // The list holds the hits only while its view is the one shown: the
    // cast alone and the cast row of the sections are never both in sight.
    property bool shown: true

    function focusFirst() { list.currentIndex = 0; if (list.currentItem) list.currentItem.forceActiveFocus() }

    SearchSectionHeader {
        width: section.width
        glyph: Glyphs.userRound
        title: section.model.actorsTitle
    }
    Item {
        width: section.width
        height: 184
        FixedWidthCardList {
            id: list
            objectName: "searchActors"
            anchors.fill: parent
            cardWidth: 118
            horizontalPadding: 16
            model: section.shown ? section.model.actors : []
            onContentXChanged: if (list.contentWidth > list.width) section.model.rowScrolled(list.maxOffset - list.contentX)
            delegate: TvFocusable {
                id: actor
                required property int index
                required property var modelData  // {id, name, knownFor, photo} of the view model
                objectName: "searchActor-" + actor.index
                width: 118
                height: 172
                borderRadius: 16
                defaultDecoration: false
                focus: actor.ListView.isCurrentItem
                onSelect: section.model.openActor(actor.index)
                onActiveFocusChanged: if (actor.activeFocus) list.currentIndex = actor.index
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Left && actor.index === 0 && section.leaveToKeyboard) {
                        section.model.keyboardFocusRequested()
                        event.accepted = true
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: actor.focused ? Theme.raised : Qt.alpha(Theme.surface, 0.5)
                    border.width: actor.focused ? 3 : 1
                    border.color: actor.focused ? Theme.text : Theme.hairline
                    Behavior on color { ColorAnimation { duration: KitStyle.reducedMotion ? 0 : 100 } }
                }
                Column {
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 0
                    Item {
                        width: 72
                        height: 72
                        anchors.horizontalCenter: parent.horizontalCenter
                        Rectangle {
                            id: placeholder
                            anchors.fill: parent
                            radius: 36
                            color: Theme.raised
                            visible: photo.status !== RoundNetworkImage.Ready
                            OmbrixIcon {
                                anchors.centerIn: parent
                                glyph: Glyphs.userRound
                                size: 36
                                color: Theme.faintText
                            }
                        }
                        RoundNetworkImage {
                            id: photo
                            anchors.fill: parent
                            visible: photo.status === RoundNetworkImage.Ready
                            address: actor.modelData.photo
                            decodeWidth: 144
                        }
                    }
                    Item { width: 1; height: 12 }
                    Text {
                        width: parent.width
                        text: actor.modelData.name
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font: Theme.titleSmall.font
                        color: Theme.text
                    }
                    Item { width: 1; height: 6 }
                    Text {
                        width: parent.width
                        text: actor.modelData.knownFor
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font: Theme.labelSmall.font
                        color: Theme.mutedText
                    }
                }
            }
        }
    }
}
