pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// An outlined drop-down of the community views (language, sort): its glyph,
// the current value's label (the value itself without one) and a chevron.
// Enter, Space or a click opens the menu at the button, one 48-pixel item
// per option with the current one focused; choosing calls `selected`.
T.Button {
    id: root
    property string glyph
    property string value
    // [{"value", "label"}] in menu order, from the view model.
    property var options: []
    readonly property string label: {
        for (let i = 0; i < root.options.length; ++i)
            if (root.options[i].value === root.value) return root.options[i].label
        return root.value
    }
    readonly property alias menuOpen: menu.opened
    signal selected(string value)

    implicitWidth: face.implicitWidth + 20
    implicitHeight: Math.max(44, face.implicitHeight + 12)
    focusPolicy: root.enabled ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: Accessible.ComboBox
    Accessible.name: root.label
    Keys.onReturnPressed: menu.open()
    Keys.onEnterPressed: menu.open()
    onClicked: menu.open()

    background: Rectangle {
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.outlineVariant
        FocusRing {
            visible: root.visualFocus || (FocusToolkit.tv && root.activeFocus)
            cornerRadius: 8
        }
    }
    // Its parts are named, so it is made at once rather than deferred.
    contentItem: Row {  // qmllint disable deferred-property-id
        id: face
        leftPadding: 10
        rightPadding: 10
        spacing: 6
        opacity: root.enabled ? 1 : 0.5
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph
            size: 15
            color: Theme.onSurfaceVariant
        }
        Text {
            objectName: "reviewFilterLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 220)
            text: root.label
            textFormat: Text.PlainText
            font: Theme.labelMedium.font
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        OmbrixIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Glyphs.chevronDown
            size: 15
            color: Theme.onSurfaceVariant
        }
    }
    OmbrixToolTip {
        text: root.label
        shown: root.hovered
    }

    T.Popup {
        id: menu
        objectName: "reviewFilterMenu"
        y: root.height
        padding: 4
        focus: true
        modal: false
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        implicitWidth: Math.max(root.width, items.implicitWidth + 8)
        implicitHeight: items.implicitHeight + 8
        onOpened: {
            for (let i = 0; i < items.children.length; ++i) {
                const item = items.children[i] as KitButton
                if (item && item.checked) { item.forceActiveFocus(Qt.TabFocusReason); return }
            }
            const first = items.children[0] as Item
            if (first) first.forceActiveFocus(Qt.TabFocusReason)
        }
        onClosed: root.forceActiveFocus(Qt.OtherFocusReason)
        background: Rectangle {
            radius: 8
            color: Theme.surfaceContainer
            border.color: Theme.outlineVariant
        }
        // Its parts are named, so it is made at once rather than deferred.
        contentItem: Column {  // qmllint disable deferred-property-id
            id: items
            Repeater {
                id: optionItems
                model: root.options
                delegate: KitButton {
                    id: option
                    // One option map: "value" and "label".
                    required property var modelData
                    required property int index
                    objectName: "reviewFilterOption-" + option.modelData.value
                    width: Math.max(implicitWidth, menu.width - 8)
                    minimumHeight: 48
                    look: KitStyle.textButton
                    checkable: false
                    checked: option.modelData.value === root.value
                    text: option.modelData.label
                    tvFocusBorder: true
                    KeyNavigation.down: optionItems.itemAt(option.index + 1)
                    KeyNavigation.up: optionItems.itemAt(option.index - 1)
                    onClicked: {
                        menu.close()
                        root.selected(option.modelData.value)
                    }
                }
            }
        }
    }
}
