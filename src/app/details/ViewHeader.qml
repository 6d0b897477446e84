import QtQuick

// The top of the community view's list (summary, Your rating, filters),
// naming its Your rating card so the view can focus it.
Column {
    property Item card
}
