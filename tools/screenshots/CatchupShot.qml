import QtQuick
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Live

// The catch-up views over a plain page: the programme details or the
// programme sheet (made as `detailsSheet` or `programmesSheet` for the
// shooter to open), or the browser filling the page.
Rectangle {
    id: root
    property ProgrammeDetailsModel details
    property CatchupProgramsSheetModel programmes
    property CatchupChannelsModel browser
    property QtObject detailsSheet: null
    property QtObject programmesSheet: null
    color: Theme.scaffoldBackground
    Component.onCompleted: {
        if (root.details)
            root.detailsSheet = detailsComponent.createObject(root, { "model": root.details });
        if (root.programmes)
            root.programmesSheet = programmesComponent.createObject(root, { "model": root.programmes });
        if (root.browser)
            browserComponent.createObject(root, { "model": root.browser });
    }
    Component {
        id: browserComponent
        CatchupChannelsView { anchors.fill: parent }
    }
    Component {
        id: detailsComponent
        ProgrammeDetailsSheet {}
    }
    Component {
        id: programmesComponent
        CatchupProgramsSheet {}
    }
}
