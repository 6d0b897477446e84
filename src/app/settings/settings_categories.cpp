/*
 * Ties the settings pages to their names, titles and storage keys, describes the categories of the
 * overview, and computes two layout sizes. Two sets of names are in use: the enum's names identify
 * pages, while the descriptors and overview groups use catalogue ids, so "data" and "about" on one
 * side are "storage" and "help" on the other. The functions keep no changing state; texts are read
 * from the localizations passed in on each call.
 */
#include "app/settings/settings_categories.h"

#include <array>
#include <utility>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// Serves lookups in both directions, so names and values must be unique. A new enumerator needs a
// row and a larger size; a size raised without its row leaves a zeroed pair, and "" would then be
// read as account.
constexpr std::array<std::pair<SettingsCategory, std::string_view>, 10> kNames{{
    {SettingsCategory::account, "account"},
    {SettingsCategory::sources, "sources"},
    {SettingsCategory::playback, "playback"},
    {SettingsCategory::advancedPlayback, "advancedPlayback"},
    {SettingsCategory::appearance, "appearance"},
    {SettingsCategory::notifications, "notifications"},
    {SettingsCategory::data, "data"},
    {SettingsCategory::services, "services"},
    {SettingsCategory::about, "about"},
    {SettingsCategory::live, "live"},
}};

}  // namespace

// The match is exact and case-sensitive; the catalogue id "storage" finds nothing, as the page is
// named "data".
std::optional<SettingsCategory> settingsCategoryNamed(std::string_view name) {
  for (const auto& [category, own] : kNames) {
    if (own == name) return category;
  }
  return std::nullopt;
}

std::string_view settingsCategoryName(SettingsCategory category) {
  for (const auto& [value, own] : kNames) {
    if (value == category) return own;
  }
  // Reached for a value without a row; settingsPageStorageKey would then give just "settings-".
  return {};
}

QString settingsPageTitle(const AppLocalizations& l10n, std::optional<SettingsCategory> category) {
  if (!category) return l10n.settings();
  switch (*category) {
    case SettingsCategory::account:
      return l10n.settingsAccountTitle();
    case SettingsCategory::sources:
      return l10n.settingsSourcesTitle();
    case SettingsCategory::playback:
      return l10n.settingsPlaybackTitle();
    case SettingsCategory::advancedPlayback:
      return l10n.settingsAdvancedPlayback();
    case SettingsCategory::appearance:
      return l10n.settingsAppearanceTitle();
    case SettingsCategory::notifications:
      return l10n.settingsNotificationsTitle();
    case SettingsCategory::data:
      return l10n.settingsStorageTitle();
    case SettingsCategory::services:
      return l10n.externalServices();
    case SettingsCategory::about:
      return l10n.settingsHelpTitle();
    case SettingsCategory::live:
      return l10n.settingsLiveTitle();
  }
  // Reached only for a value outside the enumerators. With no default case, compilers can warn
  // when a new one is not handled.
  return l10n.settings();
}

QString settingsPageStorageKey(std::optional<SettingsCategory> category) {
  if (!category) return QStringLiteral("settings-overview");
  return QStringLiteral("settings-") + QString::fromUtf8(settingsCategoryName(*category));
}

// CatalogueBuilder::add looks entries up by these ids and uses the routes as base, so renaming an
// id drops its settings from the search. Advanced playback has a page but no descriptor.
std::vector<SettingsCategoryDescriptor> settingsCategories(const AppLocalizations& l10n) {
  return {
      {"account", l10n.settingsAccountTitle(), l10n.settingsAccountSummary(), "/settings/account"},
      {"sources", l10n.settingsSourcesTitle(), l10n.settingsSourcesSummary(), "/settings/sources"},
      {"playback", l10n.settingsPlaybackTitle(), l10n.settingsPlaybackSummary(),
       "/settings/playback"},
      {"live", l10n.settingsLiveTitle(), l10n.settingsLiveSummary(), "/settings/live"},
      {"appearance", l10n.settingsAppearanceTitle(), l10n.settingsAppearanceSummary(),
       "/settings/display"},
      {"notifications", l10n.settingsNotificationsTitle(), l10n.settingsNotificationsSummary(),
       "/settings/notifications"},
      {"storage", l10n.settingsStorageTitle(), l10n.settingsStorageSummary(), "/settings/data"},
      {"services", l10n.externalServices(), l10n.externalServicesSummary(), "/settings/services"},
      {"help", l10n.settingsHelpTitle(), l10n.settingsAboutSummary(), "/settings/about"},
  };
}

// Built on first use and shared afterwards. The ids must match those of settingsCategories, and
// read group by group they follow its order.
const std::vector<std::vector<std::string_view>>& settingsOverviewGroups() {
  static const std::vector<std::vector<std::string_view>> groups{
      {"account", "sources"},
      {"playback", "live", "appearance", "notifications"},
      {"storage", "services", "help"},
  };
  return groups;
}

// A width of 1000 leaves (1000 - 840) / 2 = 80 on each side.
double settingsSideMargin(double width) {
  return width > kSettingsColumnWidth ? (width - kSettingsColumnWidth) / 2 : 0;
}

double settingsToolbarHeight(double titlePixelSize, double lineHeight, double textScale) {
  constexpr double kToolbarHeight = 56;
  // This also keeps a scale of zero away from the division below.
  if (textScale <= 1) return kToolbarHeight;
  // A given size already includes the scale, so the fallback is multiplied by it to match.
  const double scaled = titlePixelSize > 0 ? titlePixelSize : 22 * textScale;
  // Dividing by the scale recovers the unscaled size. At size 33, scale 1.5 and line height 1.2
  // the growth is 33 - 22 = 11, and the height 56 + 11 * 1.2 = 69.2.
  const double growth = scaled - scaled / textScale;
  return kToolbarHeight + growth * (lineHeight > 0 ? lineHeight : 1);
}

}  // namespace ombrix
