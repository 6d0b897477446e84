import QtQuick
import Ombrix.Runtime
import Ombrix.Settings

// The language row with its chooser open, over a plain page.
Rectangle {
    id: root
    property AppLanguageSettingModel given
    readonly property QtObject dialog: row.dialog
    color: Theme.scaffoldBackground
    AppLanguageSetting {
        id: row
        width: Math.min(root.width, 840)
        injected: root.given
    }
}
