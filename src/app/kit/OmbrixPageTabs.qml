pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// Page tabs: a tab bar (labels centred, inset by the page's horizontal
// padding) over the pages, one page per label; the pages are this item's
// children, in order. The bar takes the keyboard focus; Left and Right move
// between tabs.
FocusScope {
    id: root
    property list<string> labels
    property int currentIndex: 0
    default property alias pages: stack.data
    readonly property real inset: Responsive.horizontalPadding(root.width)
    readonly property bool kitRendering: ComponentKitScope.useForTvControl

    implicitWidth: 400
    implicitHeight: bar.height + 200

    Rectangle {
        id: bar
        objectName: "pageTabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.inset
        anchors.rightMargin: root.inset
        height: 44
        radius: Theme.radiusMedium
        color: root.kitRendering ? KitStyle.kitSwitchTrackOff : Theme.card
        focus: true
        activeFocusOnTab: true
        Accessible.role: Accessible.PageTabList
        Keys.onLeftPressed: root.currentIndex = Math.max(0, root.currentIndex - 1)
        Keys.onRightPressed: root.currentIndex = Math.min(root.labels.length - 1, root.currentIndex + 1)

        Row {
            anchors.fill: parent
            anchors.margins: 4
            spacing: 4
            Repeater {
                model: root.labels
                T.AbstractButton {
                    id: tab
                    required property string modelData
                    required property int index
                    readonly property bool current: tab.index === root.currentIndex
                    width: (parent.width - (root.labels.length - 1) * 4) / Math.max(1, root.labels.length)
                    height: parent.height
                    text: tab.modelData
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    Accessible.role: Accessible.PageTab
                    Accessible.selected: tab.current
                    onClicked: root.currentIndex = tab.index
                    contentItem: Text {
                        text: tab.text
                        textFormat: Text.PlainText
                        font: Theme.labelLarge.font
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        color: tab.current ? Theme.text : Theme.mutedText
                    }
                    background: Rectangle {
                        radius: Theme.radiusSmall
                        color: tab.current ? Theme.background : tab.hovered ? KitStyle.rowHover : "transparent"
                        FocusRing {
                            visible: bar.activeFocus && tab.current
                            anchors.margins: 0
                            cornerRadius: parent.radius
                        }
                    }
                }
            }
        }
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
