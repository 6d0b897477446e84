import QtQuick
import QtQuick.Templates as T
import Ombrix.Runtime
import Ombrix.Kit

// The application's alert dialog, centred over the window: an optional
// glyph, the title, an optional text and content (this item's children),
// and the action buttons (`actions`), in a row aligned to the end while they
// fit and stacked otherwise; no button bar without actions. At most 440 wide
// (`maxWidth`), 24 from the window's edges (`inset`); the body scrolls when
// it is too high. Escape or a click outside rejects it. Inside the kit's
// scope it draws with the kit, otherwise as the standard dialog.
//
//   OmbrixAlertDialog {
//       title: …; text: …
//       actions: [ OmbrixTextButton { text: …; onClicked: dialog.reject() },
//                  OmbrixFilledButton { text: …; onClicked: dialog.accept() } ]
//   }
T.Dialog {
    id: root
    property string glyph
    property string text
    property list<Item> actions
    property real maxWidth: ModalLayout.dialogMaxWidth
    property real inset: ModalLayout.dialogInset
    default property alias content: extra.data
    readonly property bool kitRendering: ComponentKitScope.useForControl

    anchors.centerIn: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    width: ModalLayout.dialogWidth(T.Overlay.overlay ? T.Overlay.overlay.width : 0, root.inset, root.maxWidth)
    height: Math.min(implicitHeight, (T.Overlay.overlay ? T.Overlay.overlay.height : 0) - 2 * root.inset)
    implicitHeight: body.implicitHeight + 2 * ModalLayout.dialogPadding
    padding: 0
    // Dialog buttons take the TV dialog button style (TV mode only).
    Component.onCompleted: {
        for (let i = 0; i < root.actions.length; ++i) {
            const action = root.actions[i] as KitButton
            if (action) action.tvDialogStyle = true
        }
    }
    // Keyboard users start on the last (main) action, unless a field of the
    // content holds the focus (one made to take it: a name to type).
    onOpened: {
        if (root.actions.length === 0) return
        for (let item = scroller.Window.activeFocusItem; item; item = item.parent)
            if (item === extra) return
        root.actions[root.actions.length - 1].forceActiveFocus(Qt.TabFocusReason)
    }

    T.Overlay.modal: Rectangle {
        color: root.kitRendering ? KitStyle.kitBarrier : KitStyle.barrier
    }
    background: Rectangle {
        color: KitStyle.dialogBackground
        radius: root.kitRendering ? Theme.radiusMedium : KitStyle.dialogRadius
        border.color: root.kitRendering ? KitStyle.dialogBorder : "transparent"
        border.width: root.kitRendering ? 1 : 0
    }
    // Escape and the remote's back key reject it (the page under it stays).
    BackStep {
        active: root.opened
        onTriggered: root.reject()
    }

    contentData: Flickable {
        id: scroller
        anchors.fill: parent
        objectName: "alertDialogBody"
        clip: true
        contentWidth: width
        contentHeight: body.implicitHeight + 2 * ModalLayout.dialogPadding
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            x: ModalLayout.dialogPadding
            y: ModalLayout.dialogPadding
            width: scroller.width - 2 * ModalLayout.dialogPadding

            OmbrixIcon {
                visible: root.glyph.length > 0
                glyph: root.glyph
                size: 24
                color: Theme.primary
            }
            Item { width: 1; height: 16; visible: root.glyph.length > 0 }
            Text {
                objectName: "alertDialogTitle"
                visible: root.title.length > 0
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.headlineMedium.font
                color: Theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: root.title
            }
            Item { width: 1; height: 12; visible: root.title.length > 0 && (root.text.length > 0 || extra.children.length > 0) }
            Text {
                visible: root.text.length > 0
                width: parent.width
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium.font
                color: Theme.onSurface
            }
            Column {
                id: extra
                width: parent.width
                spacing: 12
            }
            Item { width: 1; height: 20; visible: root.actions.length > 0 }
            OverflowBar {
                objectName: "alertDialogActions"
                visible: root.actions.length > 0
                width: parent.width
                spacing: 8
                children: root.actions
            }
        }
    }
}
