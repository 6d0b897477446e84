pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles

// The avatar chooser of the profile forms (`model`): a grid of the 61
// presets, 200 high (192 compact) and scrolling inside, then the field for
// the address of any web image (behind a "Custom image URL" button while
// collapsed). Tab and the arrows move through the grid, Enter picks a cell;
// leaving the field, or the owner's save, commits a typed address.
Column {
    id: root
    required property AvatarPickerModel model
    readonly property real gutter: root.model.compact ? 10 : 0
    readonly property int columns: root.model.columnsFor(root.width, root.gutter)

    width: parent ? parent.width : 400
    spacing: root.model.compact ? 8 : 12

    Component.onCompleted: root.model.gridAttached = true
    Component.onDestruction: root.model.gridAttached = false

    Connections {
        target: root.model
        function onFocusRequested(index) { grid.focusCell(index) }
    }

    Item {
        width: root.width
        height: root.model.compact ? 192 : 200

        GridView {
            id: grid
            objectName: "avatarGrid"
            readonly property real usedWidth: root.columns * 56 + (root.columns - 1) * 12
            x: root.model.compact ? 0 : Math.max(0, (parent.width - root.gutter - usedWidth) / 2)
            width: root.columns * 68 + root.gutter
            height: parent.height
            clip: true
            cellWidth: 68
            cellHeight: 68
            boundsBehavior: Flickable.StopAtBounds
            model: root.model.presets
            cacheBuffer: 136
            keyNavigationEnabled: false
            ScrollBar.vertical: ScrollBar {
                visible: root.model.compact
                policy: ScrollBar.AlwaysOn
            }

            function focusCell(index) {
                grid.contentY = root.model.scrollOffsetFor(index, root.columns, grid.contentY,
                                                                 grid.height, Math.max(0, grid.contentHeight - grid.height))
                grid.currentIndex = index
                Qt.callLater(() => { if (grid.currentItem) grid.currentItem.forceActiveFocus(Qt.TabFocusReason) })
            }

            delegate: TvFocusable {
                id: cell
                required property int index
                required property string modelData
                readonly property bool selected: cell.modelData === root.model.selected
                readonly property real cornerRadius: root.model.compact ? 28 : 14
                objectName: "avatarCell-" + cell.modelData
                width: 56
                height: 56
                defaultDecoration: false
                Accessible.role: Accessible.Button
                Accessible.name: AppLocalizations.profileWizardAvatar + " " + Qt.locale().toString(cell.index + 1)
                Accessible.selected: cell.selected
                onSelect: root.model.selectPreset(cell.modelData)
                onFocusedChanged: if (cell.focused) root.model.lastFocusedIndex = cell.index
                Keys.onPressed: (event) => {
                    const target = root.model.arrowTarget(cell.index, event.key, root.columns,
                                                                 Qt.application.layoutDirection === Qt.RightToLeft,
                                                                 event.isAutoRepeat)
                    if (target < 0) return
                    event.accepted = true
                    if (target !== cell.index) grid.focusCell(target)
                }

                Rectangle {
                    anchors.fill: parent
                    radius: cell.cornerRadius
                    color: cell.selected ? Theme.primaryContainer
                                         : Qt.rgba(Theme.surfaceContainerHighest.r, Theme.surfaceContainerHighest.g,
                                                   Theme.surfaceContainerHighest.b, 0.5)
                    border.color: cell.selected || cell.focused ? Theme.primary : Theme.outlineVariant
                    border.width: cell.focused ? 3 : cell.selected ? 2.5 : 1.5
                }
                ProfileAvatarWidget {
                    anchors.centerIn: parent
                    size: 48
                    cornerRadius: root.model.compact ? 24 : 9.6
                    value: cell.modelData
                    grid: true
                    showLoadingIndicator: !root.model.compact
                }
            }
        }
    }

    OmbrixTextButton {
        objectName: "customAvatarUrlButton"
        glyph: Glyphs.link
        glyphSize: 16
        visible: !root.model.showCustomUrl
        text: AppLocalizations.customAvatarUrl
        onClicked: {
            root.model.revealCustomUrl()
            Qt.callLater(() => urlField.forceActiveFocus(Qt.TabFocusReason))
        }
    }

    TvTextField {
        id: urlField
        objectName: "custom-avatar-url-field"
        visible: root.model.showCustomUrl
        width: root.width
        label: AppLocalizations.customAvatarUrl
        hint: AppLocalizations.customAvatarUrlHint
        errorText: root.model.customUrlError
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        text: root.model.customUrlText
        onChanged: (value) => root.model.customUrlText = value
        onSubmitted: root.model.validate()
        onActiveFocusChanged: if (!urlField.activeFocus) root.model.validate()
    }
}
