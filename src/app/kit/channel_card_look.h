#pragma once

#include <QColor>

namespace ombrix {

// The fixed colours of the poster card's chrome (ChannelCardChrome), the
// same for every card and theme.
struct ChannelCardLook {
  // Under the artwork outside TV mode.
  static QColor shadow() { return QColor::fromRgbF(0, 0, 0, 0.3f); }
  // The glyph shown while there is no picture.
  static QColor placeholder() { return QColor::fromRgbF(1, 1, 1, 0.12f); }
  // The foot of the gradient along the artwork's lower edge.
  static QColor scrim() { return QColor::fromRgbF(0, 0, 0, 0.6f); }
  static QColor ratingBackground() { return QColor::fromRgbF(0, 0, 0, 0.75f); }
  static QColor ratingBorder() { return QColor::fromRgbF(1, 1, 1, 0.16f); }
  // The rating pill's star.
  static QColor star() { return QColor(0xFB, 0xBF, 0x24); }
};

}  // namespace ombrix
