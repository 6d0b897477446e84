pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Update

// The app-update block: "App update", then the tile of an available release,
// the failed check with its retry, or the state of the check.
ColumnLayout {
    id: section
    property UpdateSectionModel model: UpdateSectionModel {
        content: StartupGate.content as AppContent
    }
    spacing: 8

    Label {
        objectName: "updateSectionTitle"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: AppLocalizations.updateSectionTitle
        textFormat: Text.PlainText
        font: Theme.titleMedium.font
        color: Theme.text
    }

    UpdateAvailableTile {
        objectName: "updateAvailableTile"
        visible: section.model.status === UpdateSectionModel.Available
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        model: section.model
    }

    RowLayout {
        visible: section.model.statusText.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 12
        Label {
            objectName: "updateStatusText"
            Layout.fillWidth: true
            text: section.model.statusText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.bodyLarge.font
            color: section.model.status === UpdateSectionModel.Error ? Theme.danger : Theme.mutedText
        }
        OmbrixOutlinedButton {
            objectName: "updateCheckRetry"
            visible: section.model.status === UpdateSectionModel.Error
            glyph: Glyphs.refreshCw
            text: AppLocalizations.updateRetry
            onClicked: section.model.retryCheck()
        }
    }
}
