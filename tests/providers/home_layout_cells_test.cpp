// The home layout cells over a real preference store: how the four stored
// texts read (old and new orders, unknown ids and styles, collection rows),
// how each operation merges and writes, that views see a change before its
// write completes, and that a profile switch re-reads the other profile's.
#include "providers/home_layout_cells.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "providers/profile_cells.h"
#include "providers/profile_preference_cells_fixture.h"
#include "support/menu_profiles.h"

namespace ombrix {
namespace {

using test::await;
using test::kMenuP1;
using test::kMenuP2;
using Ids = std::vector<std::string>;

// Adds short readers for the layout cells to the preference fixture. The readers wait for a cell's
// value, while storedLayout() looks at the text in the store, so a test can check both sides of an
// operation.
class HomeLayoutCells : public test::ProfilePreferenceCellsTest {
 protected:
  // Keeps the hidden-section view listened to, so that it follows changes and can be read without
  // waiting.
  void opened() override {
    subscriptions.push_back(container->listen(homeHiddenSectionsProvider,
                                              [](const std::optional<HomeSectionIdSet>&) {}));
  }
  std::vector<HomeSection> sections() {
    return await(container->read(homeSectionsProvider.future()));
  }
  Ids ids() { return await(container->read(homeSectionIdsProvider.future())); }
  // Gives the ids in insertion order, so the comparisons are sensitive to order.
  Ids hidden() { return await(container->read(hiddenHomeSectionIdsProvider.future())).toSet(); }
  std::map<std::string, HomeCardStyle> styles() {
    return await(container->read(homeCardStylesProvider.future()));
  }
  // Reads the first menu profile's key, whichever profile is selected.
  std::optional<std::string> storedLayout(const std::string& key) {
    return stored(profilePrefKey(kMenuP1, key));
  }
};

// Puts the given sections first and the missing default ones after them in default order. This is
// how a stored order that names only some sections is expected to read: "myLists" gives myLists
// followed by the rest.
std::vector<HomeSection> defaultsWithout(std::vector<HomeSection> first) {
  std::vector<HomeSection> out = first;
  for (HomeSection s : defaultHomeSectionOrder()) {
    if (std::find(first.begin(), first.end(), s) == first.end()) out.push_back(s);
  }
  return out;
}

TEST_F(HomeLayoutCells, StoredOrdersReadAsSectionsAndAsIds) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::vector<HomeSection> sections;
    Ids ids;
  };
  // The two views differ on purpose. Sections drop unknown names and collection rows and are
  // completed from the defaults, while ids keep each non-empty piece as stored and add nothing.
  const Case cases[] = {
      {"nothing stored", std::nullopt, defaultHomeSectionOrder(), {}},
      {"an empty order", "", defaultHomeSectionOrder(), {}},
      {"unknown names and empty pieces",
       "myLists,noSuchSection,,continueWatching",
       defaultsWithout({HomeSection::myLists, HomeSection::continueWatching}),
       {"myLists", "noSuchSection", "continueWatching"}},
      {"iptvGenres never enters the order, a repeat is listed twice",
       "iptvGenres,recentSeries,recentSeries",
       [] {
         // Starts from the order with recentSeries once in front, then adds it a second time, as
         // the stored text repeats it.
         auto s = defaultsWithout({HomeSection::recentSeries});
         s.insert(s.begin(), HomeSection::recentSeries);
         return s;
       }(),
       {"iptvGenres", "recentSeries", "recentSeries"}},
      {"collection rows stay in the ids only",
       "catalogue:a,popularSeries",
       defaultsWithout({HomeSection::popularSeries}),
       {"catalogue:a", "popularSeries"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> store;
    // With nothing stored the key is absent, which is a different input from the empty text of the
    // second case.
    if (c.stored) store[profilePrefKey(kMenuP1, "home_section_order")] = *c.stored;
    open(store);
    EXPECT_EQ(sections(), c.sections);
    EXPECT_EQ(ids(), c.ids);
  }
}

TEST_F(HomeLayoutCells, OperationsMergeAndWriteInTheStoredForms) {
  const std::string a = catalogueHomeSectionId("A");
  const std::string b = catalogueHomeSectionId("B");
  const std::string c = catalogueHomeSectionId("C");

  open({{profilePrefKey(kMenuP1, "home_section_order"), a + "," + c}});
  // The stored order is A, C and the new one names B, A. C is not mentioned, so it is kept behind
  // them: B, A, C.
  await(container->read(homeSectionIdsProvider.notifier()).setOrder({b, a}));
  EXPECT_EQ(storedLayout("home_section_order"), b + "," + a + "," + c);
  EXPECT_EQ(ids(), (Ids{b, a, c}));
  await(container->read(homeSectionIdsProvider.notifier()).reset());
  // A reset writes an empty text, which reads as the default order.
  EXPECT_EQ(storedLayout("home_section_order"), "");
  EXPECT_EQ(sections(), defaultHomeSectionOrder());

  // The earlier block switch becomes one hidden id per collection row.
  open({{profilePrefKey(kMenuP1, "hidden_home_sections"), "iptvMoods"}});
  EXPECT_EQ(hidden(), Ids{"iptvMoods"});
  // With A and B as the known rows, the old switch stands for both being hidden. Toggling A shows
  // it again, so B alone is stored.
  await(container->read(hiddenHomeSectionIdsProvider.notifier()).toggle(a, {a, b}));
  EXPECT_EQ(storedLayout("hidden_home_sections"), b);

  // Hiding and showing again restores the set, in insertion order.
  open({{profilePrefKey(kMenuP1, "hidden_home_sections"), "myLists,iptvGenres," + a}});
  // The collection row is hidden too but is no section, so it is missing from this set. iptvGenres
  // does count here, unlike in the order.
  EXPECT_EQ(await(container->read(hiddenHomeSectionsProvider.future())),
            (std::set<HomeSection>{HomeSection::myLists, HomeSection::iptvGenres}));
  auto& hiding = container->read(hiddenHomeSectionIdsProvider.notifier());
  await(hiding.toggle("recommendations", {a}));
  EXPECT_EQ(storedLayout("hidden_home_sections"), "myLists,iptvGenres," + a + ",recommendations");
  await(hiding.toggle("recommendations", {a}));
  EXPECT_EQ(storedLayout("hidden_home_sections"), "myLists,iptvGenres," + a);
  await(hiding.reset());
  EXPECT_EQ(storedLayout("hidden_home_sections"), "");
  // The view is null until the ids are known, so this must hold before the next line dereferences
  // it.
  ASSERT_TRUE(container->read(homeHiddenSectionsProvider));
  EXPECT_TRUE(container->read(homeHiddenSectionsProvider)->empty());
}

TEST_F(HomeLayoutCells, CardStylesKeepForeignEntriesAndReadBadTextAsEmpty) {
  struct Case {
    const char* name;
    std::string stored;
    std::map<std::string, HomeCardStyle> styles;
    std::string afterSet;
  };
  // An unknown style such as "huge" is left out of the styles but survives the next write, and
  // entries keep their stored order with the new one last. Text that is no JSON object reads as
  // empty and is replaced by a new object.
  const Case cases[] = {
      {"known and foreign entries",
       R"({"recommendations":"wide","myLists":"huge"})",
       {{"recommendations", HomeCardStyle::wide}},
       R"({"recommendations":"wide","myLists":"huge","popularMovies":"large"})"},
      {"a case that differs is no style",
       R"({"myLists":"Wide"})",
       {},
       R"({"myLists":"Wide","popularMovies":"large"})"},
      {"a JSON array", "[1,2]", {}, R"({"popularMovies":"large"})"},
      {"not JSON", "poster", {}, R"({"popularMovies":"large"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open({{profilePrefKey(kMenuP1, "home_section_card_styles_v1"), c.stored}});
    EXPECT_EQ(styles(), c.styles);
    await(container->read(homeCardStylesProvider.notifier())
              .setStyle("popularMovies", HomeCardStyle::large));
    EXPECT_EQ(storedLayout("home_section_card_styles_v1"), c.afterSet);
    EXPECT_EQ(styles().at("popularMovies"), HomeCardStyle::large);
  }
  // Two quick changes both reach the stored object.
  open({});
  auto& notifier = container->read(homeCardStylesProvider.notifier());
  auto first = notifier.setStyle("myLists", HomeCardStyle::wide);
  // Started before the first change is awaited. If it built on the text stored before that change,
  // the myLists entry would be lost.
  auto second = notifier.setStyle("popularSeries", HomeCardStyle::poster);
  await(std::move(first));
  await(std::move(second));
  EXPECT_EQ(storedLayout("home_section_card_styles_v1"),
            R"({"myLists":"wide","popularSeries":"poster"})");
  await(notifier.reset());
  // Here a reset stores an empty object, not the empty text that the section order uses.
  EXPECT_EQ(storedLayout("home_section_card_styles_v1"), "{}");
  EXPECT_TRUE(styles().empty());
}

TEST_F(HomeLayoutCells, HeroPreferencesDecodeOnlyTheirTypedValues) {
  struct Case {
    const char* name;
    std::string stored;
    HomeFeaturedSectionPreferences expected;
  };
  // The text "true" does not count as a boolean and 3 is no section id, so both fall back to their
  // defaults. Another JSON type than an object gives the defaults as a whole.
  const Case cases[] = {
      {"both set", R"({"hidden":true,"beforeSection":"myLists"})", {true, "myLists"}},
      {"values of other types", R"({"hidden":"true","beforeSection":3})", {false, std::nullopt}},
      {"not an object", R"("x")", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open({{profilePrefKey(kMenuP1, "home_featured_section_v1"), c.stored}});
    EXPECT_EQ(await(container->read(homeFeaturedSectionProvider.future())), c.expected);
  }
  // Runs on the container from the last case, so it replaces a stored text that is not an object.
  await(container->read(homeFeaturedSectionProvider.notifier()).reset());
  EXPECT_EQ(storedLayout("home_featured_section_v1"), "{}");
  EXPECT_EQ(await(container->read(homeFeaturedSectionProvider.future())),
            HomeFeaturedSectionPreferences{});
}

TEST_F(HomeLayoutCells, ViewsSeeAChangeBeforeItsWriteCompletes) {
  open({});
  // These reads load the three cells before the store is exchanged, so the operations below start
  // from known values.
  EXPECT_EQ(hidden(), Ids{});
  ids();
  styles();
  // A store whose writes really suspend.
  test::TempDir dir;
  configureWithFile(dir / "prefs.json");
  // The profile is selected again for the newly configured store.
  TokenStorage::selectPreferenceProfile(kMenuP1);

  // The three futures are held without being awaited, so the checks that follow see the cells
  // while the writes may still be running.
  auto toggling = container->read(hiddenHomeSectionIdsProvider.notifier()).toggle("myLists", {});
  auto ordering = container->read(homeSectionIdsProvider.notifier()).setOrder({"recommendations"});
  auto styling =
      container->read(homeCardStylesProvider.notifier()).setStyle("myLists", HomeCardStyle::wide);
  EXPECT_EQ(container->read(hiddenHomeSectionIdsProvider).valueOrNull()->toSet(), Ids{"myLists"});
  // The derived view must have changed as well, not just the cell that was toggled.
  EXPECT_EQ(container->read(homeHiddenSectionsProvider)->toSet(), Ids{"myLists"});
  EXPECT_EQ(*container->read(homeSectionIdsProvider).valueOrNull(), Ids{"recommendations"});
  EXPECT_EQ(container->read(homeCardStylesProvider).valueOrNull()->at("myLists"),
            HomeCardStyle::wide);
  // The writes have to end before the stored text is checked, and before the temporary directory
  // is removed at the end of the test.
  await(std::move(toggling));
  await(std::move(ordering));
  await(std::move(styling));
  EXPECT_EQ(storedLayout("hidden_home_sections"), "myLists");
}

TEST_F(HomeLayoutCells, AProfileSwitchReadsTheOtherProfilesLayout) {
  // The profiles differ in both keys: the first has no hidden ids, so a value left over from it
  // would show after the switch.
  open({{profilePrefKey(kMenuP1, "home_section_order"), "myLists"},
        {profilePrefKey(kMenuP2, "home_section_order"), "comingSoon"},
        {profilePrefKey(kMenuP2, "hidden_home_sections"), "comingSoon"}});
  EXPECT_EQ(ids(), Ids{"myLists"});
  EXPECT_EQ(hidden(), Ids{});
  // Switches inside the running container, without another open(), so the cells have to read again
  // by themselves.
  container->read(selectedProfileIdProvider.notifier()).select(kMenuP2);
  EXPECT_EQ(ids(), Ids{"comingSoon"});
  EXPECT_EQ(sections().front(), HomeSection::comingSoon);
  EXPECT_EQ(hidden(), Ids{"comingSoon"});
}

}  // namespace
}  // namespace ombrix
