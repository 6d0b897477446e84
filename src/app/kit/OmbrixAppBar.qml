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
    default property alias actions: actionRow.data
    signal backRequested()

    implicitHeight: 56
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
        onClicked: root.backRequested()
    }
    Text {
        objectName: root.titleObjectName
        anchors.left: root.canGoBack ? back.right : parent.left
        anchors.leftMargin: root.canGoBack ? 8 : 16
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.headlineLarge.font
        color: Theme.text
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
