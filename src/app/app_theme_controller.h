#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "base/async/clock.h"
#include "providers/appearance_cells.h"
#include "runtime/state/container.h"
#include "runtime/theme/theme_data.h"

namespace ombrix {

class Theme;

// Installs the application's theme: the dark or light theme data of the
// profile's visual theme, chosen by its theme mode (system: the desktop's
// brightness). A change after the first one animates over 200 ms, linearly,
// on the given clock (at once under reduced motion); views keep binding
// `Theme.*`. Theme data comes from the builder's caches, so switching back
// and forth builds nothing new.
//
// Thread affinity: the UI thread. Destroying it stops the animation and the
// subscriptions.
class AppThemeController : public QObject {
  Q_OBJECT

 public:
  static constexpr Millis kTransition{200};
  static constexpr Millis kFrame{16};

  struct Platform {
    // Whether the desktop's palette is dark (for the system mode).
    std::function<bool()> isDark;
    // Whether the desktop asks for reduced motion.
    std::function<bool()> reducedMotion;
  };

  AppThemeController(state::ProviderContainer& container, Theme& theme, Clock& clock,
                     Platform platform, QObject* parent = nullptr);
  ~AppThemeController() override;

  // The brightness in force for the current mode.
  Brightness brightness() const;
  bool animating() const { return animation_.has_value(); }
  // Re-reads the desktop's brightness (its palette changed).
  void platformBrightnessChanged();

  // The desktop's palette, as the splash reads it.
  static bool desktopIsDark();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void update(bool animate);
  void tick();

  struct Animation {
    ThemeData from;
    const ThemeData* to;
    std::chrono::steady_clock::time_point start;
  };

  state::ProviderContainer& container_;
  Theme& theme_;
  Clock& clock_;
  Platform platform_;
  ThemeMode mode_ = ThemeMode::dark;
  VisualThemeId id_ = VisualThemeId::origin;
  const ThemeData* target_ = nullptr;
  std::optional<Animation> animation_;
  ThemeData frame_;  // the data shown during an animation
  std::unique_ptr<ClockTimer> timer_;
  state::ProviderSubscription modeSubscription_;
  state::ProviderSubscription themeSubscription_;
};

}  // namespace ombrix
