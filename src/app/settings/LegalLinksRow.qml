import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The privacy policy and terms of use links, centred side by side (wrapping
// on a narrow page), in the interface's site language.
Flow {
    id: root
    readonly property LegalLinksModel links: LegalLinksModel {}
    readonly property real buttonsWidth: privacy.implicitWidth + terms.implicitWidth + spacing

    leftPadding: Math.max(0, (width - root.buttonsWidth) / 2)
    spacing: 0
    OmbrixTextButton {
        id: privacy
        objectName: "privacyPolicyLink"
        text: AppLocalizations.privacyPolicy
        font.pixelSize: 12
        foreground: Theme.faintText
        leftPadding: 8
        rightPadding: 8
        minimumHeight: 36
        onClicked: root.links.openPrivacy()
    }
    OmbrixTextButton {
        id: terms
        objectName: "termsOfUseLink"
        text: AppLocalizations.termsOfUse
        font.pixelSize: 12
        foreground: Theme.faintText
        leftPadding: 8
        rightPadding: 8
        minimumHeight: 36
        onClicked: root.links.openTerms()
    }
}
