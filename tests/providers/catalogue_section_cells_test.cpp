// The films and series tabs' section and rail choices over a real
// preference store: how stored texts read, how each change moves, merges
// and writes (unknown names of other versions survive), that a change asked
// for while the cell still reads applies to the stored order, and that a
// profile switch reads the other profile's keys.
#include "providers/catalogue_section_cells.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "providers/platform_preferences_cells.h"
#include "providers/profile_cells.h"
#include "providers/profile_preference_cells_fixture.h"
#include "support/menu_profiles.h"

namespace ombrix {
namespace {

using test::await;
using test::kMenuP1;
using test::kMenuP2;
using SectionList = std::vector<CatalogueSection>;
using RailKeys = std::vector<std::string>;
using Sec = CatalogueSection;

// The order expected when no stored text names a known section. It is also the fill order:
// sections a stored text leaves out follow the named ones in this sequence, so
// "recommendations,popular" is read as those two, then favorites, continueWatching, recentlyAdded
// and stremioCatalogs.
const SectionList kDefaultSections{Sec::popular,       Sec::favorites,       Sec::continueWatching,
                                   Sec::recentlyAdded, Sec::recommendations, Sec::stremioCatalogs};

// Reads the cells of one catalogue type, "movie" unless a test names another. The readers await
// the cell's future, so a test compares a finished read and not a loading state; tests that care
// about loading read the provider directly.
class CatalogueSectionCells : public test::ProfilePreferenceCellsTest {
 protected:
  SectionList sections(const std::string& type = "movie") {
    return await(container->read(catalogueSectionsProvider(type).future()));
  }
  SectionList hiddenSections(const std::string& type = "movie") {
    return await(container->read(hiddenCatalogueSectionsProvider(type).future()));
  }
  RailKeys railOrder(const std::string& type = "movie") {
    return await(container->read(stremioCatalogOrderProvider(type).future()));
  }
  RailKeys hiddenRails(const std::string& type = "movie") {
    return await(container->read(hiddenStremioCatalogsProvider(type).future()));
  }
  // Returns the notifier whose moves change the order. The moves are awaited before the stored
  // text is checked, because the write belongs to the awaited work.
  CatalogueSectionsNotifier& order(const std::string& type = "movie") {
    return container->read(catalogueSectionsProvider(type).notifier());
  }
  // Raw text under the first menu profile's key, whichever profile is selected. Checks on the
  // second profile have to call stored() with their own key.
  std::optional<std::string> storedOf(const std::string& key) {
    return stored(profilePrefKey(kMenuP1, key));
  }
};

// Each row gives the stored texts and the lists they must read as. Reading is lenient: an unknown
// name, an empty piece or a repeated name is dropped without failing the rest of the list.
TEST_F(CatalogueSectionCells, StoredTextsRead) {
  struct Case {
    const char* name;
    std::optional<std::string> order;
    std::optional<std::string> hidden;
    std::optional<std::string> rails;
    SectionList sections;
    SectionList hiddenSections;
    RailKeys railOrder;
  };
  // In the third row the hidden text "favorites,noSuchSection,favorites" comes out as favorites
  // once. In the last row ",a:1,,b:2," gives two rail keys, since the leading, doubled and
  // trailing commas yield only empty pieces.
  const Case cases[] = {
      {"nothing stored", std::nullopt, std::nullopt, std::nullopt, kDefaultSections, {}, {}},
      {"empty texts", "", "", "", kDefaultSections, {}, {}},
      {"two sections first",
       "recommendations,popular",
       "favorites,noSuchSection,favorites",
       "a:1",
       {Sec::recommendations, Sec::popular, Sec::favorites, Sec::continueWatching,
        Sec::recentlyAdded, Sec::stremioCatalogs},
       {Sec::favorites},
       {"a:1"}},
      {"unknown names and empty pieces",
       "popular,noSuchSection",
       "",
       ",a:1,,b:2,",
       kDefaultSections,
       {},
       {"a:1", "b:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> store;
    // A key is written only when the case has a text, which keeps "no key at all" apart from "key
    // with an empty text". Both must read as the defaults.
    if (c.order) store[profilePrefKey(kMenuP1, "catalogue_section_order_movie")] = *c.order;
    if (c.hidden) store[profilePrefKey(kMenuP1, "hidden_catalogue_sections_movie")] = *c.hidden;
    if (c.rails) store[profilePrefKey(kMenuP1, "stremio_catalog_order_movie")] = *c.rails;
    open(store);
    EXPECT_EQ(sections(), c.sections);
    EXPECT_EQ(hiddenSections(), c.hiddenSections);
    EXPECT_EQ(railOrder(), c.railOrder);
    EXPECT_EQ(sections("series"), kDefaultSections) << "the other type keeps its own keys";
  }
}

// Index rules for the three moves over six sections, so valid positions run from 0 to 5. A move
// that changes nothing or is out of range must leave the stored text alone, while a real move
// writes all six names and puts the unknown "x" after them.
TEST_F(CatalogueSectionCells, MovesFollowTheIndexRuleAndKeepUnknownNames) {
  enum class Op { up, down, reorder };
  struct Case {
    const char* name;
    Op op;
    int a;
    int b;
    std::optional<std::string> written;  // none: nothing written
  };
  // The reorder target is counted with the moved item still in place, so moving down loses one:
  // reorder(0, 3) takes popular out and inserts it at index 2, and reorder(0, 6) inserts it at 5,
  // the end. Moving up needs no such correction, so reorder(4, 1) puts recommendations at 1. By
  // the same rule reorder(2, 3) ends at 2, where it began, and writes nothing.
  const Case cases[] = {
      {"moveUp(0)", Op::up, 0, 0, std::nullopt},
      {"moveDown of the last index", Op::down, 5, 0, std::nullopt},
      {"moveDown out of range", Op::down, -1, 0, std::nullopt},
      {"moveUp(2)", Op::up, 2, 0,
       "popular,continueWatching,favorites,recentlyAdded,recommendations,stremioCatalogs,x"},
      {"moveDown(0)", Op::down, 0, 0,
       "favorites,popular,continueWatching,recentlyAdded,recommendations,stremioCatalogs,x"},
      {"reorder(0, 3): newIndex counts before the removal", Op::reorder, 0, 3,
       "favorites,continueWatching,popular,recentlyAdded,recommendations,stremioCatalogs,x"},
      {"reorder(0, 6): to the end", Op::reorder, 0, 6,
       "favorites,continueWatching,recentlyAdded,recommendations,stremioCatalogs,popular,x"},
      {"reorder(4, 1): up", Op::reorder, 4, 1,
       "popular,recommendations,favorites,continueWatching,recentlyAdded,stremioCatalogs,x"},
      {"reorder(2, 3): lands where it was", Op::reorder, 2, 3, std::nullopt},
      {"reorder(2, 2)", Op::reorder, 2, 2, std::nullopt},
      {"reorder(0, 7): past the end", Op::reorder, 0, 7, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored text is deliberately shorter than a written one. A needless write would spell out
    // the whole order, so finding "popular,x" unchanged proves that no write took place.
    open({{profilePrefKey(kMenuP1, "catalogue_section_order_movie"), "popular,x"}});
    const SectionList before = sections();
    if (c.op == Op::up) await(order().moveUp(c.a));
    if (c.op == Op::down) await(order().moveDown(c.a));
    if (c.op == Op::reorder) await(order().reorder(c.a, c.b));
    const std::optional<std::string> now = storedOf("catalogue_section_order_movie");
    if (!c.written) {
      EXPECT_EQ(now, "popular,x");
      EXPECT_EQ(sections(), before);
      continue;
    }
    EXPECT_EQ(now, c.written);
    SectionList expected;
    // The expected list is derived from the written text itself. The name "x" maps to no section
    // and falls out here, just as the cell must not show it.
    for (const std::string& piece : storedListPieces(c.written)) {
      if (auto s = catalogueSectionFromName(piece)) expected.push_back(*s);
    }
    EXPECT_EQ(sections(), expected);
  }
}

// A toggle adds an absent entry and removes a present one. The typed section list keeps names it
// doesn't know, while rail keys are free strings with no unknown group to set apart.
TEST_F(CatalogueSectionCells, TogglesAddRemoveAndKeepForeignPieces) {
  open({{profilePrefKey(kMenuP1, "hidden_catalogue_sections_movie"), "favorites,later"},
        {profilePrefKey(kMenuP1, "hidden_stremio_catalogs_movie"), "a:1"}});
  auto& hidden = container->read(hiddenCatalogueSectionsProvider("movie").notifier());
  await(hidden.toggle(Sec::popular));
  EXPECT_EQ(hiddenSections(), (SectionList{Sec::favorites, Sec::popular}));
  // The added section goes after the known ones and before the unknown "later", so the text isn't
  // simply appended to. The second toggle must restore "favorites,later" exactly.
  EXPECT_EQ(storedOf("hidden_catalogue_sections_movie"), "favorites,popular,later");
  await(hidden.toggle(Sec::popular));
  EXPECT_EQ(hiddenSections(), SectionList{Sec::favorites});
  EXPECT_EQ(storedOf("hidden_catalogue_sections_movie"), "favorites,later");

  auto& rails = container->read(hiddenStremioCatalogsProvider("movie").notifier());
  await(rails.toggle("b:2"));
  EXPECT_EQ(storedOf("hidden_stremio_catalogs_movie"), "a:1,b:2");
  // Removing "a:1" leaves the key added after it in place, so the stored text shrinks to "b:2".
  await(rails.toggle("a:1"));
  EXPECT_EQ(hiddenRails(), RailKeys{"b:2"});
  EXPECT_EQ(storedOf("hidden_stremio_catalogs_movie"), "b:2");

  // setOrder replaces the whole list. Nothing was stored under this key before, so the text is
  // exactly the given keys joined by a comma.
  await(container->read(stremioCatalogOrderProvider("movie").notifier()).setOrder({"b:2", "a:1"}));
  EXPECT_EQ(railOrder(), (RailKeys{"b:2", "a:1"}));
  EXPECT_EQ(storedOf("stremio_catalog_order_movie"), "b:2,a:1");
}

// A move asked for while the cell still reads the newly selected profile's
// order used to apply to the default order (or the previous profile's) and
// then overwrite the stored one.
TEST_F(CatalogueSectionCells, AMoveBeforeTheFirstReadMovesTheStoredOrder) {
  // The second profile is selected at first and has nothing stored, so its order is the default
  // one. That makes a move applied to the wrong list visible in the result.
  open({{profilePrefKey(kMenuP1, "catalogue_section_order_movie"), "recommendations,popular,x"}},
       kMenuP2);
  // The listener keeps the cell in use across the profile switch, as a visible tab would.
  subscriptions.push_back(
      container->listen(catalogueSectionsProvider("movie"), [](const auto&) {}));
  EXPECT_EQ(sections(), kDefaultSections);
  container->read(selectedProfileIdProvider.notifier()).select(kMenuP1);
  // Guards the test's premise: if the cell had already finished reading, the move below would pass
  // without touching the case under test.
  ASSERT_TRUE(container->read(catalogueSectionsProvider("movie")).isLoading());
  await(order().moveDown(0));
  // Moving index 0 down in the stored order swaps recommendations and popular. Applied to the
  // default order it would have put favorites first, and losing the stored text would also have
  // dropped "x".
  EXPECT_EQ(storedOf("catalogue_section_order_movie"),
            "popular,recommendations,favorites,continueWatching,recentlyAdded,stremioCatalogs,x");
  EXPECT_EQ(sections().front(), Sec::popular);
}

// Gives both profiles different values under the same key names, watches the cells, then switches.
// A cell that kept its old value or key would show the first profile's data.
TEST_F(CatalogueSectionCells, AProfileSwitchReadsTheOtherProfilesKeys) {
  std::map<std::string, std::string> store;
  for (const std::string* p : {&kMenuP1, &kMenuP2}) {
    // The loop holds the addresses of the two constants, so comparing pointers is enough to tell
    // which profile is being filled.
    const std::string tag = p == &kMenuP1 ? "1" : "2";
    const std::string section = p == &kMenuP1 ? "favorites" : "recommendations";
    store[profilePrefKey(*p, "catalogue_section_order_series")] = section;
    store[profilePrefKey(*p, "hidden_catalogue_sections_series")] = section;
    store[profilePrefKey(*p, "stremio_catalog_order_series")] = "rail:" + tag;
    store[profilePrefKey(*p, "hidden_stremio_catalogs_series")] = "hidden:" + tag;
    store[profilePrefKey(*p, "platform_slider_order")] = tag;
    // The hidden text doubles the tag so it can't be mistaken for the order: profile one stores
    // order "1" and hidden "11", which read back below as {{11}, {1}}, hidden ids first.
    store[profilePrefKey(*p, "platform_slider_hidden")] = tag + tag;
  }
  open(store);
  // Every cell watched, as the tab and the manage sheet watch them.
  subscriptions.push_back(
      container->listen(catalogueSectionsProvider("series"), [](const auto&) {}));
  subscriptions.push_back(
      container->listen(hiddenCatalogueSectionsProvider("series"), [](const auto&) {}));
  subscriptions.push_back(
      container->listen(stremioCatalogOrderProvider("series"), [](const auto&) {}));
  subscriptions.push_back(
      container->listen(hiddenStremioCatalogsProvider("series"), [](const auto&) {}));
  subscriptions.push_back(container->listen(platformPreferencesProvider, [](const auto&) {}));
  const auto platforms = [&] {
    return await(container->read(platformPreferencesProvider.future()));
  };

  // Only the first section is compared, because the stored text names just one and the default
  // order fills the rest.
  EXPECT_EQ(sections("series").front(), Sec::favorites);
  EXPECT_EQ(hiddenSections("series"), SectionList{Sec::favorites});
  EXPECT_EQ(railOrder("series"), RailKeys{"rail:1"});
  EXPECT_EQ(hiddenRails("series"), RailKeys{"hidden:1"});
  EXPECT_EQ(platforms(), (PlatformPreferences{{11}, {1}}));

  // Nothing is reopened or invalidated by hand; selecting the profile alone must make the watched
  // cells read again.
  container->read(selectedProfileIdProvider.notifier()).select(kMenuP2);
  EXPECT_EQ(sections("series").front(), Sec::recommendations);
  EXPECT_EQ(hiddenSections("series"), SectionList{Sec::recommendations});
  EXPECT_EQ(railOrder("series"), RailKeys{"rail:2"});
  EXPECT_EQ(hiddenRails("series"), RailKeys{"hidden:2"});
  EXPECT_EQ(platforms(), (PlatformPreferences{{22}, {2}}));

  // A change after the switch lands in the new profile's keys only.
  await(container->read(hiddenStremioCatalogsProvider("series").notifier()).toggle("x:1"));
  EXPECT_EQ(stored(profilePrefKey(kMenuP2, "hidden_stremio_catalogs_series")), "hidden:2,x:1");
  // The first profile's text must be untouched, which a write through a key remembered from before
  // the switch would break.
  EXPECT_EQ(stored(profilePrefKey(kMenuP1, "hidden_stremio_catalogs_series")), "hidden:1");
}

}  // namespace
}  // namespace ombrix
