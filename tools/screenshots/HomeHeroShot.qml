import QtQuick
import Ombrix.Runtime
import Ombrix.Home

// The home hero alone on the page background, for the screenshots.
Rectangle {
    id: root
    property HomeHeroModel hero
    color: Theme.scaffoldBackground
    HomeHero {
        model: root.hero
        width: root.width
    }
}
