/*
 * Resolves a subtitle style into the concrete colours, offsets and sizes for drawing, taking text
 * and box colours from SubtitleStyle's own tables so that they match the libmpv properties.
 */
#include "core/player/subtitle_view_configuration.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

QColor SubtitleViewConfiguration::hexToColor(const std::string& text) {
  std::string digits = text;
  if (!digits.empty() && digits.front() == '#') digits.erase(0, 1);
  uint32_t value = 0;
  try {
    value = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
  } catch (...) {
    value = 0;
  }
  QColor color;
  // The top byte is alpha, which setRgbF takes last: "#80000000" becomes black at 128/255, about
  // half opaque. Text that failed to parse is 0 here, hence fully transparent.
  color.setRgbF(static_cast<float>((value >> 16) & 0xFF) / 255.0f,
                static_cast<float>((value >> 8) & 0xFF) / 255.0f,
                static_cast<float>(value & 0xFF) / 255.0f,
                static_cast<float>((value >> 24) & 0xFF) / 255.0f);
  return color;
}

SubtitleViewConfiguration SubtitleViewConfiguration::fromStyle(const SubtitleStyle& style) {
  SubtitleViewConfiguration c;
  c.textColor = hexToColor(SubtitleStyle::foregroundColor(style.textColor));
  c.hasBackground = style.background != "none";
  c.backgroundColor = c.hasBackground ? hexToColor(SubtitleStyle::backColor(style.background))
                                      : QColor(Qt::transparent);
  const bool darkEdge = style.textColor == "white" || style.textColor == "yellow";
  c.edgeColor = darkEdge ? QColor(Qt::black) : QColor(Qt::white);
  if (!c.hasBackground) {
    if (style.edgeType == "outline") {
      // Four copies shifted diagonally surround the glyphs and imitate an outline.
      c.shadowOffsets = {{-1.5, -1.5}, {1.5, -1.5}, {-1.5, 1.5}, {1.5, 1.5}};
      c.shadowColor = c.edgeColor;
    } else if (style.edgeType != "none") {
      c.shadowOffsets = {{2, 2}};
      // 0.85 * 255 is 216.75, rounded to alpha 217.
      c.shadowColor = QColor(0, 0, 0, static_cast<int>(std::lround(0.85 * 255)));
    }
  }
  if (style.fontFamily == "sans-serif" || style.fontFamily == "serif" ||
      style.fontFamily == "monospace") {
    c.fontFamily = QString::fromStdString(style.fontFamily);
  }
  // Scale 1.5 gives 48; 0.1 gives 3.2, raised to 8; 5 gives 160, cut to 96.
  c.fontSize = std::clamp(style.scale * kBaseFontSize, kMinFontSize, kMaxFontSize);
  c.fontWeight = style.bold ? 700 : 400;
  return c;
}

}  // namespace ombrix
