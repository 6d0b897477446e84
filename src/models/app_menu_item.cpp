#include "models/app_menu_item.h"

#include <algorithm>

namespace ombrix {

std::string_view appMenuItemName(AppMenuItem item) {
  switch (item) {
    case AppMenuItem::home:
      return "home";
    case AppMenuItem::movies:
      return "movies";
    case AppMenuItem::series:
      return "series";
    case AppMenuItem::live:
      return "live";
    case AppMenuItem::lists:
      return "lists";
    case AppMenuItem::search:
      return "search";
    case AppMenuItem::calendar:
      return "calendar";
  }
  return "home";
}

std::optional<AppMenuItem> appMenuItemFromName(std::string_view name) {
  for (const AppMenuItem item : kAllAppMenuItems) {
    if (appMenuItemName(item) == name) return item;
  }
  return std::nullopt;
}

int navigationIndex(AppMenuItem item) { return static_cast<int>(item); }

bool opensTab(AppMenuItem item) {
  return navigationIndex(item) <= navigationIndex(AppMenuItem::live);
}

bool MenuCustomization::isHiddenFor(AppMenuItem item, bool isTv) const {
  if (hidden.count(item) != 0) return true;
  if (item == AppMenuItem::calendar) return explicitlyShown.count(item) == 0;
  if (item == AppMenuItem::lists && !isTv) return explicitlyShown.count(item) == 0;
  return false;
}

std::vector<AppMenuItem> MenuCustomization::visibleFor(bool isTv, bool liveAvailable) const {
  auto candidate = [&](AppMenuItem item) {
    switch (item) {
      case AppMenuItem::live:
        return liveAvailable;
      case AppMenuItem::search:
      case AppMenuItem::calendar:
        return isTv;
      default:
        return true;
    }
  };
  std::vector<AppMenuItem> out;
  for (const AppMenuItem item : order) {
    if (!candidate(item) || isHiddenFor(item, isTv)) continue;
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
  }
  if (out.empty()) return {AppMenuItem::home, AppMenuItem::movies};
  if (std::none_of(out.begin(), out.end(), opensTab)) out.insert(out.begin(), AppMenuItem::home);
  return out;
}

}  // namespace ombrix
