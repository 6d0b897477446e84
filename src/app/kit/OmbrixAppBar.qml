import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// A page's top bar: a back button (when `canGoBack`), the title and, at the
// end, this item's children (action buttons).
Rectangle {
    id: root
    property string title
    property bool canGoBack: false
    property string titleObjectName: "appBarTitle"
    // With a value of 0 or more: the title's distance from the back
    // button's 56 px place (or from the bar's start without one).
    property real titleInset: -1
    property font titleFont: Theme.headlineLarge.font
    property color titleColor: Theme.text
    // The back button in the TV dialog button style.
    property bool backTvDialogStyle: false
    default property alias actions: actionRow.data
    signal backRequested()

    // The bar's height; a page whose title grows with the text scale sets
    // it from its rule.
    property real toolbarHeight: 56
    implicitHeight: toolbarHeight
    color: Theme.surface

    OmbrixIconButton {
        id: back
        objectName: "appBarBack"
        visible: root.canGoBack
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        glyph: Glyphs.arrowLeft
        glyphMirrored: true
        label: AppLocalizations.goBack
        foreground: Theme.onSurface
        tvDialogStyle: root.backTvDialogStyle
        onClicked: root.backRequested()
    }
    Text {
        objectName: root.titleObjectName
        anchors.left: root.titleInset >= 0 || !root.canGoBack ? parent.left : back.right
        anchors.leftMargin: root.titleInset >= 0 ? (root.canGoBack ? 56 : 0) + root.titleInset
                          : root.canGoBack ? 8 : 16
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: root.titleFont
        color: root.titleColor
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
