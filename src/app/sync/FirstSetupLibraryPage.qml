import QtQuick
import Ombrix.Auth

// The page frame of the first-setup library steps, in the sign-in pages'
// frame (at most 500 wide, no poster wall behind): the logo lock-up at the
// start edge, the library preview, the heading and the given children, top
// to bottom. The children are stretched to the page's width.
AuthPage {
    id: root
    property string heading
    default property alias content: slot.data

    mosaic: false
    maxFormWidth: 500

    Column {
        id: column
        width: parent ? parent.width : 0

        AuthLogoLockup {
            objectName: "firstSetupLogo"
            size: 36
            // The start edge (the layout's mirroring turns it).
            anchors.left: parent.left
        }
        Item { width: 1; height: 32 }
        SignupLibraryPreview {
            objectName: "firstSetupLibraryPreview"
            width: column.width
            height: 136
        }
        Item { width: 1; height: 32 }
        AuthHeading {
            objectName: "firstSetupHeading"
            width: column.width
            title: root.heading
        }
        Item { width: 1; height: 24 }
        FocusScope {
            id: slotScope
            width: column.width
            height: slot.height
            focus: true

            Column {
                id: slot
                objectName: "firstSetupLibraryContent"
                width: parent.width
                spacing: 0
                // Stretches each child to the page's width.
                onChildrenChanged: {
                    for (let i = 0; i < slot.children.length; ++i)
                        slot.children[i].width = Qt.binding(() => slot.width)
                }
            }
        }
    }
}
