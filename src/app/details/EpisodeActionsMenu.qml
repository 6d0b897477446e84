pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// The actions of one episode on its model: "E4 - Title" with the close
// button, then the watched row (focused on TV) and, when offered,
// "Download". A row closes the menu before its action runs.
OmbrixActionMenu {
    id: root
    required property EpisodeActionsMenuModel model
    onClosed: root.model.dismiss()
    Connections {
        target: root.model
        function onCloseRequested() { root.close() }
    }

    Column {
        objectName: "episodeActionsMenu"
        width: parent ? parent.width : 0
        topPadding: 4
        bottomPadding: 16
        spacing: 12
        Row {
            width: parent.width
            spacing: 8
            Text {
                objectName: "episodeActionsHeader"
                width: parent.width - close.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.header
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Theme.titleMedium.font.family
                font.pointSize: Theme.titleMedium.font.pointSize
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            OmbrixIconButton {
                id: close
                objectName: "episodeActionsClose"
                glyph: Glyphs.x
                label: AppLocalizations.close
                tvDialogStyle: true
                onClicked: root.model.dismiss()
            }
        }
        OmbrixActionGroup {
            OmbrixActionRow {
                objectName: "episodeActionWatched"
                title: root.model.watchedLabel
                glyph: root.model.watched ? Glyphs.circleCheck : Glyphs.circle
                glyphColor: root.model.watched ? Theme.success : "transparent"
                onActivated: root.model.toggleWatched()
            }
            OmbrixActionRow {
                objectName: "episodeActionDownload"
                visible: root.model.hasDownload
                title: AppLocalizations.download
                glyph: Glyphs.download
                onActivated: root.model.startDownload()
            }
        }
    }
}
