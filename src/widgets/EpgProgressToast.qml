import QtQuick
import Ombrix.Core

// The floating TV guide progress card: title, phase text, an approximate
// percentage and a bar. Shown while its host shows it and the model has
// something to show.
Rectangle {
    id: toast
    required property EpgProgressToastModel model
    // The host's flag: true while the toast may appear.
    property bool shown: true

    visible: shown && model.showing
    width: 300
    height: content.implicitHeight + 24
    radius: 12
    color: "#1E2126"
    border.color: toast.model.failed ? "#E57373" : "#33FFFFFF"
    Accessible.role: Accessible.StatusBar
    Accessible.name: toast.model.title + " " + toast.model.subtitle

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6

        Row {
            width: parent.width
            Text {
                objectName: "epgToastTitle"
                width: parent.width - percent.width
                text: toast.model.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                id: percent
                objectName: "epgToastPercent"
                text: toast.model.percentText
                textFormat: Text.PlainText
                color: "#B0FFFFFF"
                font.pixelSize: 13
            }
        }
        Text {
            objectName: "epgToastSubtitle"
            width: parent.width
            text: toast.model.subtitle
            textFormat: Text.PlainText
            color: toast.model.failed ? "#E57373" : "#D0FFFFFF"
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        OmbrixLinearProgress {
            objectName: "epgToastBar"
            width: parent.width
            determinate: true
            value: toast.model.fraction
        }
    }
}
