import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// One loading skeleton (`shot`) or the first-sync waiting card on a page.
Rectangle {
    id: root
    property string shot
    color: Theme.scaffoldBackground

    Column {
        anchors.fill: parent
        SkeletonContentRow { visible: root.shot === "content-row"; width: root.width }
        SkeletonContentRow { visible: root.shot === "content-row-large"; width: root.width; cardStyle: 2 }
        SkeletonContinueWatchingRow { visible: root.shot === "continue-row"; width: root.width }
        SkeletonCategoryRow { visible: root.shot === "category-row"; width: root.width; shimmer: true }
    }
    SkeletonCatalogueList { visible: root.shot === "catalogue-list"; anchors.fill: parent }
    SkeletonListScreen { visible: root.shot === "list-screen"; anchors.fill: parent }
    SkeletonGridScreen { visible: root.shot === "grid-screen"; anchors.fill: parent }
    SkeletonDetailScreen { visible: root.shot === "detail-screen"; anchors.fill: parent }
    EpgProgramSkeleton { visible: root.shot === "epg-program"; x: 24; y: 24; width: 240; height: 56 }
    InitialSyncWaitingState {
        visible: root.shot === "waiting-card"
        anchors.fill: parent
        contentSyncing: true
        tmdbSyncing: true
    }
}
