// The home section model: resolving a stored order against the known
// sections and collection rows, collection row ids and card style names.
#include "core/home/home_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

using Ids = std::vector<std::string>;

// The 15 sections expected when nothing is stored, one fewer than the 16 of the default order,
// since iptvMoods is left out.
const Ids kDefaultResolved{"continueWatching", "myLists",
                           "popularMovies",    "favoriteMovies",
                           "popularSeries",    "favoriteSeries",
                           "recommendations",  "newContent",
                           "comingSoon",       "favoriteChannels",
                           "recentlyWatched",  "recentMovies",
                           "recentSeries",     "recentLiveChannels",
                           "stremioCatalogs"};

// The length is capped at the list's size, so a short result compares as unequal and the iterator
// does not run past the end.
Ids head(const Ids& ids, size_t n) {
  return Ids(ids.begin(), ids.begin() + std::min(n, ids.size()));
}

TEST(HomeSections, ResolvedOrderMergesStoredIdsWithKnownSectionsAndCollections) {
  const std::string a = catalogueHomeSectionId("a");
  const std::string b = catalogueHomeSectionId("b");
  struct Case {
    const char* name;
    Ids stored;
    Ids collections;
    // Only the start that a case is about; the size check covers the rest.
    Ids expectedHead;
    std::optional<Ids> expectedTail;
  };
  // A stored order comes first and the missing sections follow in default order. The exception is
  // recentLiveChannels, which goes right behind a stored recentSeries. With collections b and a
  // and only a stored, a leads and b ends up behind stremioCatalogs.
  const Case cases[] = {
      {"nothing stored gives the default order without iptvMoods",
       {},
       {},
       kDefaultResolved,
       std::nullopt},
      {"unknown and retired ids are dropped, a repeat keeps its first place",
       {"myLists", "noSuchSection", "iptvGenres", "myLists", "continueWatching"},
       {},
       {"myLists", "continueWatching", "popularMovies"},
       std::nullopt},
      {"an order from before recentLiveChannels shows it after recentSeries",
       {"recentSeries", "continueWatching"},
       {},
       {"recentSeries", "recentLiveChannels", "continueWatching", "myLists", "popularMovies"},
       std::nullopt},
      {"a stored recentLiveChannels keeps its place",
       {"recentLiveChannels", "recentSeries"},
       {},
       {"recentLiveChannels", "recentSeries", "continueWatching"},
       std::nullopt},
      {"collection rows order like sections, unplaced ones come last",
       {"iptvMoods", a},
       {b, a},
       {a, "continueWatching"},
       Ids{"stremioCatalogs", b}},
      {"a removed collection is dropped",
       {catalogueHomeSectionId("gone")},
       {},
       head(kDefaultResolved, 1),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ids order = resolveHomeSectionOrder(c.stored, c.collections);
    EXPECT_EQ(head(order, c.expectedHead.size()), c.expectedHead);
    // Each known section and each given collection appears, whatever was stored: two collections
    // make 15 + 2 = 17, and a removed one adds nothing.
    EXPECT_EQ(order.size(), kDefaultResolved.size() + c.collections.size());
    if (c.expectedTail) {
      // The cast turns the unsigned size into the signed type that iterator arithmetic uses.
      EXPECT_EQ(Ids(order.end() - static_cast<std::ptrdiff_t>(c.expectedTail->size()), order.end()),
                *c.expectedTail);
    }
  }
}

// The slash and the space are percent-encoded, while letters, digits and the marks in the second
// example stay as they are.
TEST(HomeSections, CollectionRowIdsAreEncodedAndNeverNative) {
  EXPECT_EQ(catalogueHomeSectionId("films/best of"), "catalogue:films%2Fbest%20of");
  EXPECT_EQ(catalogueHomeSectionId("a-b_c.d!~*'()"), "catalogue:a-b_c.d!~*'()");
  // The prefix keeps a collection named like a section from being taken for that section.
  EXPECT_EQ(nativeHomeSection(catalogueHomeSectionId("myLists")), std::nullopt);
  EXPECT_EQ(nativeHomeSection("myLists"), HomeSection::myLists);
  EXPECT_EQ(nativeHomeSection("MyLists"), std::nullopt);
  // One section is known by name but absent from the default order, hence 17 against 16.
  EXPECT_EQ(allHomeSections().size(), 17U);
  EXPECT_EQ(defaultHomeSectionOrder().size(), 16U);
  // Each name must lead back to its own section, or a stored order could not be read again.
  for (HomeSection s : allHomeSections()) EXPECT_EQ(nativeHomeSection(homeSectionName(s)), s);
}

TEST(HomeSections, CardStylesAreNamedExactly) {
  EXPECT_EQ(homeCardStyleFromName("wide"), HomeCardStyle::wide);
  EXPECT_EQ(homeCardStyleFromName("Wide"), std::nullopt);
  EXPECT_EQ(homeCardStyleName(HomeCardStyle::large), "large");
  // A card style that was not chosen falls back to poster, whereas an unknown name gives no style
  // at all.
  EXPECT_EQ(effectiveHomeCardStyle(std::nullopt), HomeCardStyle::poster);
  EXPECT_EQ(effectiveHomeCardStyle(HomeCardStyle::large), HomeCardStyle::large);
}

}  // namespace
}  // namespace ombrix
