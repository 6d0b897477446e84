pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.App
import Ombrix.Sources

// "/settings/sources/:sourceId/diagnostic": one source tested end to end,
// its checks filling in as they finish, a verdict and a shareable report.
Page {
    id: page
    // The router's entry: a map of the route's fields (RouterModel), so a var.
    property var entry: ({})
    property RouterModel router
    readonly property AppContent app: StartupGate.content as AppContent
    property SourceDiagnosticScreenModel model: SourceDiagnosticScreenModel {
        content: page.app
        sourceId: page.entry.args && page.entry.args.sourceId !== undefined ? page.entry.args.sourceId : ""
    }
    readonly property bool wide: page.model.sideBySide(page.width)
    focus: true
    background: Rectangle { color: Theme.scaffoldBackground }

    function toneColor(tone: int): color {
        switch (tone) {
        case SourceDiagnosticScreenModel.Success: return Theme.success
        case SourceDiagnosticScreenModel.Warning: return Theme.warning
        case SourceDiagnosticScreenModel.Danger: return Theme.danger
        case SourceDiagnosticScreenModel.Muted: return Theme.mutedText
        case SourceDiagnosticScreenModel.Subtle: return Theme.faintText
        default: return Theme.primary
        }
    }
    // Arrow keys walk the screen in reading order.
    function moveFocus(forward: bool) {
        const current = page.Window.activeFocusItem
        if (!current) return
        const next = current.nextItemInFocusChain(forward)
        if (next) next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    // Scrolls a focused row of the report into view (on TV with the focus
    // toolkit's vertical reveal, so that the remote walks the whole report).
    function ensureVisible(item: Item) {
        if (FocusToolkit.tv) {
            FocusToolkit.ensureVerticalFocusVisible(item)
            return
        }
        const top = item.mapToItem(column, 0, 0).y + column.y
        const bottom = top + item.height
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top - 8)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height + 8)
    }

    header: OmbrixAppBar {
        title: AppLocalizations.doctorTitle
        titleObjectName: "doctorTitle"
        canGoBack: page.router !== null && page.router.canPop
        onBackRequested: page.router.pop()
    }

    FocusScope {
        id: body
        anchors.fill: parent
        focus: true
        Keys.onUpPressed: page.moveFocus(false)
        Keys.onDownPressed: page.moveFocus(true)
        Keys.onEscapePressed: if (page.router && page.router.canPop) page.router.pop()
        Keys.onBackPressed: if (page.router && page.router.canPop) page.router.pop()

        OmbrixCircularProgress {
            objectName: "doctorLoading"
            anchors.centerIn: parent
            visible: page.model.view === SourceDiagnosticScreenModel.Loading
        }

        // The source or its target could not be loaded.
        ColumnLayout {
            objectName: "doctorLoadError"
            anchors.centerIn: parent
            width: Math.min(440, parent.width - 48)
            visible: page.model.view === SourceDiagnosticScreenModel.SourceError
                     || page.model.view === SourceDiagnosticScreenModel.TargetError
            spacing: 16
            OmbrixIcon {
                Layout.alignment: Qt.AlignHCenter
                glyph: page.model.errorGlyph
                size: 40
                color: Theme.mutedText
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: AppLocalizations.errorGenericRetryHint
                textFormat: Text.PlainText
                font: Theme.bodyMedium.font
                color: Theme.text
            }
            OmbrixFilledButton {
                objectName: "doctor-action-retry"
                Layout.alignment: Qt.AlignHCenter
                text: AppLocalizations.retry
                focus: visible
                onClicked: page.model.retry()
            }
        }

        Flickable {
            id: scroller
            objectName: "doctorContent"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: actions.top
            visible: page.model.view === SourceDiagnosticScreenModel.Content
            clip: true
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: (scroller.width - width) / 2
                y: 16
                width: Math.min(980, scroller.width - 32)
                spacing: 16

                // Header: the source's type, name and server.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14
                    Rectangle {
                        implicitWidth: 44
                        implicitHeight: 44
                        radius: 12
                        color: KitStyle.withAlpha(Theme.primary, 0.12)
                        OmbrixIcon {
                            anchors.centerIn: parent
                            glyph: page.model.sourceGlyph
                            size: 22
                            color: Theme.primary
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "doctorSourceName"
                            Layout.fillWidth: true
                            text: page.model.sourceName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.titleLarge.font
                            color: Theme.text
                        }
                        Label {
                            objectName: "doctorSourceSubtitle"
                            Layout.fillWidth: true
                            text: page.model.sourceSubtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.bodySmall.font
                            color: Theme.mutedText
                        }
                    }
                }

                // The verdict.
                Rectangle {
                    id: panel
                    objectName: "doctorOutcomePanel"
                    readonly property color tone: page.toneColor(page.model.outcomeTone)
                    Layout.fillWidth: true
                    implicitHeight: panelRow.implicitHeight + 32
                    radius: 16
                    color: KitStyle.withAlpha(panel.tone, 0.11)
                    border.width: 1
                    border.color: KitStyle.withAlpha(panel.tone, 0.55)
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: page.model.outcomeTitle
                    Accessible.description: page.model.outcomeSubtitle
                    Behavior on color { ColorAnimation { duration: KitStyle.reducedMotion ? 0 : 200 } }
                    Behavior on border.color { ColorAnimation { duration: KitStyle.reducedMotion ? 0 : 200 } }

                    RowLayout {
                        id: panelRow
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 14
                        Item {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 30
                            implicitHeight: 30
                            OmbrixCircularProgress {
                                anchors.centerIn: parent
                                width: 28
                                height: 28
                                strokeWidth: 3
                                color: panel.tone
                                visible: page.model.outcomeBusy
                            }
                            OmbrixIcon {
                                anchors.centerIn: parent
                                visible: !page.model.outcomeBusy
                                glyph: page.model.outcomeGlyph
                                size: 30
                                color: panel.tone
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                objectName: "doctorOutcomeTitle"
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: page.model.outcomeTitle
                                textFormat: Text.PlainText
                                font.family: Theme.titleMedium.font.family
                                font.pointSize: Theme.titleMedium.font.pointSize
                                font.weight: Font.Bold
                                color: panel.tone
                            }
                            Label {
                                objectName: "doctorOutcomeSubtitle"
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                text: page.model.outcomeSubtitle
                                textFormat: Text.PlainText
                                font: Theme.bodyMedium.font
                                color: Theme.mutedText
                            }
                            Label {
                                objectName: "doctorLastChecked"
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: page.model.lastChecked
                                textFormat: Text.PlainText
                                font: Theme.bodySmall.font
                                color: Theme.mutedText
                            }
                        }
                    }
                }

                // The two network sections: side by side when wide, else stacked.
                GridLayout {
                    objectName: "doctorNetworkSections"
                    Layout.fillWidth: true
                    columns: page.wide ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 16
                    DiagnosticSection {
                        objectName: "doctorConnectionSection"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 1
                        title: AppLocalizations.doctorConnectionSection
                        glyph: page.model.connectionGlyph
                        rows: page.model.connectionRows
                    }
                    DiagnosticSection {
                        objectName: "doctorServerSection"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 1
                        title: AppLocalizations.doctorServerSection
                        glyph: page.model.serverGlyph
                        rows: page.model.serverRows
                        details: page.model.serverDetails
                    }
                }

                DiagnosticSection {
                    objectName: "doctorLocalSection"
                    Layout.fillWidth: true
                    title: AppLocalizations.doctorLocalDataSection
                    glyph: page.model.localGlyph
                    rows: page.model.localRows
                    details: page.model.localDetails
                    legend: page.model.showLegend
                }
            }
        }

        // The action bar: run (four fifths) and share (one fifth).
        Rectangle {
            id: actions
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: page.model.view === SourceDiagnosticScreenModel.Content
            height: visible ? bar.implicitHeight + 24 : 0
            color: Theme.card

            RowLayout {
                id: bar
                x: (parent.width - width) / 2
                y: 12
                width: Math.min(980, parent.width - 24)
                spacing: 12
                OmbrixFilledButton {
                    id: runButton
                    objectName: "doctor-action-run"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 4
                    minimumHeight: 48
                    glyph: page.model.runGlyph
                    text: page.model.runLabel
                    enabled: !page.model.running
                    focus: page.model.view === SourceDiagnosticScreenModel.Content
                    KeyNavigation.right: shareButton
                    onClicked: page.model.run()
                }
                OmbrixOutlinedButton {
                    id: shareButton
                    objectName: "doctor-action-share"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    minimumHeight: 48
                    glyph: page.model.shareGlyph
                    enabled: page.model.canShare
                    Accessible.name: AppLocalizations.doctorShareReport
                    KeyNavigation.left: runButton
                    onClicked: page.model.share()
                    OmbrixToolTip {
                        shown: shareButton.hovered || shareButton.activeFocus
                        text: AppLocalizations.doctorShareReport
                    }
                }
            }
        }
    }

    // A card of check rows, then (after a divider) value rows.
    component DiagnosticSection: Rectangle {
        id: section
        property string title
        property string glyph
        // Lists of row maps (the model's check and value rows), so vars.
        property var rows: []
        // The same for the detail rows.
        property var details: []
        property bool legend: false
        implicitHeight: sectionColumn.implicitHeight + 16
        radius: 16
        color: Theme.card

        ColumnLayout {
            id: sectionColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 8
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 10
                OmbrixIcon {
                    glyph: section.glyph
                    size: 20
                    color: Theme.mutedText
                }
                Label {
                    Layout.fillWidth: true
                    text: section.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.titleMedium.font.family
                    font.pointSize: Theme.titleMedium.font.pointSize
                    font.weight: Font.Bold
                    color: Theme.text
                }
            }
            Repeater {
                model: section.rows
                delegate: CheckRow {
                    // A check row map, so a var.
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    row: modelData
                    divider: index > 0
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 4
                implicitHeight: 1
                color: Theme.outlineVariant
                visible: section.details.length > 0
            }
            SourceContentCountLegend {
                Layout.fillWidth: true
                visible: section.legend
                leftSpacing: 16
                rightSpacing: 16
                topSpacing: 4
                bottomSpacing: 2
            }
            Repeater {
                model: section.details
                delegate: ValueRow {
                    // A value row map, so a var.
                    required property var modelData
                    Layout.fillWidth: true
                    row: modelData
                }
            }
        }
    }

    // One check: a badge, its label and the result.
    component CheckRow: Item {
        id: checkRow
        // {id, label, status, glyph, tone, trailing, busy}: a map, so a var.
        property var row: ({})
        property bool divider: false
        readonly property color tone: page.toneColor(checkRow.row.tone)
        objectName: "doctor-row-" + checkRow.row.id
        implicitHeight: 48
        activeFocusOnTab: true
        onActiveFocusChanged: if (activeFocus) page.ensureVisible(checkRow)
        Accessible.role: Accessible.StaticText
        Accessible.name: checkRow.row.label + ": " + checkRow.row.trailing

        Rectangle {
            anchors.left: parent.left
            anchors.leftMargin: 48
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: Theme.outlineVariant
            visible: checkRow.divider
        }
        FocusRing {
            anchors.fill: parent
            anchors.margins: 2
            visible: checkRow.activeFocus
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 16
            spacing: 10
            Rectangle {
                implicitWidth: 28
                implicitHeight: 28
                radius: 14
                color: checkRow.row.status === SourceDiagnosticScreenModel.CheckPending ? "transparent"
                                                         : KitStyle.withAlpha(checkRow.tone, 0.13)
                Behavior on color { ColorAnimation { duration: KitStyle.reducedMotion ? 0 : 240 } }
                // The badge's content springs in whenever the status changes.
                Item {
                    id: badgeContent
                    readonly property string key: checkRow.row.id + ":" + checkRow.row.status
                    anchors.fill: parent
                    onKeyChanged: if (!KitStyle.reducedMotion) pop.restart()
                    ParallelAnimation {
                        id: pop
                        NumberAnimation {
                            target: badgeContent
                            property: "opacity"
                            from: 0
                            to: 1
                            duration: 160
                            easing.type: Easing.OutQuad
                        }
                        NumberAnimation {
                            target: badgeContent
                            property: "scale"
                            from: 0.6
                            to: 1
                            duration: 220
                            easing.type: Easing.OutBack
                        }
                    }
                    OmbrixCircularProgress {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        strokeWidth: 2
                        color: checkRow.tone
                        visible: checkRow.row.busy
                    }
                    OmbrixIcon {
                        anchors.centerIn: parent
                        visible: !checkRow.row.busy
                        glyph: checkRow.row.glyph
                        size: 20
                        color: checkRow.tone
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                text: checkRow.row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodyMedium.font
                color: Theme.mutedText
            }
            Label {
                objectName: "doctor-trailing-" + checkRow.row.id
                text: checkRow.row.trailing
                textFormat: Text.PlainText
                font.family: TabularFont.family
                font.pointSize: Theme.bodyMedium.font.pointSize
                font.weight: Font.DemiBold
                color: checkRow.tone
            }
        }
    }

    // A label and its value, half the row each.
    component ValueRow: Item {
        id: valueRow
        // {name, label, value}: a map, so a var.
        property var row: ({})
        objectName: "doctor-detail-" + valueRow.row.name
        implicitHeight: 34
        activeFocusOnTab: true
        onActiveFocusChanged: if (activeFocus) page.ensureVisible(valueRow)
        Accessible.role: Accessible.StaticText
        Accessible.name: valueRow.row.label + ": " + valueRow.row.value
        FocusRing {
            anchors.fill: parent
            anchors.margins: 2
            visible: valueRow.activeFocus
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: valueRow.row.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodySmall.font
                color: Theme.faintText
            }
            Label {
                objectName: "doctor-value-" + valueRow.row.name
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                horizontalAlignment: Text.AlignRight
                text: valueRow.row.value
                textFormat: Text.PlainText
                elide: Text.ElideLeft
                font.family: TabularFont.family
                font.pointSize: Theme.bodySmall.font.pointSize
                font.weight: Font.DemiBold
                color: Theme.text
            }
        }
    }
}
