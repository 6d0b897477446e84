import QtQuick
import Ombrix.Runtime
import Ombrix.Kit

// The community rating entry of a film or series (its TMDB id, type and
// title). It keeps its place in the facts row and shows only once the
// community summary has a value; until the reviews view exists it stays
// invisible, taking neither focus nor input.
Item {
    id: root
    property int tmdbId: 0
    property string type
    property string title
    // Set once the summary has a value.
    property bool summaryShown: false
    implicitWidth: 44
    implicitHeight: 44
    opacity: root.summaryShown ? 1 : 0
    enabled: root.summaryShown
    Accessible.ignored: !root.summaryShown
}
