#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "providers/refresh_groups.h"
#include "runtime/state/state.h"
#include "runtime/theme/visual_theme.h"

namespace ombrix {

enum class ThemeMode { light, dark, system };

// "light", "dark", "system": the stored form.
std::string_view themeModeName(ThemeMode mode);
// "light" and "system" give their mode; any other text gives dark.
ThemeMode themeModeFromStorage(std::string_view text);

// Where the per-profile appearance values are read and written: the
// preference store's keys "theme_mode", "visual_theme", "card_scale" and
// "floating_navbar" of a profile (the store's fallback for an absent id).
struct AppearanceStore {
  using Profile = std::optional<std::string>;
  std::function<QCoro::Task<std::optional<std::string>>(Profile)> getThemeMode;
  std::function<QCoro::Task<void>(std::string, Profile)> saveThemeMode;
  std::function<QCoro::Task<std::optional<std::string>>(Profile)> getVisualTheme;
  std::function<QCoro::Task<void>(std::string, Profile)> saveVisualTheme;
  std::function<QCoro::Task<double>(Profile)> getCardScale;  // clamped; 1.0 when unset
  std::function<QCoro::Task<void>(double, Profile)> saveCardScale;
  std::function<QCoro::Task<bool>(Profile)> getFloatingNavbar;  // true when unset
  std::function<QCoro::Task<void>(bool, Profile)> saveFloatingNavbar;

  // The application's preference store (TokenStorage).
  static AppearanceStore preferences();
};

extern const state::Provider<AppearanceStore> appearanceStoreProvider;

// The per-profile appearance notifiers. Each build watches the active
// profile, starts loading that profile's stored value and returns a
// placeholder at once; a loaded value is applied only while the profile (and
// the load generation, where there is one) is unchanged. Setters change the
// state first and write without waiting; a failed write keeps the new value
// in memory only. UI thread only.

// Light, dark or following the desktop; dark until a profile says otherwise.
class ThemeModeNotifier : public state::Notifier<ThemeMode> {
 public:
  ThemeMode build(state::Ref& ref) override;
  void setThemeMode(ThemeMode mode);

  // The last known mode of the process, shared by every instance.
  static ThemeMode lastKnown();
  static void resetForTesting();

 private:
  QCoro::Task<void> loadSaved(std::optional<std::string> profileId);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The visual theme; a stored seasonal theme out of season is replaced by the
// one in season (and the replacement stored), again at every local midnight.
class VisualThemeNotifier : public state::Notifier<VisualThemeId> {
 public:
  VisualThemeId build(state::Ref& ref) override;
  void setVisualTheme(VisualThemeId id);

  static VisualThemeId lastKnown();
  static void resetForTesting();

 private:
  QCoro::Task<void> loadSaved(std::optional<std::string> profileId, uint64_t generation);
  uint64_t loadGeneration_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The poster card size factor, 0.5 to 1.3.
class CardScaleNotifier : public state::Notifier<double> {
 public:
  double build(state::Ref& ref) override;
  void setScale(double scale);

 private:
  QCoro::Task<void> loadSaved(std::optional<std::string> profileId);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Whether the phone layout shows the floating navigation dock.
class FloatingNavbarNotifier : public state::Notifier<bool> {
 public:
  bool build(state::Ref& ref) override;
  void setFloatingNavbar(bool on);

 private:
  QCoro::Task<void> loadSaved(std::optional<std::string> profileId, uint64_t generation);
  uint64_t loadGeneration_ = 0;
  bool disposed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const state::NotifierProvider<ThemeModeNotifier> themeModeProvider;
extern const state::NotifierProvider<VisualThemeNotifier> visualThemeProvider;
extern const state::NotifierProvider<CardScaleNotifier> cardScaleProvider;
extern const state::NotifierProvider<FloatingNavbarNotifier> floatingNavbarProvider;

}  // namespace ombrix
