// The stored form of the menu arrangement: reading any text, and writing the
// sets in the order their items were added.
#include <gtest/gtest.h>

#include <vector>

#include "models/app_menu_item.h"

namespace ombrix {
namespace {

using enum AppMenuItem;

// Text that is not a JSON object, or has a member of the wrong kind, gives the whole default
// record: with hidden set to 3, even the valid order is dropped. A bad element inside a list is
// merely skipped.
TEST(MenuCustomizationJson, ReadsAnyTextIntoACompleteRecord) {
  struct Case {
    const char* text;
    std::vector<AppMenuItem> order;
    std::vector<AppMenuItem> hidden;
    std::vector<AppMenuItem> shown;
  };
  // Items missing from a stored order are added behind it in this sequence, so search, home
  // becomes search, home, movies and so on. A repeated item keeps its first place.
  const std::vector<AppMenuItem> standard{home, movies, series, live, lists, search, calendar};
  const Case cases[] = {
      {"", standard, {}, {}},
      {"not json", standard, {}, {}},
      {R"(["home"])", standard, {}, {}},
      {R"({"order": "home"})", standard, {}, {}},
      {R"({"order": ["live"], "hidden": 3})", standard, {}, {}},
      {R"({"order": ["search", "home", "home", "nope"]})",
       {search, home, movies, series, live, lists, calendar},
       {},
       {}},
      {R"({"order": ["Home", 7, "calendar"], "hidden": ["lists", "x", "movies"],
           "explicitlyShown": ["calendar", "lists"]})",
       {calendar, home, movies, series, live, lists, search},
       {lists, movies},
       {calendar, lists}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const MenuCustomization menu = MenuCustomization::fromJson(c.text);
    EXPECT_EQ(menu.order, c.order);
    // Copied into a vector so that the iteration order is compared too: lists stays before movies,
    // as in the text.
    EXPECT_EQ(std::vector<AppMenuItem>(menu.hidden.begin(), menu.hidden.end()), c.hidden);
    EXPECT_EQ(std::vector<AppMenuItem>(menu.explicitlyShown.begin(), menu.explicitlyShown.end()),
              c.shown);
  }
}

TEST(MenuCustomizationJson, WritesTheSetsInTheOrderTheyWereFilled) {
  EXPECT_EQ(MenuCustomization{}.toJson(),
            R"({"order":["home","movies","series","live","lists","search","calendar"],)"
            R"("hidden":[],"explicitlyShown":[]})");
  MenuCustomization menu;
  // Calendar goes in before lists, the reverse of the standard menu order, so output sorted by
  // that order would fail.
  menu.explicitlyShown.insert(calendar);
  menu.explicitlyShown.insert(lists);
  menu.hidden.insert(series);
  menu.order = {live, home, movies, series, lists, search, calendar};
  const std::string text = menu.toJson();
  EXPECT_EQ(text, R"({"order":["live","home","movies","series","lists","search","calendar"],)"
                  R"("hidden":["series"],"explicitlyShown":["calendar","lists"]})");
  // Reading the text back must restore the moved order and both sets.
  EXPECT_EQ(MenuCustomization::fromJson(text), menu);
}

}  // namespace
}  // namespace ombrix
