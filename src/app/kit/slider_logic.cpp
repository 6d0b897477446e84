/*
 * Keeps a slider's inputs and converts between values and fractions of the range; each real change
 * of an input emits the one shared signal.
 */
#include "app/kit/slider_logic.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

void SliderLogic::setValue(qreal v) {
  if (v == value_) return;
  value_ = v;
  touch();
}

void SliderLogic::setMinimum(qreal v) {
  if (v == minimum_) return;
  minimum_ = v;
  touch();
}

void SliderLogic::setMaximum(qreal v) {
  if (v == maximum_) return;
  maximum_ = v;
  touch();
}

void SliderLogic::setDivisions(int v) {
  v = std::max(1, v);
  if (v == divisions_) return;
  divisions_ = v;
  touch();
}

void SliderLogic::setLabel(const QString& v) {
  if (v == label_) return;
  label_ = v;
  touch();
}

void SliderLogic::setFormattedValue(const QString& v) {
  if (v == formatted_) return;
  formatted_ = v;
  touch();
}

qreal SliderLogic::position() const {
  const qreal range = maximum_ - minimum_;
  // An empty or reversed range gives 0, which also avoids dividing by zero.
  if (!(range > 0)) return 0;
  return std::clamp((value_ - minimum_) / range, 0.0, 1.0);
}

qreal SliderLogic::valueAt(qreal fraction) const {
  const qreal f = std::clamp(fraction, 0.0, 1.0);
  // With 4 divisions, 0.6 becomes 2.4, rounds to mark 2 and gives 0.5; on a range of 0 to 10 that
  // is 5.
  const qreal mark = std::round(f * divisions_) / divisions_;
  return minimum_ + (maximum_ - minimum_) * mark;
}

}  // namespace ombrix
