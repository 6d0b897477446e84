import QtQuick
import QtQuick.Controls
import Ombrix.Runtime
import Ombrix.Auth

// The page frame of the sign-in family: an optional poster mosaic (a side
// panel on wide windows, a strip above the form on tall ones) and the form,
// centred in a scroll view up to `maxFormWidth`. The form is this item's
// content; it should take its parent's width.
Page {
    id: root
    // Whether the poster mosaic may be shown.
    property bool mosaic: false
    property real maxFormWidth: 420
    // The bottom view inset: above 0 while an on-screen keyboard is open.
    property real keyboardInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    default property alias form: formSlot.data
    // The form's scroll view, for screens that scroll it.
    readonly property Flickable scrollView: scroll
    readonly property AuthPageLayoutModel layout: layoutModel
    readonly property bool rightToLeft: Qt.application.layoutDirection === Qt.RightToLeft

    function scrollToTop() { scroll.contentY = 0 }

    background: Rectangle { color: Theme.background }

    AuthPageLayoutModel {
        id: layoutModel
        width: root.width
        height: root.height
        keyboardInset: root.keyboardInset
        mosaic: root.mosaic
    }

    Loader {
        id: side
        objectName: "authSideMosaic"
        active: layoutModel.sideMosaic
        visible: active
        x: root.rightToLeft ? root.width - width : 0
        width: layoutModel.sideMosaic ? layoutModel.sideMosaicWidth : 0
        height: root.height
        sourceComponent: AuthMosaicBackground {
            columns: 5
            minTiles: 3
            alignment: AuthMosaic.Alignment.end
        }
    }

    Item {
        id: content
        objectName: "auth-content"
        x: root.rightToLeft ? 0 : side.width
        width: root.width - side.width
        height: root.height

        Loader {
            id: strip
            objectName: "authTopStrip"
            active: layoutModel.topStrip
            visible: active
            x: 0
            y: 0
            width: content.width
            height: layoutModel.topStripHeight
            sourceComponent: AuthMosaicBackground {
                columns: 4
                minTiles: 3
                alignment: AuthMosaic.Alignment.bottomCenter
            }
        }

        Flickable {
            id: scroll
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: safeArea.height + layoutModel.insetTop + layoutModel.insetBottom
            boundsBehavior: Flickable.StopAtBounds
            onMovementStarted: Qt.inputMethod.hide()
            ScrollBar.vertical: ScrollBar {}

            FocusScope {
                id: safeArea
                objectName: "auth-form"
                focus: true
                x: layoutModel.insetLeft
                y: layoutModel.insetTop
                width: Math.max(0, scroll.width - layoutModel.insetLeft - layoutModel.insetRight)
                height: Math.max(formSlot.height,
                                 scroll.height - layoutModel.insetTop - layoutModel.insetBottom, 0)

                FocusScope {
                    id: formSlot
                    focus: true
                    width: Math.min(safeArea.width, root.maxFormWidth)
                    height: childrenRect.height
                    x: (safeArea.width - width) / 2
                    y: layoutModel.alignTop ? 0 : Math.max(0, (safeArea.height - height) / 2)
                }
            }
        }
    }
}
