/*
 * Computes placeholder sizes by packing the plain arguments from QML into a `ResponsiveContext`
 * and handing it to the same responsive rules that other views can use, so no breakpoints are
 * repeated here.
 */
#include "app/kit/skeleton_layout.h"

#include <optional>

#include "app/kit/responsive.h"

namespace ombrix {

namespace {

ResponsiveContext skeletonContext(qreal width, qreal cardScale, bool tv) {
  ResponsiveContext c;
  c.width = width;
  c.cardScale = cardScale;
  c.isTv = tv;
  return c;
}

}  // namespace

QVariantMap SkeletonLayout::homeCard(qreal width, qreal cardScale, int style, bool continueWatching,
                                     bool tv) {
  std::optional<HomeCardStyle> cardStyle;
  // The range check comes before the cast: -1 or 3 leaves the style empty instead of producing an
  // enumerator that doesn't exist.
  if (style >= 0 && style <= 2) cardStyle = static_cast<HomeCardStyle>(style);
  const HomeCardDimensions d =
      HomeCardDimensions::of(skeletonContext(width, cardScale, tv), cardStyle, continueWatching);
  return {{"width", d.width}, {"rowHeight", d.rowHeight}, {"imageHeight", d.imageHeight}};
}

qreal SkeletonLayout::horizontalPadding(qreal width, bool tv) {
  return responsive::horizontalPadding(skeletonContext(width, 1, tv));
}

int SkeletonLayout::gridColumns(qreal width, qreal cardScale, bool tv) {
  return responsive::gridCrossAxisCount(skeletonContext(width, cardScale, tv));
}

}  // namespace ombrix
