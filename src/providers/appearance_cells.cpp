/*
 * Keeps four appearance settings per profile, in memory and in the preference store. Each build
 * answers at once with a placeholder and starts a detached load, which waits for the event loop,
 * reads the store and sets the state only if the notifier still exists and the profile is still
 * active. The theme mode and the visual theme also keep a process-wide last value, which serves as
 * the placeholder of the next build. The visual theme additionally passes through the seasonal
 * resolution before it is shown.
 */
#include "providers/appearance_cells.h"

#include <algorithm>
#include <coroutine>

#include <QTimer>

#include "base/async/async.h"
#include "core/preferences/token_storage.h"
#include "providers/seasonal_theme_cells.h"

namespace ombrix {

// The notifiers reach storage only through this cell, so overriding it redirects their reads and
// writes together.
const state::Provider<AppearanceStore> appearanceStoreProvider(
    [](state::Ref&) { return AppearanceStore::preferences(); },
    state::ProviderOptions{}.named("appearanceStoreProvider"));

const state::NotifierProvider<ThemeModeNotifier> themeModeProvider(
    state::ProviderOptions{}
        .named("themeModeProvider")
        .refreshedWith(syncedPreferencesRefreshGroup));

const state::NotifierProvider<VisualThemeNotifier> visualThemeProvider(
    state::ProviderOptions{}
        .named("visualThemeProvider")
        .refreshedWith(syncedPreferencesRefreshGroup));

const state::NotifierProvider<CardScaleNotifier> cardScaleProvider(
    state::ProviderOptions{}
        .named("cardScaleProvider")
        .refreshedWith(syncedPreferencesRefreshGroup));

const state::NotifierProvider<FloatingNavbarNotifier> floatingNavbarProvider(
    state::ProviderOptions{}
        .named("floatingNavbarProvider")
        .refreshedWith(syncedPreferencesRefreshGroup));

namespace {

ThemeMode& lastKnownMode() {
  static ThemeMode mode = ThemeMode::dark;
  return mode;
}

VisualThemeId& lastKnownTheme() {
  static VisualThemeId id = VisualThemeId::origin;
  return id;
}

// Resumes the awaiting coroutine from the event loop: a load started by a
// build never lands before that build has returned its placeholder.
struct AfterThisEvent {
  // Never ready, so the coroutine suspends every time and cannot run on inside the build that
  // started it.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    // A zero timer fires only after control is back in the event loop. It resumes the coroutine
    // whether or not the notifier still exists, which is why the loads test `alive` right after
    // this wait.
    QTimer::singleShot(0, [h] { h.resume(); });
  }
  void await_resume() const noexcept {}
};

// A write the caller does not wait for; a failure is logged and forgotten.
void writeLater(QCoro::Task<void> write) { detach(std::move(write), "appearance"); }

}  // namespace

std::string_view themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return "light";
    case ThemeMode::system:
      return "system";
    case ThemeMode::dark:
      // Dark leaves the switch and shares the final return with any value outside the enum.
      break;
  }
  return "dark";
}

ThemeMode themeModeFromStorage(std::string_view text) {
  if (text == "light") return ThemeMode::light;
  if (text == "system") return ThemeMode::system;
  return ThemeMode::dark;
}

AppearanceStore AppearanceStore::preferences() {
  AppearanceStore s;
  s.getThemeMode = [](Profile p) { return TokenStorage::getThemeMode(std::move(p)); };
  s.saveThemeMode = [](std::string v, Profile p) {
    return TokenStorage::saveThemeMode(std::move(v), std::move(p));
  };
  s.getVisualTheme = [](Profile p) { return TokenStorage::getVisualTheme(std::move(p)); };
  s.saveVisualTheme = [](std::string v, Profile p) {
    return TokenStorage::saveVisualTheme(std::move(v), std::move(p));
  };
  s.getCardScale = [](Profile p) { return TokenStorage::getCardScale(std::move(p)); };
  s.saveCardScale = [](double v, Profile p) {
    return TokenStorage::saveCardScale(v, std::move(p));
  };
  s.getFloatingNavbar = [](Profile p) { return TokenStorage::getFloatingNavbar(std::move(p)); };
  s.saveFloatingNavbar = [](bool v, Profile p) {
    return TokenStorage::saveFloatingNavbar(v, std::move(p));
  };
  return s;
}

