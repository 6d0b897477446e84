import QtQuick

// The decoration of every player control: white while focused, else the
// dark glass with a 1 px border that is lighter at the top and fades
// downwards. `circular` makes it a circle (the radius is then ignored).
Item {
    id: surface
    property bool focused: false
    property bool circular: false
    property real borderRadius: 12
    readonly property real effectiveRadius: surface.circular ? Math.min(surface.width, surface.height) / 2
                                                             : surface.borderRadius

    Rectangle {
        anchors.fill: parent
        radius: surface.effectiveRadius
        color: surface.focused ? "white" : "#8C1C1C22"
        border.width: 1
        border.color: surface.focused ? "#33FFFFFF" : "#1FFFFFFF"
    }
    // The glass border's light top edge.
    Rectangle {
        visible: !surface.focused
        anchors.fill: parent
        anchors.margins: 0.5
        radius: surface.effectiveRadius
        color: "transparent"
        border.width: 1
        border.color: "transparent"
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#24FFFFFF" }
            GradientStop { position: 0.35; color: "#00FFFFFF" }
        }
    }
}
