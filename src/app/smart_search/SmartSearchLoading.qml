import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.SmartSearch

// The waiting messages under the thinking assistant, changed every 5 s by
// the page model with a 450 ms cross-fade; announced as "Searching".
Item {
    id: root
    required property SmartSearchPageModel model
    implicitHeight: Math.max(a.implicitHeight, b.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: AppLocalizations.smartSearchLoading
    property bool showA: true
    property string textA: root.model.waitingText
    property string textB
    Connections {
        target: root.model
        function onWaitingChanged() {
            if (root.showA) root.textB = root.model.waitingText
            else root.textA = root.model.waitingText
            root.showA = !root.showA
        }
    }
    component Line: Text {
        width: root.width
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font: Theme.titleMedium.font
        lineHeight: 1.6
        color: root.model.palette.foreground
        Accessible.ignored: true
        Behavior on opacity { NumberAnimation { duration: KitStyle.reducedMotion ? 0 : 450; easing.type: Easing.OutCubic } }
    }
    Line { id: a; objectName: "smartWaitingText"; text: root.textA; opacity: root.showA ? 1 : 0 }
    Line { id: b; text: root.textB; opacity: root.showA ? 0 : 1 }
}
