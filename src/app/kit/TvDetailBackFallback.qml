import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// Under the TV flag, on the navigator's first route (a deep link), the back
// key pops when the router can, else goes to "/home" rather than leaving the
// application. Elsewhere it changes nothing. Put one inside the page.
Item {
    id: root
    property RouterModel router
    visible: false

    BackStep {
        level: BackStep.Page
        active: FocusToolkit.tv && root.router !== null && root.router.depth <= 1
        onTriggered: {
            if (!root.router.pop()) root.router.go("/home")
        }
    }
}
