import QtQuick
import Ombrix.Runtime

// One placeholder shape of a skeleton, in the shimmer's base colour.
Rectangle {
    radius: 8
    color: Theme.surfaceContainerHighest
}
