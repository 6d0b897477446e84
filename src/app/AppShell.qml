pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Core
import "../widgets"

// The application content: the offline banner above the routed pages.
Item {
    id: shell
    required property AppContent appContent

    Column {
        anchors.fill: parent

        OfflineBanner {
            id: banner
            width: parent.width
            shown: shell.appContent.appState.offlineBannerVisible
            onCloseClicked: shell.appContent.appState.closeOfflineBanner()
        }

        StackView {
            id: stack
            width: parent.width
            height: parent.height - (banner.shown ? banner.height : 0)
            clip: true

            function pageFor(entry) {
                return Qt.resolvedUrl("../" + entry.page)
            }

            Component.onCompleted: {
                const entries = shell.appContent.router.entries();
                for (let i = 0; i < entries.length; ++i)
                    stack.push(stack.pageFor(entries[i]), { "entry": entries[i], "router": shell.appContent.router }, StackView.Immediate);
            }

            Connections {
                target: shell.appContent.router
                function onPushed(entry) { stack.push(stack.pageFor(entry), { "entry": entry, "router": shell.appContent.router }) }
                function onPopped() { stack.pop() }
                function onReplaced(entry) { stack.replace(stack.pageFor(entry), { "entry": entry, "router": shell.appContent.router }) }
                function onReset(entries) {
                    stack.clear(StackView.Immediate);
                    for (let i = 0; i < entries.length; ++i)
                        stack.push(stack.pageFor(entries[i]), { "entry": entries[i], "router": shell.appContent.router }, StackView.Immediate);
                }
            }
        }
    }
}
