pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Domain
import Ombrix.Kit

// The rating dialog after playback: "How would you rate it?", the title when
// there is one, and the five ratings as buttons (the first takes the
// focus). Escape, a click outside or "Close" close it without a rating.
OmbrixAlertDialog {
    id: dialog
    objectName: "ombrixPointPrompt"
    title: AppLocalizations.rpRateTitle
    text: OmbrixPointPromptModel.title
    visible: OmbrixPointPromptModel.shown
    onClosed: OmbrixPointPromptModel.close()
    onRejected: OmbrixPointPromptModel.close()
    onOpened: ratings.itemAt(0)?.forceActiveFocus()
    actions: [
        OmbrixTextButton {
            text: AppLocalizations.close
            onClicked: OmbrixPointPromptModel.close()
        }
    ]
    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 8
        Repeater {
            id: ratings
            model: OmbrixPointPromptModel.ratingLabels
            delegate: OmbrixOutlinedButton {
                required property int index
                required property string modelData
                objectName: "ombrixPointRating" + (index + 1)
                Layout.fillWidth: true
                text: modelData
                onClicked: OmbrixPointPromptModel.choose(index + 1)
            }
        }
    }
}
