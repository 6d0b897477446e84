#include "app/kit/text_shadows.h"

#include <cmath>
#include <numbers>

namespace ombrix {

namespace {

constexpr int kBlurredCopies = 9;  // the offset and eight around it
constexpr double kCentreShare = 0.2;
constexpr double kRingShare = 0.1;

// The spread of a blur of that radius.
double blurSigma(qreal blur) { return blur * 0.57735 + 0.5; }

int copiesOf(const TextShadows::Shadow& shadow) { return shadow.blur > 0 ? kBlurredCopies : 1; }

}  // namespace

int TextShadows::copyCount() const {
  int count = 0;
  for (const Shadow& shadow : shadows) count += copiesOf(shadow);
  return count;
}

TextShadows::Copy TextShadows::copy(int index) const {
  for (const Shadow& shadow : shadows) {
    const int copies = copiesOf(shadow);
    if (index >= copies) {
      index -= copies;
      continue;
    }
    if (copies == 1) return {shadow.offset, shadow.color};
    // Samples of the blur: a fifth of the opacity at the offset, a tenth at
    // each of eight points one spread (sigma) away.
    QColor color = shadow.color;
    color.setAlphaF(shadow.color.alphaF() * (index == 0 ? kCentreShare : kRingShare));
    if (index == 0) return {shadow.offset, color};
    const double angle = (index - 1) * std::numbers::pi / 4;
    const double sigma = blurSigma(shadow.blur);
    return {shadow.offset + QPointF(sigma * std::cos(angle), sigma * std::sin(angle)), color};
  }
  return {};
}

QPointF TextShadows::copyOffset(int index) const { return copy(index).offset; }

QColor TextShadows::copyColor(int index) const { return copy(index).color; }

TextShadows TextShadows::overPicture() {
  return {{{QColor(0, 0, 0, 204), QPointF(0, 0), 2}, {QColor(0, 0, 0, 179), QPointF(0, 1), 4}}};
}

}  // namespace ombrix
