import QtQuick
import Ombrix.Runtime
import Ombrix.Services

// The device-code dialog over a plain page.
Rectangle {
    id: root
    required property ServiceConnectionDialogModel model
    color: Theme.scaffoldBackground
    ServiceConnectionDialog { model: root.model }
}
