#pragma once

#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace ombrix {

// The entries of the main menu, in their navigation order (0 to 6).
enum class AppMenuItem { home, movies, series, live, lists, search, calendar };

inline constexpr AppMenuItem kAllAppMenuItems[] = {
    AppMenuItem::home,  AppMenuItem::movies, AppMenuItem::series,  AppMenuItem::live,
    AppMenuItem::lists, AppMenuItem::search, AppMenuItem::calendar};

// "home", "movies", … as stored and as the views name them.
std::string_view appMenuItemName(AppMenuItem item);
std::optional<AppMenuItem> appMenuItemFromName(std::string_view name);
// The position in the navigation order (0 to 6).
int navigationIndex(AppMenuItem item);
// Home, Movies, Series and Live are tabs of the main shell; the others open pages.
bool opensTab(AppMenuItem item);

// The user's arrangement of the main menu.
struct MenuCustomization {
  std::vector<AppMenuItem> order{std::begin(kAllAppMenuItems), std::end(kAllAppMenuItems)};
  std::set<AppMenuItem> hidden;
  std::set<AppMenuItem> explicitlyShown;

  // Hidden when listed in `hidden`; the calendar unless explicitly shown;
  // outside TV also the lists unless explicitly shown.
  bool isHiddenFor(AppMenuItem item, bool isTv) const;
  // The visible items in this order: home, movies, series, live (when live
  // is available), lists, and on TV search and calendar, less the hidden
  // ones; an empty result becomes home and movies, a result without a tab
  // gets home in front.
  std::vector<AppMenuItem> visibleFor(bool isTv, bool liveAvailable) const;

  friend bool operator==(const MenuCustomization&, const MenuCustomization&) = default;
};

}  // namespace ombrix
