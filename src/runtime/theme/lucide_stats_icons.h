#pragma once

#include "runtime/theme/lucide_icons.h"

namespace ombrix {

// More glyphs of the bundled Lucide font, by their names in that font: the
// statistics, recap and achievement views.
namespace lucide {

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

}  // namespace lucide
}  // namespace ombrix
