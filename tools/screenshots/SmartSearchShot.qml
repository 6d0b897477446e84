import QtQuick
import Ombrix.SmartSearch

// The smart search page in the state its model was given.
Item {
    id: shot
    property SmartSearchPageModel model
    SmartSearchPage {
        anchors.fill: parent
        model: shot.model
    }
}
