// The menu arrangement's notifier: where it loads from (the profile's
// preference, else the app-meta row once for the legacy claimant), that
// every change is its value at once and then stored twice, and the rules of
// reorder, toggleVisibility and reset.
#include "providers/menu_customization_cells.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/preferences/token_storage_fixture.h"
#include "core/startup/startup_cache.h"
#include "providers/profile_cells.h"
#include "support/memory_app_meta.h"
#include "support/menu_profiles.h"

namespace ombrix {
namespace {

using enum AppMenuItem;
using test::await;
using test::kMenuP1;
using test::kMenuP2;
using test::kMenuPrefOfP1;
using test::kMenuPrefOfP2;

// What a layout offers, in display order. The desktop list lacks search and calendar, which lets
// the tests check entries that exist in the order but are not on screen.
const std::vector<AppMenuItem> kMenuDesktopOffer{home, movies, series, live, lists};
const std::vector<AppMenuItem> kMenuTvOffer{home, movies, series, live, lists, search, calendar};

// Builds an arrangement in the form a load produces. The round trip through JSON completes a
// partial order: {live, home} keeps those two in front and the other entries come after them.
// Without it, comparing with a loaded value would fail on the missing entries. An empty order
// leaves the default one.
MenuCustomization menuWith(std::vector<AppMenuItem> order, MenuItemSet hidden = {},
                           MenuItemSet shown = {}) {
  MenuCustomization menu;
  if (!order.empty()) menu.order = std::move(order);
  menu.hidden = std::move(hidden);
  menu.explicitlyShown = std::move(shown);
  return MenuCustomization::fromJson(menu.toJson());  // the missing entries follow
}

class MenuCustomizationCells : public test::TokenStorageTest {
 protected:
  // The start-up profile is static state and would carry over into the next test. The subscription
  // is dropped before its container is disposed, and the storage is torn down last.
  void TearDown() override {
    StartupCache::setProfileId(std::nullopt);
    subscription = {};
    if (container) await(container->dispose());
    container.reset();
    test::TokenStorageTest::TearDown();
  }
  // The profile selected at start-up (and so the preference store's).
  static void useProfile(std::optional<std::string> id) {
    // Both holders must name the same profile. The id is copied into the first and moved into the
    // second, so the two calls cannot trade places as written.
    StartupCache::setProfileId(id);
    TokenStorage::selectPreferenceProfile(std::move(id));
  }
  // A container over `meta`, kept watching the cell.
  void open() {
    // The override captures its own copy of the pointer, so a test that assigns a new meta affects
    // only containers opened afterwards.
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(menuCustomizationAppMetaProvider.overrideWith(
        [m = meta](state::Ref&) -> std::shared_ptr<AppMetaStorage> { return m; }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    subscription = container->listen(menuCustomizationProvider,
                                     [](const state::AsyncValue<MenuCustomization>&) {});
  }
  // Waits for the load to finish, whereas now() gives what is published at this moment, which is
  // what the tests of immediate changes need.
  MenuCustomization loaded() { return await(container->read(menuCustomizationProvider.future())); }
  std::optional<MenuCustomization> now() {
    return container->read(menuCustomizationProvider).valueOrNull();
  }
  MenuCustomizationNotifier& notifier() {
    return container->read(menuCustomizationProvider.notifier());
  }
  // Starts from `menu` as the profile's stored value.
  void openWith(const MenuCustomization& menu) {
    // The preference is stored and the profile selected before open(), because listening starts
    // the load. The final check makes sure that a test really starts from the given menu.
    configure({{kMenuPrefOfP1, menu.toJson()}});
    useProfile(kMenuP1);
    open();
    ASSERT_EQ(loaded(), menu);
  }

  std::shared_ptr<test::MemoryAppMeta> meta = std::make_shared<test::MemoryAppMeta>();
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription subscription;
};

TEST_F(MenuCustomizationCells, LoadsFromTheProfileElseSeedsTheLegacyClaimantOnce) {
  // The two values differ from each other and from the default, so the loaded result shows which
  // place it came from.
  const MenuCustomization mine = menuWith({live, home}, {movies});
  const MenuCustomization legacy = menuWith({series}, {}, {lists});
  struct Case {
    const char* name;
    std::map<std::string, std::string> stored;
    std::optional<std::string> profile;
    // Whether the app-meta storage holds the legacy arrangement; metaFails makes reading it fail
    // even though the row is there.
    bool metaRow;
    bool metaFails;
    MenuCustomization expected;
    bool seeded;  // the profile's preference holds the legacy value afterwards
  };
  // The claimant entry decides who may take over the legacy row: with "p9" stored there, the
  // selected profile gets the default although the row exists.
  const Case cases[] = {
      {"the profile's own value wins",
       {{kMenuPrefOfP1, mine.toJson()}},
       kMenuP1,
       true,
       false,
       mine,
       false},
      {"the legacy claimant is seeded from the app-meta row",
       {{"profile_pref_legacy_claimant", kMenuP1}},
       kMenuP1,
       true,
       false,
       legacy,
       true},
      {"another profile keeps the default",
       {{"profile_pref_legacy_claimant", "p9"}},
       kMenuP1,
       true,
       false,
       {},
       false},
      {"without a profile the app-meta row", {}, std::nullopt, true, false, legacy, false},
      {"an unreadable app-meta row gives the default",
       {{"profile_pref_legacy_claimant", kMenuP1}},
       kMenuP1,
       true,
       true,
       {},
       false},
      {"nothing stored", {}, kMenuP1, false, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.stored);
    useProfile(c.profile);
    // New storage for each case, so neither a row nor the failure switch carries over from the one
    // before.
    meta = std::make_shared<test::MemoryAppMeta>();
    if (c.metaRow) meta->rows[kMenuCustomizationMetaKey] = legacy.toJson();
    meta->failReads = c.metaFails;
    open();
    EXPECT_EQ(loaded(), c.expected);
    if (c.profile) {
      // Without seeding, the preference holds either the profile's own value or nothing, and both
      // differ from the legacy JSON. With no profile there is no preference to look at.
      EXPECT_EQ(stored(kMenuPrefOfP1) == legacy.toJson(), c.seeded);
    }
    subscription = {};
    await(container->dispose());
    container.reset();
  }
}

TEST_F(MenuCustomizationCells, AChangeIsTheValueAtOnceThenStoredInBothPlaces) {
  openWith({});
  // Not awaited yet, so the next check sees the state between publishing and storing.
  auto writing = notifier().toggleVisibility(lists, kMenuDesktopOffer, true);
  const MenuCustomization shown = menuWith({}, {}, {lists});
  EXPECT_EQ(now(), shown);  // before any write finished
  await(std::move(writing));
  EXPECT_EQ(stored(kMenuPrefOfP1), shown.toJson());
  EXPECT_EQ(meta->rows[kMenuCustomizationMetaKey], shown.toJson());
  // Two quick changes both count: the second starts from the first.
  auto first = notifier().reorder(0, 2, kMenuDesktopOffer);
  auto second = notifier().toggleVisibility(series, kMenuDesktopOffer, false);
  await(std::move(first));
  await(std::move(second));
  // The target index counts positions before the removal: moving home from 0 to 2 puts it in front
  // of series, so it ends at index 1. The second call hides series on top of that, and the stored
  // value must contain both changes.
  const MenuCustomization both =
      menuWith({movies, home, series, live, lists, search, calendar}, {series}, {lists});
  EXPECT_EQ(now(), both);
  EXPECT_EQ(stored(kMenuPrefOfP1), both.toJson());
  // Reset: the default at once, and stored.
  await(notifier().reset());
  EXPECT_EQ(now(), MenuCustomization{});
  EXPECT_EQ(meta->rows[kMenuCustomizationMetaKey], MenuCustomization{}.toJson());
}

TEST_F(MenuCustomizationCells, AFailedWriteIsLoggedAndKeepsThePublishedValue) {
  openWith({});
  meta->failWrites = true;
  // The app-meta row fails: the profile's preference is still written.
  EXPECT_NO_THROW(await(notifier().toggleVisibility(series, kMenuDesktopOffer, false)));
  const MenuCustomization hidden = menuWith({}, {series});
  EXPECT_EQ(now(), hidden);
  EXPECT_EQ(stored(kMenuPrefOfP1), hidden.toJson());
  // Uses count because operator[] would insert the very row whose absence is checked.
  EXPECT_EQ(meta->rows.count(kMenuCustomizationMetaKey), 0u);
  // The next change starts from the published value.
  meta->failWrites = false;
  await(notifier().toggleVisibility(live, kMenuDesktopOffer, false));
  // The row now has series as well as live, so the change whose write failed reaches it with the
  // next successful one.
  EXPECT_EQ(meta->rows[kMenuCustomizationMetaKey], menuWith({}, {series, live}).toJson());
}

TEST_F(MenuCustomizationCells, ReorderMovesInsideTheShownItemsAndKeepsTheOthersInPlace) {
  struct Case {
    const char* name;
    std::vector<AppMenuItem> order;
    std::vector<AppMenuItem> shown;
    // Both are indexes into the shown items, not into the full order. The target may equal the
    // number of shown items, which means the end.
    int from, to;
    // Left empty when the order must stay as it started.
    std::vector<AppMenuItem> expected;
  };
  // In the third case the shown items are home, movies, series, live, lists. Moving index 2 to 4
  // puts series after live, giving home, movies, live, series, lists. These fill the shown slots
  // of the full order in turn, so search keeps index 3 between live and series. In the last case
  // index 5 is past the five offered items, whose valid range is 0 to 4.
  const Case cases[] = {
      {"first of five to the end",
       {},
       kMenuDesktopOffer,
       0,
       5,
       {movies, series, live, lists, home, search, calendar}},
      {"last of five to the front",
       {},
       kMenuDesktopOffer,
       4,
       0,
       {lists, home, movies, series, live, search, calendar}},
      {"one step down past an entry this layout does not offer",
       {home, movies, series, search, live, lists, calendar},
       kMenuDesktopOffer,
       2,
       4,
       {home, movies, live, search, series, lists, calendar}},
      {"one step up on TV",
       {},
       kMenuTvOffer,
       6,
       5,
       {home, movies, series, live, lists, calendar, search}},
      {"an index outside the list changes nothing", {}, kMenuDesktopOffer, 5, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hidden calendar is there to show that reordering leaves the hidden set alone, even in
    // the TV case that moves the calendar itself.
    const MenuCustomization start = menuWith(c.order, {calendar});
    // meta is shared by the cases, but a row left by an earlier one has no effect, since the
    // profile's own preference wins.
    openWith(start);
    await(notifier().reorder(c.from, c.to, c.shown));
    EXPECT_EQ(now()->order, c.expected.empty() ? start.order : c.expected);
    EXPECT_EQ(now()->hidden, MenuItemSet{calendar});
    subscription = {};
    await(container->dispose());
    container.reset();
  }
}

TEST_F(MenuCustomizationCells, ToggleShowsAndHidesButNeverTheLastVisibleEntryOrTab) {
  struct Case {
    const char* name;
    MenuCustomization start;
    std::vector<AppMenuItem> offer;
    AppMenuItem item;
    // Whether the entry is hidden as long as the user has made no choice. It decides how an
    // untouched entry toggles: lists with true becomes explicitly shown, movies with false becomes
    // hidden.
    bool defaultHidden;
    MenuItemSet hidden, shown;
  };
  // Hidden outranks shown: lists hidden again sits in both sets. In the last tab case lists is
  // still visible, yet home may not be hidden, so a visible entry that is not a tab does not
  // satisfy the tab rule. In the case after it only lists is left, and it stays too.
  const Case cases[] = {
      {"showing lists records it as shown", {}, kMenuDesktopOffer, lists, true, {}, {lists}},
      {"hiding it again keeps it as shown",
       menuWith({}, {}, {lists}),
       kMenuDesktopOffer,
       lists,
       true,
       {lists},
       {lists}},
      {"a hidden series is shown",
       menuWith({}, {series}),
       kMenuDesktopOffer,
       series,
       false,
       {},
       {}},
      {"a shown movies is hidden", {}, kMenuDesktopOffer, movies, false, {movies}, {}},
      {"the last visible tab stays",
       menuWith({}, {movies, series, live}, {lists}),
       kMenuDesktopOffer,
       home,
       false,
       {movies, series, live},
       {lists}},
      {"the last visible entry stays",
       menuWith({}, {home, movies, series, live}, {lists}),
       kMenuDesktopOffer,
       lists,
       true,
       {home, movies, series, live},
       {lists}},
      {"the calendar on TV", {}, kMenuTvOffer, calendar, true, {}, {calendar}},
      {"search on TV", {}, kMenuTvOffer, search, false, {search}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openWith(c.start);
    await(notifier().toggleVisibility(c.item, c.offer, c.defaultHidden));
    // Whole sets are compared, so a refused toggle must leave both exactly as they were.
    EXPECT_EQ(now()->hidden, c.hidden);
    EXPECT_EQ(now()->explicitlyShown, c.shown);
    EXPECT_EQ(now()->order, c.start.order);
    subscription = {};
    await(container->dispose());
    container.reset();
  }
}

TEST_F(MenuCustomizationCells, ANewSelectedProfileLoadsItsOwnArrangement) {
  const MenuCustomization first = menuWith({live}, {movies});
  const MenuCustomization second = menuWith({series}, {}, {lists});
  configure({{kMenuPrefOfP1, first.toJson()}, {kMenuPrefOfP2, second.toJson()}});
  // Opened with no start-up profile, so the arrangement has to follow the selection made through
  // the provider.
  open();
  container->read(selectedProfileIdProvider.notifier()).select(kMenuP1);
  EXPECT_EQ(loaded(), first);
  container->read(selectedProfileIdProvider.notifier()).select(kMenuP2);
  EXPECT_EQ(loaded(), second);
  // A change is stored for the profile now selected.
  await(notifier().reset());
  EXPECT_EQ(stored(kMenuPrefOfP2), MenuCustomization{}.toJson());
  // The reset under the second profile must not touch what the first one stored.
  EXPECT_EQ(stored(kMenuPrefOfP1), first.toJson());
}

}  // namespace
}  // namespace ombrix
