/*
 * Computes the sizes of cards, rows, grids and hero areas from the window width, the scales and
 * the TV flag. Most rules blend between a narrow and a wide value through widthProgress, and
 * larger rules are built from smaller ones, so a change to cardWidth or contentCardFooterHeight
 * moves rows, grids and home cards together. HomeCardDimensions::of combines them per card style,
 * and the Responsive methods wrap them for QML by building a context first. The only outside state
 * read is the cached TV flag.
 */
#include "app/kit/responsive.h"

#include <algorithm>
#include <cmath>

#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace responsive {

bool isTablet(qreal width) { return width >= 600; }
bool isLargeScreen(qreal width) { return width >= 840; }
// Width 600 gives 0, 900 gives 0.5, and 1200 or more gives 1.
qreal widthProgress(qreal width) { return std::clamp((width - 600) / 600, 0.0, 1.0); }

qreal horizontalPadding(const ResponsiveContext& c) {
  if (c.isTv) return 48;
  return 16 + 32 * widthProgress(c.width);
}

qreal baseCardWidth(const ResponsiveContext& c) { return 130 + 50 * widthProgress(c.width); }
qreal cardWidth(const ResponsiveContext& c) { return baseCardWidth(c) * c.cardScale; }

int gridCrossAxisCount(const ResponsiveContext& c, std::optional<int> max) {
  // n cards have n - 1 gaps of 10, so adding one gap to the room makes it divide evenly by card
  // plus gap. At width 1200 off TV with card scale 1: (1200 - 96 + 10) / (180 + 10) = 5.86, which
  // rounds to 6. Rounding up means the tiles come out slightly narrower than cardWidth.
  const qreal fit = (c.width - 2 * horizontalPadding(c) + 10) / (cardWidth(c) + 10);
  int count = std::clamp(static_cast<int>(std::round(fit)), 2, 12);
  // Applied after the clamp, so a `max` of 1 wins over the minimum of 2.
  if (max && *max < count) count = *max;
  return count;
}

qreal contentTitleHeight(const ResponsiveContext& c) {
  const qreal size = c.titleSmallFontSize * c.textScale;
  // Each line is rounded up before doubling: size 16 gives 22.4, then 23, then 46.
  return 2 * std::ceil(size * 1.4);
}

qreal contentCardFooterHeight(const ResponsiveContext& c) { return contentTitleHeight(c) + 10; }

qreal contentRowHeight(const ResponsiveContext& c) {
  const qreal p = widthProgress(c.width);
  // The footer is the larger of a part that follows the card scale and the text's own height, so
  // small cards with large text still have room for the title. At width 600 with default scales:
  // 195 + max(41, 52) = 247.
  return 1.5 * cardWidth(c) + std::max((41 + 5 * p) * c.cardScale, contentCardFooterHeight(c));
}

qreal continueWatchingCardWidth(const ResponsiveContext& c) {
  return (150 + 70 * widthProgress(c.width)) * c.cardScale;
}

qreal continueWatchingRowHeight(const ResponsiveContext& c) {
  return (200 + 60 * widthProgress(c.width)) * c.cardScale;
}

qreal resumeFooterHeight(const ResponsiveContext& c) {
  const qreal title = std::ceil(c.titleSmallFontSize * c.textScale * c.titleSmallLineHeight);
  const qreal label = std::ceil(c.labelSmallFontSize * c.textScale * c.labelSmallLineHeight);
  // With the default text sizes: 24 + 8 + 2 * (14 + 2) + 2 = 66.
  return title + 8 + 2 * (label + 2) + 2;
}

qreal largeHeroCardHeight(qreal width, qreal height) {
  const qreal tall = 0.72 * height;
  // Returning here also keeps the clamp below valid, since its lower bound of 280 must not exceed
  // `tall`.
  if (tall <= 280) return tall;
  return std::clamp(0.5625 * width, 280.0, tall);
}

bool usesWideFeaturedHero(qreal width, bool tv) { return tv || isTablet(width); }

qreal compactFeaturedHeight(qreal width, qreal height) {
  // The inner max keeps the upper bound from dropping under 330 on short windows; std::clamp
  // requires ordered bounds.
  return std::clamp(1.54 * width, 330.0, std::max(330.0, 0.71 * height));
}

qreal featuredTextExtraHeight(qreal textScale) {
  return std::max(0.0, 2.2 * (34 * textScale - 34) + 4 * (13 * textScale - 13));
}

qreal wideFeaturedHeight(qreal width, qreal height, qreal textScale, bool tv) {
  const qreal base = tv ? 0.78 * height : std::min(0.66 * height, 0.7 * width);
  // Text room is only ever added: scale 1.5 adds 39.6 + 40, and a scale below 1 adds nothing.
  return std::max(344.0, base) + 2.2 * std::max(0.0, 36 * textScale - 36) +
         5 * std::max(0.0, 16 * textScale - 16);
}

qreal wideFeaturedActionHeight(qreal textScale, bool tv) {
  return (tv ? 42 : 50) + std::max(0.0, 1.3 * (15 * textScale - 15));
}

qreal wideFeaturedGutter(const ResponsiveContext& c) {
  return c.isTv ? 104 : horizontalPadding(c) + 88;
}

