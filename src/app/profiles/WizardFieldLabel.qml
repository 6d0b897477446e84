import QtQuick
import Ombrix.Runtime

// The label above a field of the profile wizard.
Text {
    textFormat: Text.PlainText
    font.pixelSize: 15 * Theme.textScale
    font.weight: Font.DemiBold
    color: Theme.text
}
