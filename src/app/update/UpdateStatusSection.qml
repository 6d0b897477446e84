pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Update

// The app-update block: a status card while checking, when up to date (a
// tap checks again) and when the check failed (the card and its "Retry"
// pill check again), or the tile of an available release. It draws nothing
// without an update service. When the card that held the focus is replaced
// by another state, the focus moves to the new content.
FocusScope {
    id: section
    property UpdateSectionModel model: UpdateSectionModel {
        content: StartupGate.content as AppContent
    }
    readonly property bool hasContent: section.model.cardShown
        || section.model.status === UpdateSectionModel.Available
    implicitHeight: section.hasContent ? column.implicitHeight : 0
    visible: section.hasContent

    property bool heldFocus: false
    onActiveFocusChanged: if (section.activeFocus) section.heldFocus = true
    Connections {
        target: section.model
        function onChanged() {
            if (!section.heldFocus) return
            Qt.callLater(() => {
                if (!section.visible || section.activeFocus) return
                section.heldFocus = false
                const first = card.visible ? card : section.nextItemInFocusChain(true)
                if (first) first.forceActiveFocus(Qt.OtherFocusReason)
            })
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 8

        UpdateStatusCard {
            id: card
            objectName: "updateStatusCard"
            visible: section.model.cardShown
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            focus: true
            readonly property int status: section.model.status
            glyph: card.status === UpdateSectionModel.Error ? Glyphs.triangleAlert
                : card.status === UpdateSectionModel.UpToDate ? Glyphs.circleCheck : Glyphs.refreshCw
            accentColor: card.status === UpdateSectionModel.Error ? Theme.warning
                : card.status === UpdateSectionModel.UpToDate ? Theme.success : Theme.primary
            title: section.model.cardTitle
            subtitle: section.model.cardSubtitle
            busy: card.status === UpdateSectionModel.Loading
            // While checking, only TV mode may hold the focus on the card.
            tappable: card.status !== UpdateSectionModel.Loading || FocusToolkit.tv
            onTapped: if (card.status !== UpdateSectionModel.Loading) section.model.retryCheck()
            KeyNavigation.right: retry.visible ? retry : null
            trailing: SettingsPill {
                id: retry
                objectName: "updateCheckRetry"
                KeyNavigation.left: card
                // The retry goes with the failed state; its card keeps the focus.
                onVisibleChanged: {
                    if (retry.visible || !retry.activeFocus) return
                    retry.focus = false
                    card.forceActiveFocus(Qt.OtherFocusReason)
                }
                visible: card.status === UpdateSectionModel.Error
                text: AppLocalizations.updateRetry
                onTapped: section.model.retryCheck()
            }
        }

        UpdateAvailableTile {
            id: tile
            objectName: "updateAvailableTile"
            visible: section.model.status === UpdateSectionModel.Available
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            model: section.model
        }
    }
}