// ---- theme mode

ThemeMode ThemeModeNotifier::lastKnown() { return lastKnownMode(); }
void ThemeModeNotifier::resetForTesting() { lastKnownMode() = ThemeMode::dark; }

ThemeMode ThemeModeNotifier::build(state::Ref& ref) {
  // Watching the profile id makes a profile switch rebuild this cell, and with it start a load for
  // the new profile.
  detach(loadSaved(watchActiveProfileId(ref)), "appearance");
  // If light was the last mode, light stays on screen while the next profile's mode loads, instead
  // of a flash of dark.
  return lastKnownMode();
}

QCoro::Task<void> ThemeModeNotifier::loadSaved(std::optional<std::string> profileId) {
  // The notifier may be destroyed during a wait. Once this has expired no member may be touched,
  // so it is tested before `mounted()` and `ref()`.
  std::weak_ptr<bool> alive = alive_;
  // Copied before the first wait, so the later steps need no further lookup of the store.
  const AppearanceStore store = ref().read(appearanceStoreProvider);
  co_await AfterThisEvent{};
  if (alive.expired()) co_return;
  auto reading = store.getThemeMode(profileId);
  const std::optional<std::string> stored = co_await reading;
  // With nothing stored the placeholder stays. If profile A is loading when the user switches to
  // B, A's answer fails the id comparison and is dropped.
  if (alive.expired() || !mounted() || readActiveProfileId(ref()) != profileId || !stored)
    co_return;
  const ThemeMode mode = themeModeFromStorage(*stored);
  setState(mode);
  lastKnownMode() = mode;
}

void ThemeModeNotifier::setThemeMode(ThemeMode mode) {
  setState(mode);
  lastKnownMode() = mode;
  const AppearanceStore store = ref().read(appearanceStoreProvider);
  // The write goes to the profile active at the time of the call, even if the user switches before
  // it finishes.
  writeLater(store.saveThemeMode(std::string(themeModeName(mode)), readActiveProfileId(ref())));
}

// ---- visual theme

VisualThemeId VisualThemeNotifier::lastKnown() { return lastKnownTheme(); }
void VisualThemeNotifier::resetForTesting() { lastKnownTheme() = VisualThemeId::origin; }

VisualThemeId VisualThemeNotifier::build(state::Ref& ref) {
  std::optional<std::string> profileId = watchActiveProfileId(ref);
  // A new seasonal date rebuilds the cell, so the stored theme is resolved again for that date.
  ref.watch(seasonalThemeDateProvider);
  detach(loadSaved(std::move(profileId), ++loadGeneration_), "appearance");
  return lastKnownTheme();
}

QCoro::Task<void> VisualThemeNotifier::loadSaved(std::optional<std::string> profileId,
                                                 uint64_t generation) {
  std::weak_ptr<bool> alive = alive_;
  const AppearanceStore store = ref().read(appearanceStoreProvider);
  co_await AfterThisEvent{};
  if (alive.expired()) co_return;
  auto reading = store.getVisualTheme(profileId);
  const std::optional<std::string> text = co_await reading;
  // The generation catches what the profile comparison cannot: a load numbered 3 is dropped once a
  // date change or a choice by the user has moved the counter to 4, although the profile is the
  // same.
  if (alive.expired() || !mounted() || loadGeneration_ != generation ||
      readActiveProfileId(ref()) != profileId)
    co_return;
  // A view into `text`, which outlives its use here; it stays empty when nothing is stored.
  std::optional<std::string_view> name;
  if (text) name = *text;
  const VisualThemeId stored = visualThemeIdFromStorage(name);
  const VisualThemeId resolved =
      resolveSeasonalTheme(stored, ref().read(seasonalThemeDateProvider));
  setState(resolved);
  // A seasonal theme whose season is over becomes the one in season, for good.
  if (resolved != stored)
    writeLater(store.saveVisualTheme(std::string(visualThemeIdName(resolved)), profileId));
  lastKnownTheme() = resolved;
  ref().read(seasonalThemeSessionProvider.notifier()).retain(profileId, resolved);
}

