import QtQuick
import Ombrix.Kit

// A text button of the sign-in family (links such as "Forgot password?"):
// the kit's text button with its label in the primary colour.
OmbrixTextButton {
    accent: true
    leftPadding: 6
    rightPadding: 6
    topPadding: 6
    bottomPadding: 6
}
