import QtQuick
import Ombrix.Runtime
import Ombrix.Catalogue

// The platform management sheet over a plain page, with a given model.
Rectangle {
    id: root
    property PlatformManageSheetModel given
    property alias sheet: platformSheet
    color: Theme.scaffoldBackground
    PlatformManageSheet {
        id: platformSheet
        model: root.given
    }
}
