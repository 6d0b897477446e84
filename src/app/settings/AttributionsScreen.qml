pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Settings

// "/settings/about/attributions": one section per credited service, at most
// 800 wide and centred; a row opens the service's home page. The TMDB row
// shows its logo and notice and takes the first focus.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property alias scroller: scroller
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    LegalLinksModel { id: links }

    header: OmbrixAppBar {
        title: AppLocalizations.attributionsTitle
        titleObjectName: "attributionsTitle"
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    Flickable {
        id: scroller
        objectName: "attributionsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: list.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        focus: true
        // The scroll view holding the focus itself (the page just opened)
        // hands it to the TMDB row, so that the remote's arrows start there.
        onActiveFocusChanged: if (scroller.activeFocus && scroller.Window.activeFocusItem === scroller)
            FocusToolkit.focusFirstIn(list)
        Keys.onEscapePressed: if (page.router && page.router.canPop) page.router.pop()
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: list
            width: Math.min(800, scroller.width)
            x: (scroller.width - width) / 2
            focus: true
            Repeater {
                model: links.attributions
                delegate: SettingsSection {
                    id: section
                    // A map of the record (name, url, description, notice, tmdb), so a var.
                    required property var modelData
                    required property int index
                    width: list.width
                    compactTop: section.index === 0
                    SettingsNavRow {
                        objectName: "attribution-" + section.modelData.name
                        focus: section.index === 0
                        autofocus: section.index === 0
                        title: section.modelData.name
                        details: Column {
                            spacing: 0
                            Image {
                                visible: section.modelData.tmdb
                                width: 100
                                height: visible ? 72 : 0
                                source: visible ? NetworkImages.source("qrc:/ombrix/images/tmdb_attribution.svg") : ""
                                sourceSize: Qt.size(200, 144)
                                fillMode: Image.PreserveAspectFit
                                horizontalAlignment: Image.AlignLeft
                                Accessible.role: Accessible.Graphic
                                Accessible.name: "TMDB"
                            }
                            Item { width: 1; height: section.modelData.tmdb ? 12 : 0 }
                            Text {
                                width: list.width - 96
                                text: section.modelData.description
                                font: Theme.bodyMedium.font
                                color: Theme.mutedText
                                wrapMode: Text.Wrap
                            }
                            Item { width: 1; height: section.modelData.notice.length > 0 ? 12 : 0 }
                            Text {
                                visible: section.modelData.notice.length > 0
                                width: list.width - 96
                                text: section.modelData.notice
                                font: Theme.bodySmall.font
                                color: Theme.faintText
                                wrapMode: Text.Wrap
                            }
                            Item { width: 1; height: 12 }
                            Text {
                                width: list.width - 96
                                text: section.modelData.url
                                textFormat: Text.PlainText
                                font: Theme.bodySmall.font
                                color: Theme.primary
                                elide: Text.ElideRight
                            }
                        }
                        trailing: OmbrixIcon {
                            glyph: Glyphs.link
                            size: 18
                            color: Theme.mutedText
                        }
                        onTapped: links.openAttribution(section.index)
                    }
                }
            }
        }
    }
}
