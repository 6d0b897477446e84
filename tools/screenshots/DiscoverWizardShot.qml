import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Search

// The discover wizard in the search page's layer, over a sketch of the page.
Rectangle {
    id: shot
    property DiscoverWizardModel model
    color: Theme.scaffoldBackground
    Text {
        x: 24
        y: 24
        text: AppLocalizations.search
        textFormat: Text.PlainText
        font.pixelSize: 22 * Theme.textScale
        font.bold: true
        color: Theme.text
    }
    DiscoverWizard {
        anchors.fill: parent
        model: shot.model
    }
}
