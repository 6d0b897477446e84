#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "core/home/home_sections.h"

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// What the sizing rules read of a place in the view tree: the window, the
// text scale, the user's card scale and the theme's small text styles.
struct ResponsiveContext {
  qreal width = 0;
  qreal height = 0;
  qreal verticalSafePadding = 0;  // top + bottom system insets
  qreal textScale = 1;
  qreal cardScale = 1;
  qreal titleSmallFontSize = 15;
  qreal titleSmallLineHeight = 1.55;
  qreal labelSmallFontSize = 11;
  qreal labelSmallLineHeight = 1.2;
  bool isTv = false;
};

// The size of one home row's cards: 2:3 posters, 16:9 wide and large cards
// by their `HomeCardStyle`.
struct HomeCardDimensions {
  qreal width = 0;
  qreal rowHeight = 0;  // image and footer
  qreal imageHeight = 0;

  // Without a style the plain content card (or the continue-watching card).
  static HomeCardDimensions of(const ResponsiveContext& context,
                               std::optional<HomeCardStyle> style = std::nullopt,
                               bool continueWatching = false);
};

// One tile of a fixed-column grid of content cards (2:3 image over a title
// footer). QML: `Responsive.contentGridTile(…)`.
struct ContentGridTile {
  Q_GADGET
  QML_VALUE_TYPE(contentGridTile)
  Q_PROPERTY(qreal width MEMBER width CONSTANT)
  Q_PROPERTY(qreal height MEMBER height CONSTANT)
  Q_PROPERTY(qreal mainAxisStride MEMBER mainAxisStride CONSTANT)
  Q_PROPERTY(qreal crossAxisStride MEMBER crossAxisStride CONSTANT)

 public:
  qreal width = 0;
  qreal height = 0;
  qreal mainAxisStride = 0;
  qreal crossAxisStride = 0;
};

// The card, row and grid sizes shared by every list of posters. p is the
// width progress: (width − 600) / 600 clamped to 0 … 1.
namespace responsive {

bool isTablet(qreal width);       // 600 and wider
bool isLargeScreen(qreal width);  // 840 and wider
qreal widthProgress(qreal width);
qreal horizontalPadding(const ResponsiveContext& c);  // 48 on TV, else 16 + 32p
qreal baseCardWidth(const ResponsiveContext& c);      // 130 + 50p
qreal cardWidth(const ResponsiveContext& c);          // (130 + 50p) × card scale
// round((width − 2 × padding + 10) / (card width + 10)) within 2 … 12, then at most `max`.
int gridCrossAxisCount(const ResponsiveContext& c, std::optional<int> max = std::nullopt);
qreal contentTitleHeight(const ResponsiveContext& c);       // two lines of the small title
qreal contentCardFooterHeight(const ResponsiveContext& c);  // title height + 10
qreal contentRowHeight(const ResponsiveContext& c);
qreal continueWatchingCardWidth(const ResponsiveContext& c);  // (150 + 70p) × card scale
qreal continueWatchingRowHeight(const ResponsiveContext& c);  // (200 + 60p) × card scale
// The footer under a continue-watching card.
qreal resumeFooterHeight(const ResponsiveContext& c);
qreal largeHeroCardHeight(qreal width, qreal height);
// The home hero. `textScale` turns a text size x into x × textScale (the
// interface scale times the platform's text scale). Wide: on TV and from
// 600 wide; compact below.
bool usesWideFeaturedHero(qreal width, bool tv);
// clamp(1.54 w, 330, max(330, 0.71 h)): the compact hero before text room.
qreal compactFeaturedHeight(qreal width, qreal height);
// The room enlarged text needs in the compact hero (0 at scale 1).
qreal featuredTextExtraHeight(qreal textScale);
// max(344, 0.78 h on TV else min(0.66 h, 0.7 w)) and room for enlarged text.
qreal wideFeaturedHeight(qreal width, qreal height, qreal textScale, bool tv);
qreal wideFeaturedActionHeight(qreal textScale, bool tv);  // 42 on TV else 50, and text room
qreal wideFeaturedGutter(const ResponsiveContext& c);      // 104 on TV else padding + 88
// A card scale that fits one row of cards into `available` height, within
// 0.5 … the user's scale.
qreal cardScaleForViewport(const ResponsiveContext& c, qreal available);
ContentGridTile contentGridTile(const ResponsiveContext& c, qreal crossAxisExtent, int count,
                                qreal crossSpacing, qreal mainSpacing);

}  // namespace responsive

// The rules for QML by window width (QML: `Responsive`); the scale
// arguments default to 1.
class Responsive : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  static Responsive* create(QQmlEngine*, QJSEngine*) { return new Responsive(); }

  Q_INVOKABLE static qreal horizontalPadding(qreal width);
  Q_INVOKABLE static bool isTablet(qreal width) { return responsive::isTablet(width); }
  Q_INVOKABLE static bool isLargeScreen(qreal width) { return responsive::isLargeScreen(width); }
  Q_INVOKABLE static qreal cardWidth(qreal width, qreal cardScale = 1);
  Q_INVOKABLE static int gridCrossAxisCount(qreal width, qreal cardScale = 1, int max = 0);
  Q_INVOKABLE static qreal contentRowHeight(qreal width, qreal cardScale = 1, qreal textScale = 1);
  // The tile of a content-card grid `extent` wide with `columns` columns:
  // its width shares the extent less the gaps, its height is the 2:3 image
  // and the title footer at `textScale`.
  Q_INVOKABLE static ombrix::ContentGridTile contentGridTile(qreal extent, int columns,
                                                             qreal crossSpacing, qreal mainSpacing,
                                                             qreal textScale = 1);
  Q_INVOKABLE static qreal largeHeroCardHeight(qreal width, qreal height) {
    return responsive::largeHeroCardHeight(width, height);
  }
  // Narrower than 600 (the seasonal header ornament's compact form).
  Q_INVOKABLE static bool isCompactScreen(qreal width) { return !responsive::isTablet(width); }
};

}  // namespace ombrix
