#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace ombrix {

class AppLocalizations;

// The page of the settings screen a category route opens; none means the
// overview ("/settings").
enum class SettingsCategory {
  account,
  sources,
  playback,
  advancedPlayback,
  appearance,
  notifications,
  data,
  services,
  about,
  live,
};

// The category of a route's "category" value (the enum's names:
// "advancedPlayback", "data" …); none for "" and unknown names.
std::optional<SettingsCategory> settingsCategoryNamed(std::string_view name);
std::string_view settingsCategoryName(SettingsCategory category);

// The title of a page of the settings screen ("Settings" on the overview).
QString settingsPageTitle(const AppLocalizations& l10n, std::optional<SettingsCategory> category);
// Where a page keeps its scroll position: "settings-overview" or
// "settings-" followed by the category's name.
QString settingsPageStorageKey(std::optional<SettingsCategory> category);

// One entry of the category catalogue: the overview's rows, and the
// category of every settings entry. `id` is the catalogue's own name of
// the category ("storage", "help", "live"), not always the enum's.
struct SettingsCategoryDescriptor {
  std::string id;
  QString title;
  QString summary;
  std::string route;
  friend bool operator==(const SettingsCategoryDescriptor&,
                         const SettingsCategoryDescriptor&) = default;
};

// The nine categories, always in the overview's order: account, sources,
// playback, live, appearance, notifications, storage, services, help.
std::vector<SettingsCategoryDescriptor> settingsCategories(const AppLocalizations& l10n);

// The overview's three groups of category ids, in order.
const std::vector<std::vector<std::string_view>>& settingsOverviewGroups();

// The side margin of the settings column in a window `width` wide: the
// column keeps 840 and is centred in a wider window, and fills up to 840.
inline constexpr double kSettingsColumnWidth = 840;
double settingsSideMargin(double width);

// The app bar's height over a title style now `titlePixelSize` at text
// scale `textScale`: 56, grown by what the scale added to the title's size
// (its style's size, 22 without one) times the style's line height (1
// without one). A scale of 1 or less adds nothing.
double settingsToolbarHeight(double titlePixelSize, double lineHeight, double textScale);

}  // namespace ombrix
