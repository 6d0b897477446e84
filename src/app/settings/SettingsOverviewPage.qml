pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The overview ("/settings"): the search row, then the categories in three
// groups (account and sources; playback, live, appearance and
// notifications; storage, services and help).
Column {
    id: root
    required property SettingsScreenModel frame
    focus: true

    SettingsSection {
        width: root.width
        compactTop: true
        grouped: true
        SettingsNavRow {
            objectName: "settingsSearchRow"
            focus: true
            title: AppLocalizations.settingsSearch
            subtitle: AppLocalizations.settingsSearchHint
            leading: SettingsCategoryIcon { glyph: Glyphs.search }
            trailing: SettingsChevron {}
            autofocus: true
            onTapped: root.frame.openSearch()
        }
    }

    Repeater {
        model: root.frame.overviewGroups
        delegate: SettingsSection {
            id: group
            // One list of {id, title, summary, route, glyph} maps.
            required property var modelData
            width: root.width
            grouped: true
            Repeater {
                model: group.modelData
                delegate: SettingsNavRow {
                    id: categoryRow
                    // One {id, title, summary, route, glyph} map.
                    required property var modelData
                    objectName: "settingsCategory-" + categoryRow.modelData.id
                    title: categoryRow.modelData.title
                    subtitle: categoryRow.modelData.summary
                    leading: SettingsCategoryIcon { glyph: categoryRow.modelData.glyph }
                    trailing: SettingsChevron {}
                    onTapped: root.frame.open(categoryRow.modelData.route)
                }
            }
        }
    }
}
