pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Templates as T
import Ombrix.Core

// Page tabs: a tab bar (labels centred, inset by the page's horizontal
// padding) over the pages, one page per label; the pages are this item's
// children, in order. Left/Right move between tabs on the focused bar.
FocusScope {
    id: root
    property list<string> labels
    property int currentIndex: 0
    default property alias pages: stack.data
    readonly property real inset: Responsive.horizontalPadding(root.width)
    readonly property bool kitRendering: ComponentKitScope.useForTvControl

    implicitWidth: 400
    implicitHeight: bar.height + 200

    T.TabBar {
        id: bar
        objectName: "pageTabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.inset
        anchors.rightMargin: root.inset
        focus: true
        currentIndex: root.currentIndex
        onCurrentIndexChanged: root.currentIndex = bar.currentIndex
        implicitHeight: 44
        spacing: 4
        padding: 4
        contentItem: ListView {
            model: bar.contentModel
            currentIndex: bar.currentIndex
            orientation: ListView.Horizontal
            interactive: false
            spacing: bar.spacing
        }
        background: Rectangle {
            visible: bar.width > 0
            color: root.kitRendering ? KitStyle.kitSwitchTrackOff : Theme.card
            radius: Theme.radiusMedium
        }

        Repeater {
            model: root.labels
            T.TabButton {
                id: tab
                required property string modelData
                required property int index
                width: (bar.availableWidth - (root.labels.length - 1) * bar.spacing) / Math.max(1, root.labels.length)
                height: bar.availableHeight
                text: tab.modelData
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                contentItem: Text {
                    text: tab.text
                    textFormat: Text.PlainText
                    font: Theme.labelLarge.font
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    color: tab.checked ? Theme.text : Theme.mutedText
                }
                background: Rectangle {
                    radius: Theme.radiusSmall
                    color: tab.checked ? Theme.background : tab.hovered ? KitStyle.rowHover : "transparent"
                    FocusRing {
                        visible: bar.visualFocus && tab.checked
                        cornerRadius: parent.radius
                    }
                }
            }
        }
        Keys.onLeftPressed: bar.decrementCurrentIndex()
        Keys.onRightPressed: bar.incrementCurrentIndex()
        activeFocusOnTab: true
    }

    Item {
        id: stack
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
    }
    // Only the current page shows.
    Instantiator {
        model: stack.children.length
        delegate: Binding {
            required property int index
            target: stack.children[index]
            property: "visible"
            value: index === root.currentIndex
        }
    }
}
