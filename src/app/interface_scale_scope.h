#pragma once

#include <QObject>

#include "runtime/state/container.h"

namespace ombrix {

class Theme;

// Applies the interface scale to everything below the root application:
// every text style and font icon that views take from `Theme` is multiplied
// by it, on top of the platform's text scale. The player's views read
// `PlaybackInterfaceScope` instead, which has the platform's scale alone.
// The stored scale is applied before the first frame when the preference
// store has already loaded; 1.0 while it loads or after it failed.
//
// Thread affinity: the UI thread.
class InterfaceScaleScope : public QObject {
  Q_OBJECT

 public:
  InterfaceScaleScope(state::ProviderContainer& container, Theme& theme, QObject* parent = nullptr);
  ~InterfaceScaleScope() override;

 private:
  Theme& theme_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
