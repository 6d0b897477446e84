#pragma once

#include <algorithm>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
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

// A set of menu items that keeps the order in which they were added (the
// stored form lists them in that order).
class MenuItemSet {
 public:
  MenuItemSet() = default;
  MenuItemSet(std::initializer_list<AppMenuItem> items) {
    for (const AppMenuItem item : items) insert(item);
  }
  // In navigation order.
  MenuItemSet(const std::set<AppMenuItem>& items) {  // NOLINT(google-explicit-constructor)
    for (const AppMenuItem item : items) insert(item);
  }

  bool contains(AppMenuItem item) const {
    return std::find(items_.begin(), items_.end(), item) != items_.end();
  }
  std::size_t count(AppMenuItem item) const { return contains(item) ? 1 : 0; }
  // Appends the item unless it is there already.
  void insert(AppMenuItem item) {
    if (!contains(item)) items_.push_back(item);
  }
  void erase(AppMenuItem item) { std::erase(items_, item); }
  void clear() { items_.clear(); }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  std::vector<AppMenuItem>::const_iterator begin() const { return items_.begin(); }
  std::vector<AppMenuItem>::const_iterator end() const { return items_.end(); }

  friend bool operator==(const MenuItemSet&, const MenuItemSet&) = default;

 private:
  std::vector<AppMenuItem> items_;
};

// The user's arrangement of the main menu.
struct MenuCustomization {
  std::vector<AppMenuItem> order{std::begin(kAllAppMenuItems), std::end(kAllAppMenuItems)};
  MenuItemSet hidden;
  MenuItemSet explicitlyShown;

  // Reads the stored JSON text; never fails. No text, malformed JSON, a
  // value that is not an object or a key that is not a list give the
  // default record. Names of no item are dropped; in "order" a repeated item
  // keeps its first place and missing items follow in navigation order.
  static MenuCustomization fromJson(std::string_view text);
  // {"order": […], "hidden": […], "explicitlyShown": […]}, the sets in the
  // order their items were added.
  std::string toJson() const;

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

// For test failure messages: the stored form.
void PrintTo(const MenuCustomization& menu, std::ostream* os);

}  // namespace ombrix
