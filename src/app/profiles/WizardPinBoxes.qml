pragma ComponentBehavior: Bound
import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Profiles

// The four PIN boxes of the profile wizard's copy: a dot per typed digit;
// the filled boxes and the next one to fill are highlighted, with or
// without the focus. A transparent field over them takes the digits (at
// most 4, number keyboard, no autofocus), so typing fills them from the
// left.
FocusScope {
    id: root
    required property ProfileWizardModel model
    property string text
    readonly property int length: root.text.length

    implicitWidth: boxes.implicitWidth
    implicitHeight: boxes.implicitHeight

    Row {
        id: boxes
        spacing: 12
        Repeater {
            model: 4
            Rectangle {
                id: box
                required property int index
                readonly property bool highlighted: root.model.pinBoxHighlighted(box.index, root.length)
                objectName: "pinBox-" + box.index
                width: 52
                height: 56
                radius: 12
                color: Theme.surfaceContainer
                border.width: box.highlighted ? 2 : 1
                border.color: box.highlighted ? Theme.primary : Theme.outline
                Text {
                    anchors.centerIn: parent
                    text: root.model.pinBoxFilled(box.index, root.length) ? "\u2022" : ""
                    textFormat: Text.PlainText
                    font: Theme.titleLarge.font
                    color: Theme.text
                }
            }
        }
    }
    TvTextField {
        objectName: root.objectName.length > 0 ? root.objectName + "Field" : ""
        anchors.fill: boxes
        opacity: 0
        focus: true
        borderless: true
        maxLength: 4
        keyboardType: "number"
        inputMethodHints: Qt.ImhDigitsOnly
        input.validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
        label: AppLocalizations.profilePinLabel
        text: root.text
        onChanged: (value) => root.text = value
    }
}
