/*
 * Shoots the customization, platform, language and attributions pages in desktop and TV layouts.
 * It first selects a profile of its own and arranges the platform preferences through their
 * notifier, pumping the event loop by hand until that is done. The two models are then built once
 * on the same container and reused for every size, and the process-wide settings are cleared at
 * the end.
 */
#include "appearance_shots.h"

#include <QCoreApplication>

#include "app/catalogue/platform_manage_sheet_model.h"
#include "app/settings/app_language_setting_model.h"
#include "base/async/async.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "providers/platform_preferences_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

struct ShotSize {
  int width;
  int height;
};

std::vector<ShotSize> sizesFor(bool tv) {
  if (tv) return {{1920, 1080}, {1280, 720}};
  return {{1280, 800}, {500, 900}};
}

// For example "tv-customization-1920x1080"; the size and prefix keep the shots of one page from
// sharing a name.
QString shotName(const char* what, bool tv, ShotSize size) {
  return QString("%1%2-%3x%4")
      .arg(tv ? "tv-" : "")
      .arg(QString::fromLatin1(what))
      .arg(size.width)
      .arg(size.height);
}

// The ids must agree with those reordered and hidden in shootAppearancePages.
std::vector<PlatformProvider> shotPlatforms() {
  return {{8, "Netflix", "", {}, 412},         {119, "Prime Video", "", {}, 388},
          {337, "Disney Plus", "", {}, 164},   {350, "Apple TV Plus", "", {}, 71},
          {531, "Paramount Plus", "", {}, 58}, {1899, "Max", "", {}, 203}};
}

}  // namespace

bool shootAppearancePages(const ShootFile& shoot) {
  bool ok = true;
  const QString customization =
      QStringLiteral("qrc:/qt/qml/Ombrix/Settings/CustomizationSettingsScreen.qml");
  const QString attributions = QStringLiteral("qrc:/qt/qml/Ombrix/Settings/AttributionsScreen.qml");
  const QString sheetFile =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlatformManageSheetShot.qml");
  const QString languageFile =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/AppLanguageDialogShot.qml");

  // Selected before the container exists, so that no provider is read under another profile.
  StartupCache::setProfileId(std::string("screenshots"));
  TokenStorage::selectPreferenceProfile(std::string("screenshots"));
  state::ProviderContainer container;
  // Waits for the preferences to load, for at most 200 passes of up to 10 ms each, then goes on
  // either way.
  for (int i = 0; i < 200 && !container.read(platformPreferencesProvider).hasValue(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  auto& preferences = container.read(platformPreferencesProvider.notifier());
  bool arranged = false;
  detach(
      [](PlatformPreferencesNotifier& p, bool& done) -> QCoro::Task<void> {
        // The reset comes first so that a run does not build on an earlier one; toggling 337 twice
        // would show it again.
        auto resetting = p.reset();
        co_await std::move(resetting);
        // Moving the entry at index 0, id 8, further back leaves 119 in front.
        auto ordering = p.reorder({8, 119, 337, 350, 531, 1899}, 0, 2);  // Prime Video first
        co_await std::move(ordering);
        auto hiding = p.toggle(337);  // Disney Plus hidden
        co_await std::move(hiding);
        done = true;
      }(preferences, arranged),
      "screenshots");
  for (int i = 0; i < 200 && !arranged; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  PlatformManageSheetModel sheet(container, shotPlatforms());
  AppLanguageSettingModel language(container);

  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    for (const ShotSize size : sizesFor(tv)) {
      ok &= shoot(customization, {}, size.width, size.height, shotName("customization", tv, size),
                  nullptr);
      ok &= shoot(sheetFile, {{"given", QVariant::fromValue(&sheet)}}, size.width, size.height,
                  shotName("platform-manage-sheet", tv, size), "sheet");
      ok &= shoot(languageFile, {{"given", QVariant::fromValue(&language)}}, size.width,
                  size.height, shotName("language-dialog", tv, size), "dialog");
      ok &= shoot(attributions, {}, size.width, size.height, shotName("attributions", tv, size),
                  nullptr);
    }
  }
  // Hands the layout, preference profile and startup profile back to their unset state for later
  // code in the process.
  PlatformUtils::setTVOverride(std::nullopt);
  TokenStorage::selectPreferenceProfile(std::nullopt);
  StartupCache::setProfileId(std::nullopt);
  return ok;
}

}  // namespace ombrix
