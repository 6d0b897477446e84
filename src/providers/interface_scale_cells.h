#pragma once

#include <QCoro/QCoroTask>

#include "runtime/state/state.h"

namespace ombrix {

// The device-wide interface scale: a factor between 0.5 and 1.1 (two
// decimals) on all text and font icons outside the player, stored once per
// device under "interface_scale".
class InterfaceScaleNotifier : public state::AsyncNotifier<double> {
 public:
  // The stored value; at once (no loading state) when the preference store
  // has already loaded its values, so the first frame shows it.
  QCoro::Task<double> build(state::Ref& ref) override;
  // The state becomes the normalised scale at once; completes when it is
  // stored (two decimals).
  QCoro::Task<void> setScale(double scale);

  // 1.0 for a value that is not a finite number; otherwise clamped to
  // 0.5..1.1 and rounded to two decimals (halves away from zero).
  static double normalize(double scale);
};

extern const state::AsyncNotifierProvider<InterfaceScaleNotifier> interfaceScaleProvider;

}  // namespace ombrix
