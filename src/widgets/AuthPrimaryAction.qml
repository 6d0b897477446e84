import QtQuick
import Ombrix.Core

// The full-width submit button of the sign-in family: the kit's filled
// button, at least 54 high. While loading it is disabled and shows a spinner
// with "Loading...".
OmbrixFilledButton {
    id: root
    property string label
    property bool loading: false
    enabled: !root.loading
    busy: root.loading
    minimumHeight: 54
    text: root.loading ? AppLocalizations.loading : root.label
    Accessible.name: root.text
}
