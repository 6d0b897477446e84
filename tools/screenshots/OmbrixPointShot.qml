import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// The community views for the screenshots: the reviews view or the
// standalone rating form in their dialog frame over a dimmed page, or the
// ratings pill (its panel opened by the shooter through `pillPopup`).
Rectangle {
    id: root
    color: Theme.scaffoldBackground
    property OmbrixPointViewModel viewModel: null
    property RateFormModel formModel: null
    // Rating maps as the title page gives them.
    property var ratings: []
    readonly property var pillPopup: pill.overlay
    readonly property bool dialogShown: root.viewModel !== null || root.formModel !== null

    Rectangle {
        anchors.fill: parent
        visible: root.dialogShown
        color: KitStyle.barrier
    }
    Rectangle {
        visible: root.dialogShown
        anchors.centerIn: parent
        width: Math.min(root.viewModel ? 560 : 480, root.width - 40)
        height: Math.min(root.height * 0.85, root.height - 48,
                         root.formModel ? (loader.item ? loader.item.implicitHeight : 0) : root.height)
        radius: 24
        color: KitStyle.dialogBackground
        clip: true
        Loader {
            id: loader
            anchors.fill: parent
            sourceComponent: root.viewModel ? view : root.formModel ? form : null
        }
    }
    Component {
        id: view
        OmbrixPointView { model: root.viewModel }
    }
    Component {
        id: form
        RateForm { model: root.formModel }
    }
    RatingSummaryPill {
        id: pill
        x: 24
        y: 24
        ratings: root.ratings
        label: AppLocalizations.rating
    }
}
