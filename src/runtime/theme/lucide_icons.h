/*
 * Maps icon names to code points of an icon font, and glyph() turns one of them into text a view
 * can draw. The values lie in Unicode's private use area, so they show the intended picture only
 * in a font that assigns them the same way. Each fits in one UTF-16 unit, so glyph() yields a
 * string of length 1; it passes the address of its own parameter with a count of 1, so no
 * terminator is needed. Being inline constexpr, a constant can be included in many sources and
 * still be one entity.
 */
#pragma once

#include <QChar>
#include <QString>

namespace ombrix {

// Glyphs of the bundled Lucide icon font (family "Lucide"), by the icon's
// name in that font; views draw them with `Theme.iconFont(size)`.
namespace lucide {

// The list is sorted neither by name nor by value throughout (circlePlay, 0xE080, stands before
// circleAlert, 0xE077), so look an icon up by searching.
inline constexpr char32_t arrowDown = 0xE042;
inline constexpr char32_t arrowLeft = 0xE048;
inline constexpr char32_t arrowUp = 0xE04A;
inline constexpr char32_t bookmark = 0xE060;
inline constexpr char32_t check = 0xE06C;
inline constexpr char32_t chevronDown = 0xE06D;
inline constexpr char32_t chevronLeft = 0xE06E;
inline constexpr char32_t chevronRight = 0xE06F;
inline constexpr char32_t chevronUp = 0xE070;
inline constexpr char32_t circle = 0xE076;
inline constexpr char32_t circlePlay = 0xE080;
inline constexpr char32_t circleAlert = 0xE077;
inline constexpr char32_t cloud = 0xE088;
inline constexpr char32_t cloudOff = 0xE08D;
inline constexpr char32_t copy = 0xE09E;
inline constexpr char32_t download = 0xE0B2;
inline constexpr char32_t ellipsis = 0xE0B6;
inline constexpr char32_t ellipsisVertical = 0xE0B7;
inline constexpr char32_t eye = 0xE0BA;
// Icons for a state and its opposite are independent code points, and no fixed offset leads from
// one to the other: eye and eyeOff lie 1 apart, cloud and cloudOff 5.
inline constexpr char32_t eyeOff = 0xE0BB;
inline constexpr char32_t filter = 0xE0DC;
inline constexpr char32_t gripHorizontal = 0xE0EA;
inline constexpr char32_t gripVertical = 0xE0EB;
inline constexpr char32_t house = 0xE0F5;
inline constexpr char32_t inbox = 0xE0F7;
inline constexpr char32_t info = 0xE0F9;
inline constexpr char32_t loaderCircle = 0xE10A;
inline constexpr char32_t logOut = 0xE10E;
inline constexpr char32_t menu = 0xE115;
inline constexpr char32_t play = 0xE13C;
inline constexpr char32_t plus = 0xE13D;
inline constexpr char32_t minus = 0xE11C;
// The nested namespace keeps this apart from the link() members in ombrix and from the POSIX
// function link(); after a using directive for lucide the plain name may clash with the POSIX one.
inline constexpr char32_t link = 0xE102;
// "user-2": the neutral avatar of a picture that did not load.
inline constexpr char32_t userRound = 0xE468;
inline constexpr char32_t userRoundCog = 0xE46A;
inline constexpr char32_t usersRound = 0xE46E;
inline constexpr char32_t pencil = 0xE1F9;
inline constexpr char32_t refreshCw = 0xE145;
inline constexpr char32_t save = 0xE14D;
inline constexpr char32_t search = 0xE151;
inline constexpr char32_t send = 0xE152;
inline constexpr char32_t settings = 0xE154;
inline constexpr char32_t star = 0xE176;
inline constexpr char32_t thumbsUp = 0xE18A;
// The digit belongs to the icon's name in the font, as in volume2 and share2; it is no size or
// count.
inline constexpr char32_t trash2 = 0xE18D;
inline constexpr char32_t triangleAlert = 0xE193;
inline constexpr char32_t tv = 0xE195;
inline constexpr char32_t wifiOff = 0xE1AF;
inline constexpr char32_t wrench = 0xE1B1;
inline constexpr char32_t x = 0xE1B2;
inline constexpr char32_t gauge = 0xE1BF;
inline constexpr char32_t tvMinimal = 0xE203;
inline constexpr char32_t panelLeftClose = 0xE21C;
inline constexpr char32_t panelLeftOpen = 0xE21D;
inline constexpr char32_t circleCheck = 0xE226;
inline constexpr char32_t folderOpen = 0xE247;
inline constexpr char32_t timerOff = 0xE249;
inline constexpr char32_t hourglass = 0xE296;
inline constexpr char32_t slidersHorizontal = 0xE29A;
inline constexpr char32_t clapperboard = 0xE29B;
inline constexpr char32_t calendarDays = 0xE2B9;
inline constexpr char32_t circleDot = 0xE345;
inline constexpr char32_t braces = 0xE36A;
inline constexpr char32_t galleryVerticalEnd = 0xE4D2;
inline constexpr char32_t lockKeyhole = 0xE531;
// The player's controls.
inline constexpr char32_t pause = 0xE12E;
inline constexpr char32_t rotateCcw = 0xE148;
inline constexpr char32_t rotateCw = 0xE149;
inline constexpr char32_t skipForward = 0xE160;
inline constexpr char32_t radio = 0xE142;
inline constexpr char32_t moon = 0xE11E;
inline constexpr char32_t timer = 0xE1E0;
inline constexpr char32_t flag = 0xE0D1;
inline constexpr char32_t user = 0xE19F;
inline constexpr char32_t userX = 0xE1A3;
inline constexpr char32_t captionsOff = 0xE5C1;
inline constexpr char32_t captions = 0xE3A4;
inline constexpr char32_t expand = 0xE21A;
inline constexpr char32_t shrink = 0xE220;
inline constexpr char32_t proportions = 0xE5CF;
inline constexpr char32_t volume2 = 0xE1AB;
inline constexpr char32_t volumeX = 0xE1AC;
inline constexpr char32_t fastForward = 0xE0BD;
inline constexpr char32_t rewind = 0xE147;

// The statistics, recap and achievement views.
inline constexpr char32_t flame = 0xE0D2;
inline constexpr char32_t film = 0xE0D0;
inline constexpr char32_t compass = 0xE09B;
inline constexpr char32_t flaskConical = 0xE0D5;
inline constexpr char32_t share2 = 0xE156;
inline constexpr char32_t tag = 0xE17F;
inline constexpr char32_t trendingDown = 0xE190;
inline constexpr char32_t trendingUp = 0xE191;
inline constexpr char32_t zap = 0xE1B4;
inline constexpr char32_t mouse = 0xE28E;
inline constexpr char32_t partyPopper = 0xE343;
inline constexpr char32_t medal = 0xE36F;
inline constexpr char32_t trophy = 0xE373;
inline constexpr char32_t checkCheck = 0xE38E;
inline constexpr char32_t footprints = 0xE3B9;
inline constexpr char32_t moonStar = 0xE410;

// The one-character text of a glyph.
inline QString glyph(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }

}  // namespace lucide
}  // namespace ombrix
