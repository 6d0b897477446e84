/*
 * Keeps the Theme showing the data that matches the current mode, visual theme and desktop
 * brightness. Cell changes and palette events all lead to update, which either shows the new data
 * at once or starts an animation that tick advances. target_ is the data aimed at, while frame_
 * holds the blend on screen until the animation ends.
 */
#include "app/app_theme_controller.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include "runtime/theme/theme.h"

namespace ombrix {

AppThemeController::AppThemeController(state::ProviderContainer& container, Theme& theme,
                                       Clock& clock, Platform platform, QObject* parent)
    : QObject(parent),
      container_(container),
      theme_(theme),
      clock_(clock),
      platform_(std::move(platform)) {
  // The listeners below report later changes only, so both values are read first; update depends
  // on them.
  mode_ = container_.read(themeModeProvider);
  id_ = container_.read(visualThemeProvider);
  update(false);
  modeSubscription_ = container_.listen(themeModeProvider, [this](ThemeMode mode) {
    mode_ = mode;
    update(true);
  });
  themeSubscription_ = container_.listen(visualThemeProvider, [this](VisualThemeId id) {
    id_ = id;
    update(true);
  });
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

AppThemeController::~AppThemeController() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  // The theme must not keep pointing at this controller's frame.
  if (animation_) theme_.show(*target_);
}

bool AppThemeController::desktopIsDark() {
  // Qt's lightness runs from 0 to 255: a window colour of #202020 gives 32 and is dark, white
  // gives 255 and is light.
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

Brightness AppThemeController::brightness() const {
  switch (mode_) {
    case ThemeMode::light:
      return Brightness::light;
    case ThemeMode::dark:
      return Brightness::dark;
    case ThemeMode::system:
      break;
  }
  // Without an isDark callback the system mode falls back to dark.
  return platform_.isDark && !platform_.isDark() ? Brightness::light : Brightness::dark;
}

void AppThemeController::platformBrightnessChanged() {
  if (mode_ == ThemeMode::system) update(true);
}

bool AppThemeController::eventFilter(QObject* watched, QEvent* event) {
  // A filter on the application object sees the events of other objects too, so the receiver is
  // tested as well as the type.
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
    platformBrightnessChanged();
  return QObject::eventFilter(watched, event);
}

void AppThemeController::update(bool animate) {
  const ThemeData& next =
      brightness() == Brightness::dark ? ThemeBuilder::dark(id_) : ThemeBuilder::light(id_);
  // Compared by address, which relies on the builder returning the same lasting object for the
  // same theme. Switching from system to dark on a dark desktop therefore does nothing.
  if (&next == target_) return;
  const bool reduced = platform_.reducedMotion && platform_.reducedMotion();
  if (!animate || reduced || !target_) {
    animation_.reset();
    timer_.reset();
    target_ = &next;
    theme_.show(next);
    return;
  }
  // From what is on screen now (the middle of a running animation too).
  animation_ = Animation{theme_.data(), &next, clock_.monotonic()};
  target_ = &next;
  // A running timer is kept when a new change interrupts an animation; only the start time and the
  // end points are replaced.
  if (!timer_)
    timer_ = clock_.schedule(
        kFrame, [this] { tick(); }, true);
}

void AppThemeController::tick() {
  // A tick can still arrive between the end of an animation and the queued removal of the timer.
  if (!animation_) return;
  const auto elapsed = clock_.monotonic() - animation_->start;
  // With a 200 ms transition, 50 ms after the start gives 0.25.
  const double t =
      std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(kTransition);
  if (t >= 1.0) {
    animation_.reset();
    theme_.show(*target_);
    // Not from inside the timer's own callback.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // A new animation may have begun before this queued call runs, and it still needs the
          // timer.
          if (!animation_) timer_.reset();
        },
        Qt::QueuedConnection);
    return;
  }
  // The theme refers to frame_ after show, so the blend has to live in a member. The start data is
  // a separate copy, which keeps it intact when frame_ is overwritten.
  frame_ = animation_->from.lerp(*animation_->to, t);
  theme_.show(frame_);
}

}  // namespace ombrix
