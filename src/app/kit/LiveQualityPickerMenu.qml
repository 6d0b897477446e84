import QtQuick
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The live quality picker's menu over `picker`: "Choose quality" with a
// close button, then one row per copy with the saved choice checked. It
// opens while the picker is shown; a row, the close button or a dismissal
// answers the picker. In TV mode the initial row takes the focus.
OmbrixActionMenu {
    id: menu
    required property LiveQualityPicker picker
    objectName: "liveQualityPicker"

    Connections {
        target: menu.picker
        function onShownChanged() {
            if (menu.picker.shown)
                menu.open()
            else if (menu.opened)
                menu.close()
        }
    }
    Component.onCompleted: if (menu.picker.shown) menu.open()
    onClosedWith: menu.picker.dismiss()
    onOpened: {
        if (FocusToolkit.tv) {
            const row = rows.itemAt(menu.picker.initialRow)
            if (row)
                row.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    OmbrixActionHeader {
        title: AppLocalizations.chooseQuality
        Accessible.role: Accessible.Heading
        trailing: OmbrixIconButton {
            objectName: "liveQualityPickerClose"
            glyph: Glyphs.x
            label: AppLocalizations.close
            onClicked: menu.picker.dismiss()
        }
    }
    OmbrixActionGroup {
        Repeater {
            id: rows
            model: menu.picker.rows
            delegate: FocusScope {
                id: entry
                required property int index
                required property string label
                required property bool selected
                width: parent ? parent.width : implicitWidth
                implicitWidth: actionRow.implicitWidth
                implicitHeight: actionRow.implicitHeight
                OmbrixActionRow {
                    id: actionRow
                    objectName: "liveQualityRow-" + entry.index
                    focus: true
                    glyph: Glyphs.tv
                    title: entry.label
                    selected: entry.selected
                    showCheckWhenSelected: true
                    onActivated: menu.picker.choose(entry.index)
                }
            }
        }
    }
}
