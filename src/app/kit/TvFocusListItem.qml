import QtQuick

// A list item that passes its content through unchanged (its colour is
// only a hint for other layouts).
Item {
    property color color: "transparent"
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
