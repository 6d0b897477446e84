import QtQuick
import QtQml.Models
import Ombrix.Runtime
import Ombrix.Kit
import Ombrix.Details

// The title page's sheets and dialogs over a plain page, each made only
// for the model it is given.
Rectangle {
    id: root
    property DetailMoreActionsModel more
    property AddToListSheetModel lists
    property EpisodeActionsMenuModel episode
    property PreviousEpisodesPromptModel previous
    readonly property QtObject moreSheet: moreMaker.object
    readonly property QtObject listSheet: listMaker.object
    readonly property QtObject newList: newListMaker.object
    readonly property QtObject episodeMenu: episodeMaker.object
    readonly property QtObject previousDialog: previousMaker.object
    color: Theme.scaffoldBackground
    Instantiator {
        id: moreMaker
        active: root.more !== null
        DetailMoreActionsSheet { parent: root; model: root.more }
    }
    Instantiator {
        id: listMaker
        active: root.lists !== null
        AddToListSheet { parent: root; model: root.lists }
    }
    Instantiator {
        id: newListMaker
        active: root.lists !== null
        NewListDialog { parent: root; model: root.lists }
    }
    Instantiator {
        id: episodeMaker
        active: root.episode !== null
        EpisodeActionsMenu { parent: root; model: root.episode }
    }
    Instantiator {
        id: previousMaker
        active: root.previous !== null
        PreviousEpisodesDialog { parent: root; model: root.previous }
    }
}
