pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Settings

// The buffer level row of the settings (`live`: the live television one).
// Nothing is drawn until the stored level has been read; the closed
// dropdown shows the level's short text, the open menu every level.
Item {
    id: root
    property bool live: false
    readonly property BufferLevelSelector selector: selector

    implicitWidth: selector.loaded ? row.implicitWidth : 0
    implicitHeight: selector.loaded ? row.implicitHeight : 0
    visible: selector.loaded

    BufferLevelSelector {
        id: selector
        live: root.live
    }

    SettingsDropdownRow {
        id: row
        objectName: root.live ? "liveBufferRow" : "vodBufferRow"
        anchors.fill: parent
        title: selector.title
        subtitle: selector.description
        ComboBox {
            id: dropdown
            objectName: "bufferLevelDropdown"
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            model: selector.menuLabels
            currentIndex: selector.currentIndex
            displayText: selector.shortText
            font.pixelSize: 13
            implicitWidth: menuWidth.width + 32
            onActivated: (index) => selector.choose(index)
            contentItem: Text {
                verticalAlignment: Text.AlignVCenter
                rightPadding: dropdown.indicator ? dropdown.indicator.width : 0
                text: dropdown.displayText
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 13
                elide: Text.ElideRight
            }
            TextMetrics {
                id: menuWidth
                font: Theme.titleMedium.font
                text: selector.menuLabels.reduce((a, b) => a.length >= b.length ? a : b, "")
            }
        }
    }
}
