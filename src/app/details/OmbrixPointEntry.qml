pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Details

// The community entry of a film or series on its page: the monogram and,
// when the backend allows it, the average. It keeps its place and width
// while the summary loads (invisible, taking neither focus nor input) and
// opens the community view.
OmbrixTextButton {
    id: root
    property int tmdbId: 0
    property string type
    property string title
    property AppContent app: StartupGate.content as AppContent
    readonly property OmbrixPointEntryModel model: OmbrixPointEntryModel {
        content: root.app
        tmdbId: root.tmdbId
        type: root.type
    }
    opacity: root.model.shown ? 1 : 0
    enabled: root.model.shown
    Accessible.ignored: !root.model.shown
    Accessible.name: AppLocalizations.opTitle
    leftPadding: 6
    rightPadding: 6
    topPadding: 0
    bottomPadding: 0
    implicitWidth: Math.max(44, entryRow.implicitWidth + 12)
    implicitHeight: 44
    onClicked: viewDialog.open()
    OmbrixToolTip { text: AppLocalizations.opTitle; shown: root.hovered }
    // Its parts are named, so it is made at once rather than deferred.
    contentItem: Row {  // qmllint disable deferred-property-id
        id: entryRow
        spacing: 4
        OmbrixPointMark {
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.mutedText
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: sizer.implicitWidth
            height: sizer.implicitHeight
            Text {
                id: sizer
                opacity: 0
                text: root.model.widthText
                textFormat: Text.PlainText
                font.family: Theme.labelMedium.font.family
                font.pointSize: Theme.labelMedium.font.pointSize
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "ombrixPointEntryAverage"
                width: parent.width
                text: root.model.averageText
                textFormat: Text.PlainText
                font: sizer.font
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: 6
                color: Theme.mutedText
            }
        }
    }
    OmbrixPointViewDialog {
        id: viewDialog
        app: root.app
        tmdbId: root.tmdbId
        type: root.type
        title: root.title
    }
}
