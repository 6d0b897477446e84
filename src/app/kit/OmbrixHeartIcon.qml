import QtQuick
import Ombrix.Kit

// The favourite heart: filled, or only its outline (what lies behind shows
// through its inside). Size and colour as any vector icon: given, or the
// icon theme's.
OmbrixVectorIcon {
    property bool filled: false
    source: ":/ombrix/icons/lucide/heart.svg"
    outline: !filled
}
