/*
 * Maps menu items to their names and back, and loads, stores and applies the user's menu
 * arrangement. fromJson rebuilds the arrangement from stored text and toJson writes the same three
 * lists, both through the name functions. visibleFor then walks the stored order, drops what the
 * device cannot offer or isHiddenFor rejects, and repairs a result that would leave the user
 * without a tab.
 */
#include "models/app_menu_item.h"

#include <algorithm>
#include <ostream>

#include <nlohmann/json.hpp>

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
  // Reached when the value is none of the enumerators, for instance after a cast from an int.
  return "home";
}

std::optional<AppMenuItem> appMenuItemFromName(std::string_view name) {
  for (const AppMenuItem item : kAllAppMenuItems) {
    if (appMenuItemName(item) == name) return item;
  }
  return std::nullopt;
}

// Rests on the declaration order of the enum, as does opensTab: live is 3, so indexes 0 to 3 are
// tabs and lists at 4 is not. Reordering the enumerators changes both.
int navigationIndex(AppMenuItem item) { return static_cast<int>(item); }

bool opensTab(AppMenuItem item) {
  return navigationIndex(item) <= navigationIndex(AppMenuItem::live);
}

MenuCustomization MenuCustomization::fromJson(std::string_view text) {
  if (text.empty()) return {};
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return {};
  // One key of the wrong kind discards the whole record, and a null counts as wrong: {"order":
  // null} gives the default even if "hidden" is a good list.
  for (const char* key : {"order", "hidden", "explicitlyShown"}) {
    const auto it = json.find(key);
    if (it != json.end() && !it->is_array()) return {};
  }
  auto items = [&](const char* key) {
    MenuItemSet out;
    const auto it = json.find(key);
    if (it == json.end()) return out;
    for (const auto& element : *it) {
      // Elements that are not texts are skipped singly and do not reject the list.
      if (!element.is_string()) continue;
      if (const auto item = appMenuItemFromName(element.get_ref<const std::string&>()))
        out.insert(*item);
    }
    return out;
  };
  MenuCustomization out;
  MenuItemSet order = items("order");
  // insert ignores items already in the set, so this appends just the missing ones: a stored
  // ["live","home","live"] becomes live, home, movies, series, lists, search, calendar.
  for (const AppMenuItem item : kAllAppMenuItems) order.insert(item);
  out.order.assign(order.begin(), order.end());
  out.hidden = items("hidden");
  out.explicitlyShown = items("explicitlyShown");
  return out;
}

std::string MenuCustomization::toJson() const {
  auto names = [](const auto& items) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AppMenuItem item : items) list.push_back(std::string(appMenuItemName(item)));
    return list;
  };
  // ordered_json keeps the keys in the order they are added; plain nlohmann::json would sort them
  // by name.
  nlohmann::ordered_json json;
  json["order"] = names(order);
  json["hidden"] = names(hidden);
  json["explicitlyShown"] = names(explicitlyShown);
  return json.dump();
}

void PrintTo(const MenuCustomization& menu, std::ostream* os) { *os << menu.toJson(); }

bool MenuCustomization::isHiddenFor(AppMenuItem item, bool isTv) const {
  // `hidden` is tested first, so an item in both sets stays hidden.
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
    // `order` is a public vector that can hold repeats when it was not built by fromJson, so the
    // first place wins here too.
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
  }
  // Both repairs ignore `hidden`: home can return although the user hid it. With only lists and
  // search left on TV, the result is home, lists, search.
  if (out.empty()) return {AppMenuItem::home, AppMenuItem::movies};
  if (std::none_of(out.begin(), out.end(), opensTab)) out.insert(out.begin(), AppMenuItem::home);
  return out;
}

}  // namespace ombrix
