import QtQuick
import Ombrix.Runtime
import Ombrix.Sources

// The category picker over a plain page, with a given model.
Rectangle {
    id: root
    property CategoryPickerModel given
    property alias sheet: pickerSheet
    color: Theme.scaffoldBackground
    CategoryPickerSheet {
        id: pickerSheet
        given: root.given
    }
}
