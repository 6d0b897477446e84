import QtQuick
import Ombrix.Auth
import Ombrix.Shell

// The sign-in page with the announcement banner laid over its top edge, as
// the page wrapper shows it.
Item {
    id: root
    required property LoginViewModel model
    required property AnnouncementBannerModel banner

    LoginScreen {
        anchors.fill: parent
        model: root.model
    }
    AnnouncementBanner {
        anchors.top: parent.top
        width: parent.width
        reducedMotion: true
        model: root.banner
    }
}
