import QtQuick
import Ombrix.Runtime
import Ombrix.Downloads

// The download banner over a plain page, with a given model.
Rectangle {
    id: root
    property DownloadBannerModel model
    color: Theme.scaffoldBackground
    Text {
        x: 24
        y: 24
        text: AppLocalizations.home
        textFormat: Text.PlainText
        font: Theme.headlineSmall.font
        color: Theme.text
    }
    DownloadBanner {
        anchors.fill: parent
        model: root.model
    }
}
