import QtQuick
import Ombrix.Runtime
import Ombrix.Sources
import Ombrix.Sources

// The provider expiry cards at the top of a Home page, with a given model.
Rectangle {
    id: root
    property SourceExpirationBannerModel model
    color: Theme.scaffoldBackground
    Text {
        x: 24
        y: banner.height + 24
        text: AppLocalizations.home
        textFormat: Text.PlainText
        font: Theme.headlineSmall.font
        color: Theme.text
    }
    SourceExpirationBanner {
        id: banner
        width: root.width
        model: root.model
    }
}
