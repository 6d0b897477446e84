pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit
import Ombrix.Services

// One collapsible card of the outside services: a header button over the
// service's two-colour gradient (name, status line with the attention mark,
// a faint service icon, the expand indicator) and the service's section
// under it. The section is always built; collapsed it is hidden and takes
// no focus. A new identity (another profile) builds the section anew.
Rectangle {
    id: root
    required property ExternalServiceCard card
    // The service's settings section.
    property Component section: null
    readonly property bool expanded: root.card.expanded

    implicitWidth: 320
    implicitHeight: header.height + body.height
    color: Theme.surface
    radius: Theme.radiusLarge
    border.width: 1
    border.color: KitStyle.divider
    clip: true
    objectName: "serviceCard-" + root.card.targetId

    T.AbstractButton {
        id: header
        objectName: "serviceCardHeader-" + root.card.targetId
        width: root.width
        implicitHeight: headerContent.implicitHeight + 32
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.card.name
        Accessible.description: root.card.statusText
        // The expanded state, as a toggle's.
        Accessible.checkable: true
        Accessible.checked: root.expanded
        Keys.onReturnPressed: root.card.toggle()
        Keys.onEnterPressed: root.card.toggle()
        onClicked: root.card.toggle()

        background: Rectangle {
            radius: root.radius
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: root.card.startColor }
                GradientStop { position: 1; color: root.card.endColor }
            }
            // Square lower corners while the section shows under it.
            Rectangle {
                visible: root.expanded
                width: parent.width
                height: parent.radius
                anchors.bottom: parent.bottom
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: root.card.startColor }
                    GradientStop { position: 1; color: root.card.endColor }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "white"
                opacity: header.pressed ? 0.12 : header.hovered ? 0.06 : 0
            }
            FocusRing {
                visible: header.visualFocus
                anchors.fill: parent
                anchors.margins: 2
                cornerRadius: root.radius
            }
        }
    }

    // The header's content, over the button (clicks reach the button).
    Item {
        id: headerContent
        y: 16
        width: header.width
        implicitHeight: headerLayout.implicitHeight
        OmbrixIcon {
            objectName: "serviceCardIcon"
            visible: ServiceLayout.showsIconsAt(Theme.textScale)
            anchors.right: parent.right
            anchors.rightMargin: 40
            anchors.verticalCenter: parent.verticalCenter
            size: 56
            color: "white"
            opacity: 0.16
            glyph: root.card.service === ExternalServiceCard.Service.trakt ? Glyphs.tv
                 : root.card.service === ExternalServiceCard.Service.simkl ? Glyphs.clapperboard
                 : root.card.service === ExternalServiceCard.Service.seenr ? Glyphs.eye
                 : root.card.service === ExternalServiceCard.Service.tmdb ? Glyphs.film
                 : PlayerGlyphs.subtitles
        }
        RowLayout {
            id: headerLayout
            x: 16
            width: parent.width - 32
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    objectName: "serviceCardName"
                    Layout.fillWidth: true
                    text: root.card.name
                    textFormat: Text.PlainText
                    font.family: Theme.headlineMedium.font.family
                    font.pointSize: Theme.headlineMedium.font.pointSize
                    font.weight: Font.Black
                    color: "white"
                    elide: Text.ElideRight
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    OmbrixIcon {
                        objectName: "serviceCardAttention"
                        visible: root.card.needsAttention
                        glyph: Glyphs.circleAlert
                        size: 16
                        color: "white"
                    }
                    Text {
                        objectName: "serviceCardStatus"
                        Layout.fillWidth: true
                        text: root.card.statusText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.bodySmall.font
                        color: "white"
                    }
                }
            }
            OmbrixExpansionChevron {
                expanded: root.expanded
                color: "white"
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }

    Item {
        id: body
        y: header.height
        width: root.width
        height: root.expanded ? loader.height : 0
        visible: root.expanded || heightAnimation.running
        enabled: root.expanded
        clip: true
        Behavior on height {
            NumberAnimation {
                id: heightAnimation
                duration: KitStyle.reducedMotion ? 0 : 220
                easing.type: Easing.OutCubic
            }
        }
        Loader {
            id: loader
            width: body.width
            sourceComponent: root.section
        }
        Connections {
            target: root.card
            function onIdentityChanged() {
                loader.active = false
                loader.active = true
            }
        }
    }
}