// Solves contentRowHeight for the card scale twice, after setting 102 aside: `a` assumes the
// footer that scales with the card, `x` the fixed text footer. The row uses the taller footer, so
// the smaller answer fits both. At width 600 with 302 available and default text: a = 200 / 236 =
// 0.85, x = 148 / 195 = 0.76, so 0.76 is used. The floor of 0.5 can still leave a row taller than
// the space.
qreal cardScaleForViewport(const ResponsiveContext& c, qreal available) {
  const qreal userScale = std::clamp(c.cardScale, 0.5, 1.3);
  const qreal p = widthProgress(c.width);
  const qreal b = 130 + 50 * p;
  const qreal a = (available - 102) / (41 + 1.5 * b + 5 * p);
  const qreal x = (available - 102 - contentCardFooterHeight(c)) / (1.5 * b);
  return std::clamp(std::min(a, x), 0.5, userScale);
}

ContentGridTile contentGridTile(const ResponsiveContext& c, qreal crossAxisExtent, int count,
                                qreal crossSpacing, qreal mainSpacing) {
  // Avoids a division by zero. Four columns in 400 with gaps of 10 share 370, so each tile is 92.5
  // wide.
  count = std::max(count, 1);
  const qreal usable = std::max(0.0, crossAxisExtent - (count - 1) * crossSpacing);
  ContentGridTile tile;
  tile.width = usable / count;
  tile.height = 1.5 * tile.width + contentCardFooterHeight(c);
  tile.mainAxisStride = tile.height + mainSpacing;
  tile.crossAxisStride = tile.width + crossSpacing;
  return tile;
}

}  // namespace responsive

HomeCardDimensions HomeCardDimensions::of(const ResponsiveContext& c,
                                          std::optional<HomeCardStyle> style,
                                          bool continueWatching) {
  using namespace responsive;
  // An empty style also differs from large, so the plain continue-watching card gets this footer
  // too.
  qreal footer = continueWatching && style != HomeCardStyle::large ? resumeFooterHeight(c) : 0;
  HomeCardDimensions d;
  if (!style || (*style == HomeCardStyle::poster && !continueWatching)) {
    d.width = continueWatching ? continueWatchingCardWidth(c) : cardWidth(c);
    if (!continueWatching) {
      d.imageHeight = 1.5 * d.width;
      d.rowHeight = contentRowHeight(c);
    } else {
      d.imageHeight = continueWatchingRowHeight(c) - 64;
      d.rowHeight = std::max(footer, 64.0) + d.imageHeight;
    }
    return d;
  }
  const qreal available = std::max(1.0, c.width - 2 * horizontalPadding(c));
  const qreal card = cardWidth(c);
  qreal width = 0;
  switch (*style) {
    case HomeCardStyle::large:
      // The first min applies the user's scale, the second caps the result: with 500 available and
      // scale 1.3, 450 * 1.3 = 585 is cut to 475.
      width = std::min(std::min(0.9 * available, 560.0) * c.cardScale,
                       std::min(0.95 * available, 560.0));
      break;
    case HomeCardStyle::wide:
      width = std::min(std::min(2 * card, 560.0), 0.8 * available);
      break;
    case HomeCardStyle::poster:
      width = std::min(available, card);
      break;
  }
  const qreal ratio = *style == HomeCardStyle::poster ? 1.5 : 0.5625;
  if (*style == HomeCardStyle::large) {
    footer = continueWatching ? 8 : 24;
  } else if (!continueWatching) {
    // Subtracting the plain card's image leaves just its footer, so these rows reserve the same
    // text room.
    footer = contentRowHeight(c) - 1.5 * card;
  }
  qreal limit = std::max(c.height - c.verticalSafePadding - 160, 180.0);
  // Turns the height left for the image into a width limit. A large card in a 400 high window
  // without insets: 240 - 24 = 216, and 216 / 0.5625 = 384.
  limit = std::max(limit - footer, 60.0) / ratio;
  d.width = std::min(width, limit);
  d.imageHeight = ratio * d.width;
  d.rowHeight = footer + d.imageHeight;
  return d;
}

namespace {

// Height and safe padding stay 0 here, so rules that read them need a context filled elsewhere.
ResponsiveContext responsiveWindowContext(qreal width, qreal cardScale = 1, qreal textScale = 1) {
  ResponsiveContext c;
  c.width = width;
  c.cardScale = cardScale;
  c.textScale = textScale;
  c.isTv = PlatformUtils::isTVCached();
  return c;
}

}  // namespace

qreal Responsive::horizontalPadding(qreal width) {
  return responsive::horizontalPadding(responsiveWindowContext(width));
}

qreal Responsive::cardWidth(qreal width, qreal cardScale) {
  return responsive::cardWidth(responsiveWindowContext(width, cardScale));
}

int Responsive::gridCrossAxisCount(qreal width, qreal cardScale, int max) {
  return responsive::gridCrossAxisCount(responsiveWindowContext(width, cardScale),
                                        max > 0 ? std::optional<int>(max) : std::nullopt);
}

ContentGridTile Responsive::contentGridTile(qreal extent, int columns, qreal crossSpacing,
                                            qreal mainSpacing, qreal textScale) {
  // The extent stands in for the window width, which is harmless because the tile rule reads only
  // text values from the context.
  return responsive::contentGridTile(responsiveWindowContext(extent, 1, textScale), extent, columns,
                                     crossSpacing, mainSpacing);
}

qreal Responsive::contentRowHeight(qreal width, qreal cardScale, qreal textScale) {
  return responsive::contentRowHeight(responsiveWindowContext(width, cardScale, textScale));
}

}  // namespace ombrix
