import QtQuick

// A profile's tile: its avatar on the profile's tint (rose for a kids
// profile, else the avatar's colour, lightened towards white), square with
// rounded corners. Used where the shell shows the current profile.
Rectangle {
    id: root
    property string value
    property bool hasValue: true
    property string name
    property bool kids: false
    property real size: 30
    property real cornerRadius: root.size / 2

    implicitWidth: root.size
    implicitHeight: root.size
    radius: root.cornerRadius
    color: avatar.tileColor
    clip: true
    Accessible.ignored: true

    ProfileAvatarWidget {
        id: avatar
        anchors.fill: parent
        size: root.size
        cornerRadius: root.cornerRadius
        value: root.value
        hasValue: root.hasValue
        name: root.name
        kids: root.kids
    }
}