void VisualThemeNotifier::setVisualTheme(VisualThemeId id) {
  // Makes any load under way stale; otherwise it could put the older stored theme over this
  // choice.
  ++loadGeneration_;
  setState(id);
  lastKnownTheme() = id;
  // Read once, so the session cell and the write get the same profile.
  const std::optional<std::string> profileId = readActiveProfileId(ref());
  ref().read(seasonalThemeSessionProvider.notifier()).retain(profileId, id);
  const AppearanceStore store = ref().read(appearanceStoreProvider);
  writeLater(store.saveVisualTheme(std::string(visualThemeIdName(id)), profileId));
}

// ---- card scale

double CardScaleNotifier::build(state::Ref& ref) {
  detach(loadSaved(watchActiveProfileId(ref)), "appearance");
  // No last value is kept for the scale, so a profile switch shows 1.0 until the new profile's
  // number is read.
  return 1.0;
}

QCoro::Task<void> CardScaleNotifier::loadSaved(std::optional<std::string> profileId) {
  std::weak_ptr<bool> alive = alive_;
  const AppearanceStore store = ref().read(appearanceStoreProvider);
  co_await AfterThisEvent{};
  if (alive.expired()) co_return;
  auto reading = store.getCardScale(profileId);
  const double scale = co_await reading;
  if (alive.expired() || !mounted() || readActiveProfileId(ref()) != profileId) co_return;
  setState(scale);
}

void CardScaleNotifier::setScale(double scale) {
  // A request for 1.5 becomes 1.3 and one for 0.2 becomes 0.5; state and store get the same
  // clamped number.
  const double clamped = std::clamp(scale, 0.5, 1.3);
  setState(clamped);
  const AppearanceStore store = ref().read(appearanceStoreProvider);
  writeLater(store.saveCardScale(clamped, readActiveProfileId(ref())));
}

// ---- floating dock

bool FloatingNavbarNotifier::build(state::Ref& ref) {
  // Cleared on each build, since the disposal callback of an earlier build may have set it on this
  // same object.
  disposed_ = false;
  ref.onDispose([this, alive = std::weak_ptr<bool>(alive_)] {
    // The callback may run after the notifier is gone, so `this` is touched only while `alive_`
    // exists.
    if (!alive.expired()) disposed_ = true;
  });
  // The number tells builds apart: after switching from profile A to B and back to A, the first
  // load for A is dropped although its id matches again.
  detach(loadSaved(watchActiveProfileId(ref), ++loadGeneration_), "appearance");
  return true;
}

QCoro::Task<void> FloatingNavbarNotifier::loadSaved(std::optional<std::string> profileId,
                                                    uint64_t generation) {
  std::weak_ptr<bool> alive = alive_;
  const AppearanceStore store = ref().read(appearanceStoreProvider);
  co_await AfterThisEvent{};
  if (alive.expired()) co_return;
  auto reading = store.getFloatingNavbar(profileId);
  const bool on = co_await reading;
  if (alive.expired() || disposed_ || !mounted() || loadGeneration_ != generation ||
      readActiveProfileId(ref()) != profileId)
    co_return;
  setState(on);
}

void FloatingNavbarNotifier::setFloatingNavbar(bool on) {
  setState(on);
  const AppearanceStore store = ref().read(appearanceStoreProvider);
  writeLater(store.saveFloatingNavbar(on, readActiveProfileId(ref())));
}

}  // namespace ombrix
