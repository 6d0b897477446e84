// The TV guide over replaced cells on a fake clock: what a selection
// reads, its states and messages, the banner, the now-playing previews and
// their expiry, the sidebar's and the panel's rules; then the real scene
// under the TV flag, driven by the remote's keys.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/kit/live_channel_quick_actions.h"
#include "app/live/tv_epg_guide_model.h"
#include "core/preferences/token_storage.h"
#include "providers/category_page_cells.h"
#include "providers/epg_preview_cells.h"
#include "providers/favorite_views_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_discovery_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using test::processEventsUntil;

// Half past the hour, so that a preview ending 30 minutes later ends at 20:00 exactly. The expiry
// test steps the clock by 29 minutes and then by 1 to stand on each side of that end.
const DateTime kGuideNow = DateTime::utc(2026, 3, 10, 19, 30);

// The source id is fixed to "s1", the same one `publish` writes under, so that a published
// programme and a channel meet on source and `tvgId`. An empty `tvgId` leaves the field unset, and
// such a channel takes no preview.
Channel guideChannel(const std::string& id, const std::string& tvgId = "") {
  Channel c{.id = id, .sourceId = "s1", .name = "Channel " + id, .type = "live"};
  if (!tvgId.empty()) c.tvgId = tvgId;
  return c;
}

// Without `members` the category has no merged ids at all, which is not the same as an empty list.
// `own` fills the channels that an add-on category carries itself; for other categories it stays
// empty, so `channelCount` is 0 and the channels come from a page in `GuidePages`.
CategoryWithChannels guideCategory(std::string id, std::string name,
                                   std::optional<std::vector<std::string>> members = std::nullopt,
                                   const std::vector<Channel>& own = {}) {
  CategoryWithChannels c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.type = "live";
  c.mergedCategoryIds = std::move(members);
  for (const Channel& ch : own) c.channels.push_back(std::make_shared<const Channel>(ch));
  c.channelCount = static_cast<int64_t>(own.size());
  return c;
}

// What the replaced page notifiers serve and what they were asked. They hold a plain pointer to it
// and read it on each build, so a test changes `more`, `fail` or `channels` before the selection
// or retry that should see the change.
struct GuidePages {
  std::map<std::string, std::vector<Channel>> channels;
  // The keys of the pages read, in order and one entry per build. A build that then fails is
  // counted as well.
  std::vector<std::string> merged;
  std::vector<std::string> single;
  bool more = false;
  bool fail = false;
};

// With `more` the total is 40 above the channels handed out: 3 channels give a total of 43. A test
// can so tell a count taken from the page from the size of the shown list.
CategoryPage guidePageOf(const std::vector<Channel>& channels, bool more) {
  CategoryPage page;
  for (const Channel& c : channels) page.channels.push_back(std::make_shared<const Channel>(c));
  page.totalCount = static_cast<int64_t>(channels.size()) + (more ? 40 : 0);
  page.hasMore = more;
  return page;
}

// Serves merged categories from `GuidePages` under the key the guide asks for, in place of the
// real page read.
class GuideMergedPages : public MergedLiveCategoryPageNotifier {
 public:
  // The base class is initialised before the members, so it gets its copy of `key` before the
  // string is moved into `key_`.
  GuideMergedPages(std::string key, GuidePages* pages)
      : MergedLiveCategoryPageNotifier(key), key_(std::move(key)), pages_(pages) {}
  QCoro::Task<CategoryPage> build(state::Ref&) override {
    // Logged ahead of the failure check, so that a read that throws still leaves its entry.
    pages_->merged.push_back(key_);
    // `build` is a coroutine: the exception is kept in its task and reaches whoever awaits it, not
    // the code that calls `build`.
    if (pages_->fail) throw std::runtime_error("offline");
    // Indexing the map adds an empty entry for an unknown key, so a category without prepared
    // channels gives an empty page instead of an error.
    co_return guidePageOf(pages_->channels[key_], pages_->more);
  }

 private:
  std::string key_;
  GuidePages* pages_;
};

// The same for single categories. The key is a struct here, and only its `categoryId` picks the
// channels and goes into the log.
class GuideSinglePages : public CategoryPageNotifier {
 public:
  GuideSinglePages(CategoryPageKey key, GuidePages* pages)
      : CategoryPageNotifier(key), key_(std::move(key)), pages_(pages) {}
  QCoro::Task<CategoryPage> build(state::Ref&) override {
    pages_->single.push_back(key_.categoryId);
    if (pages_->fail) throw std::runtime_error("offline");
    co_return guidePageOf(pages_->channels[key_.categoryId], pages_->more);
  }

 private:
  CategoryPageKey key_;
  GuidePages* pages_;
};

// Holds a guide model over a provider container whose catalogue, favourites, profile, discovery
// and page providers are overridden to read the fixture's own fields. A test adjusts those fields,
// calls `open` for the model and, where keys matter, `show` for the QML scene around it; the
// guide's callbacks write into `opened`, `actions` and `cycles`. Data already read stays cached in
// the container, so a later change to a field needs an invalidation, a retry or a selection not
// read before.
class TvGuide : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare messages and badges as English text, so the language is set before the
    // guide is made.
    AppLocalizations::instance().setLocale({"en", ""});
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    // One category for each way of reading: two members to merge, a category listing only itself,
    // an add-on that brings its channels, and one with neither members nor channels.
    categories = {guideCategory("merged:news", "News", std::vector<std::string>{"b", "a"}),
                  guideCategory("c7", "Sport", std::vector<std::string>{"c7"}),
                  guideCategory("stremio-live:tv", "Add-on TV", std::nullopt,
                                {guideChannel("x1"), guideChannel("x2")}),
                  guideCategory("c9", "Empty")};
    // The key is "a,b" although the category lists its members as b, a: the guide sorts the ids
    // before joining them. Stored under "b,a" the channels would not be found.
    pages.channels["a,b"] = {guideChannel("n1", "t.n1"), guideChannel("n2")};
    pages.channels["c7"] = {guideChannel("s1", "t.s1"), guideChannel("s2"), guideChannel("s3")};
    favourites = {guideChannel("f1")};
    std::vector<state::ProviderOverride> overrides;
    // The lambda reads the fixture through `this` each time the provider builds, so a test can
    // edit `categories` or set `categoriesFail` and then have the provider read again.
    overrides.push_back(liveDirectCategoriesProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<std::vector<CategoryWithChannels>> {
          if (categoriesFail) throw std::runtime_error("offline");
          // A copy: the fixture's list stays as it is.
          std::vector<CategoryWithChannels> listed = categories;
          co_return listed;
        }));
    overrides.push_back(tvGuideLiveFavoritesProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<ChannelListRef> {
          std::vector<Channel> listed = favourites;
          co_return std::make_shared<const std::vector<Channel>>(std::move(listed));
        }));
    // The live home's snapshot: nothing on air.
    overrides.push_back(currentProfileProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{.id = "p1"}; }));
    // The snapshot carries the same profile id, "p1", as the profile override above, so the two
    // agree.
    overrides.push_back(liveDiscoveryProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<LiveDiscoverySnapshotRef> {
          auto snapshot = std::make_shared<LiveDiscoverySnapshot>();
          snapshot->profileId = "p1";
          co_return snapshot;
        }));
    using MergedFamily =
        state::Family<state::AsyncNotifierProvider<MergedLiveCategoryPageNotifier>, std::string>;
    // The whole family is replaced, so every key gets a provider of its own. The inner lambda
    // captures `key` by copy: it runs later, when the notifier is made, and the reference passed
    // to the outer lambda may be gone by then.
    overrides.push_back(mergedLiveCategoryPageProvider.overrideWith(
        MergedFamily([this](state::ProviderId id, const std::string& key) {
          return state::AsyncNotifierProvider<MergedLiveCategoryPageNotifier>(
              std::move(id), state::autoDispose(),
              [this, key] { return std::make_shared<GuideMergedPages>(key, &pages); });
        })));
    using SingleFamily =
        state::Family<state::AsyncNotifierProvider<CategoryPageNotifier>, CategoryPageKey>;
    // The same replacement for single pages, whose family is keyed by `CategoryPageKey`.
    overrides.push_back(categoryPageProvider.overrideWith(
        SingleFamily([this](state::ProviderId id, const CategoryPageKey& key) {
          return state::AsyncNotifierProvider<CategoryPageNotifier>(
              std::move(id), state::autoDispose(),
              [this, key] { return std::make_shared<GuideSinglePages>(key, &pages); });
        })));
    // Made last, since the overrides are moved into it and none can be added to the vector
    // afterwards. The fake clock goes in here and into the guide's services, so both run on the
    // same time.
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }
  // Users go before what they use: the scene has a pointer to the guide, and the guide has one to
  // the container. The container's disposal is asynchronous and is awaited, so that it is over
  // before the token storage is reset.
  void TearDown() override {
    scene.reset();
    guide.reset();
    test::await(container->dispose());
    TokenStorage::resetForTesting();
  }

  // The guide's real view around `guide`, at 1920 × 1080.
  void show() {
    // The root declares `guideModel` as required, so it has to be given with the initial
    // properties when the scene is created. It is a plain pointer taken from `guide`, which means
    // that `open` has to run before `show`.
    scene = std::make_unique<test::QuickScene>(
        engine, QByteArray(R"(
import QtQuick
import Ombrix.Live
FocusScope {
    id: root
    required property TvEpgGuideModel guideModel
    focus: true
    TvEpgGuide { anchors.fill: parent; model: root.guideModel; focus: true }
})"),
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/live/TvGuideUnderTest.qml")),
        1920, 1080, QVariantMap{{"guideModel", QVariant::fromValue(guide.get())}});
    // A fatal failure here leaves only this helper. The tests therefore wrap the call in
    // `ASSERT_NO_FATAL_FAILURE`, or they would go on with a scene that has no root.
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->frame();
    scene->settle();
  }
  // Presses `key` and waits for the focus to settle after the next frames.
  void key(int qtKey) {
    scene->tap(qtKey);
    // A fixed number of rounds, with no condition to wait for. Where the focus may need longer,
    // for instance until tiles exist, the tests follow up with `focusOn`.
    for (int i = 0; i < 3; ++i) {
      scene->frame();
      scene->settle();
    }
  }
  // Draws a frame at each poll, so that a focus change that depends on a new frame can come about
  // while waiting. The result is false when the wait ends without that name in focus.
  bool focusOn(const QString& name) {
    return processEventsUntil([&] {
      scene->frame();
      return scene->focusedName() == name;
    });
  }

  // Makes the model, sets the mode before activating it so that the first read already runs in
  // that mode, and returns once loading is over. The fixture owns the model: the reference is
  // valid until `TearDown` or another `open`.
  TvEpgGuideModel& open(LiveDisplayMode mode = LiveDisplayMode::list) {
    TvEpgGuideServices services;
    services.container = container.get();
    services.clock = &clock;
    // Only counts the request and sets no mode itself; tests that need another mode call
    // `setDisplayMode`.
    services.cycleDisplayMode = [this] { ++cycles; };
    // Written as channel id, size of the list passed along, and category, with "-" for no
    // category: "n2/2/a,b" is channel n2 out of a list of 2 in the merged category a,b.
    services.openChannel = [this](const Channel& channel, const std::vector<Channel>& list,
                                  const std::string&, const std::optional<std::string>& category) {
      opened.push_back(channel.id + "/" + std::to_string(list.size()) + "/" +
                       category.value_or("-"));
    };
    services.channelActions = [this](const Channel& channel,
                                     const std::optional<std::string>& category) {
      actions.push_back(channel.id + "/" + category.value_or("-"));
    };
    guide = std::make_unique<TvEpgGuideModel>(std::move(services));
    guide->setDisplayMode(mode);
    guide->setActive(true);
    settle();
    return *guide;
  }
  // The result of the wait is dropped on purpose: if loading never ends, the expectation after the
  // call fails and names the view. The passes below also let work queued by the finished load run.
  void settle() {
    (void)processEventsUntil([&] { return guide->view() != TvEpgGuideModel::View::loading; });
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Puts one programme into the preview provider as a stored row. The title doubles as the row's
  // id, so two programmes in one test need different titles. Events are processed at the end, so
  // the guide has seen the change when this returns.
  void publish(const std::string& tvgId, DateTime start, DateTime end, const std::string& title) {
    LocalEpgProgramsRowPatch row;
    row.id = title;
    row.sourceId = "s1";
    row.tvgId = tvgId;
    row.title = title;
    row.startTime = start;
    row.endTime = end;
    container->read(epgPreviewProvider.notifier()).publish("s1", {row});
    QCoreApplication::processEvents();
  }

  // The first member, so the override is in place before the others are built and is taken back
  // after they are destroyed.
  test::TvModeOverride tvMode;
  // Stands before the container and the guide, which are given this clock: members are destroyed
  // in reverse order, so it outlives them both.
  FakeClock clock{kGuideNow};
  std::vector<CategoryWithChannels> categories;
  std::vector<Channel> favourites;
  GuidePages pages;
  bool categoriesFail = false;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<TvEpgGuideModel> guide;
  // Stands before `scene`, which is built on this engine and has to be destroyed ahead of it.
  test::QmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
  std::vector<std::string> opened;
  std::vector<std::string> actions;
  int cycles = 0;
};

// ---- Selection ----

TEST(TvGuideRules, EffectiveSelectionAndWhatItReads) {
  using K = TvGuideSelection::Kind;
  // The add-on category has member ids p and q here, to show that its kind wins over them: its
  // page key stays its own id and does not become "p,q".
  const std::vector<CategoryWithChannels> listed = {
      guideCategory("merged:news", "News", std::vector<std::string>{"b", "a"}),
      guideCategory("c7", "Sport", std::vector<std::string>{"c7"}), guideCategory("c8", "Kids"),
      guideCategory("stremio-live:tv", "Add-on TV", std::vector<std::string>{"p", "q"})};
  // One selected id and what must come of it. An empty `pageKey` belongs to Home and favourites,
  // which read no category page.
  struct Case {
    std::optional<std::string> selected;
    K kind;
    std::string id;
    std::string pageKey;
    std::optional<std::string> liveCategoryId;
  };
  // No selection and an id not in the list both end at Home, and the resulting id is Home's, not
  // the one asked for. A category without members (c8) is treated like one listing only itself
  // (c7).
  const Case cases[] = {
      {std::nullopt, K::home, "__live_home__", "", std::nullopt},
      {"gone", K::home, "__live_home__", "", std::nullopt},
      {"__live_favorites__", K::favorites, "__live_favorites__", "", std::nullopt},
      {"c7", K::single, "c7", "c7", "c7"},
      {"c8", K::single, "c8", "c8", "c8"},
      {"merged:news", K::merged, "merged:news", "a,b", "a,b"},
      {"stremio-live:tv", K::addon, "stremio-live:tv", "stremio-live:tv", "stremio-live:tv"},
  };
  for (const Case& c : cases) {
    const TvGuideSelection s = tvGuideSelection(c.selected, listed);
    EXPECT_EQ(s.kind, c.kind) << c.selected.value_or("none");
    EXPECT_EQ(s.id, c.id);
    EXPECT_EQ(s.pageKey, c.pageKey);
    EXPECT_EQ(s.liveCategoryId, c.liveCategoryId);
  }
  // Before the categories arrive every category falls back to Home.
  EXPECT_EQ(tvGuideSelection("c7", {}).kind, K::home);
  // Hours and minutes are padded to two digits, and the time is a local one.
  EXPECT_EQ(tvGuideTime(DateTime::local(2026, 3, 10, 7, 5)), "07:05");
}

TEST_F(TvGuide, CategoriesReadTheirPagesAndOnlyPagesAskForMore) {
  pages.more = true;
  TvEpgGuideModel& g = open();
  EXPECT_EQ(g.view(), TvEpgGuideModel::View::home);
  EXPECT_FALSE(g.bannerShown());

  // The first category read through a page. `settle` has to follow each selection, because the
  // page arrives asynchronously.
  g.selectCategory("c7");
  settle();
  EXPECT_EQ(pages.single, (std::vector<std::string>{"c7"}));
  EXPECT_EQ(g.view(), TvEpgGuideModel::View::panel);
  EXPECT_TRUE(g.hasMore());
  // The page's total, 3 channels plus the 40 that `more` adds, and not the number of channels
  // loaded.
  EXPECT_EQ(g.count(), 43);

  g.selectCategory("merged:news");
  settle();
  EXPECT_EQ(pages.merged, (std::vector<std::string>{"a,b"}));
  EXPECT_EQ(g.shownChannels()->size(), 2u);

  g.selectCategory("stremio-live:tv");
  settle();
  // False although `pages.more` is still set: an add-on category shows the channels it came with
  // and reads no page that could have more.
  EXPECT_FALSE(g.hasMore());
  EXPECT_EQ(g.count(), 2);
  EXPECT_EQ(g.shownChannels()->size(), 2u);

  g.selectCategory("__live_favorites__");
  settle();
  EXPECT_FALSE(g.hasMore());
  // Favourites have no count at all, as opposed to a count of 0.
  EXPECT_EQ(g.count(), std::nullopt);
  ASSERT_EQ(g.shownChannels()->size(), 1u);
  // The panel's last row asks nothing here.
  g.panel()->verticalMove(0, true);
  // Still one single and one merged read, so neither the add-on category nor the favourites went
  // through a page.
  EXPECT_EQ(pages.single.size() + pages.merged.size(), 2u);

  // No channels are prepared for c9, but `pages.more` makes its page report a total of 40 and more
  // to come. The empty view thus depends on the channels at hand, not on the total.
  g.selectCategory("c9");
  settle();
  EXPECT_EQ(g.view(), TvEpgGuideModel::View::empty);
  EXPECT_EQ(g.message(), "No channels in this category.");
  favourites.clear();
  // The favourites were read before and are cached; without the invalidation the guide would still
  // show f1.
  container->invalidate(tvGuideLiveFavoritesProvider);
  g.selectCategory("__live_favorites__");
  settle();
  EXPECT_EQ(g.message(), "No favorites yet");

  // A category that leaves the catalogue shows Home, its id kept.
  g.selectCategory("c7");
  settle();
  // Index 1 is c7, the category selected just now.
  categories.erase(categories.begin() + 1);
  container->invalidate(liveDirectCategoriesProvider);
  settle();
  EXPECT_EQ(g.view(), TvEpgGuideModel::View::home);
  // The effective selection is worked out from the stored id and the current list. The stored id
  // survives the loss of its category, while the selection made from it carries no live category
  // any more.
  EXPECT_EQ(g.selection().liveCategoryId, std::nullopt);
  EXPECT_EQ(g.selectedCategoryId(), "c7");
}

TEST_F(TvGuide, ChannelsOpenWithTheShownListAndTheLiveCategory) {
  TvEpgGuideModel& g = open(LiveDisplayMode::epg);
  g.selectCategory("merged:news");
  settle();
  // In the programme mode a category with channels shows the guide view and has a grid; in the
  // list and grid modes the same category gives the panel view.
  ASSERT_EQ(g.view(), TvEpgGuideModel::View::guide);
  ASSERT_NE(g.grid(), nullptr);
  g.openChannel(*g.shownChannels()->at(1));
  g.openChannelQuickActions(*g.shownChannels()->at(0));
  g.selectCategory("__live_favorites__");
  settle();
  g.openChannel(*g.shownChannels()->at(0));
  // Favourites belong to no live category, so f1 is opened with "-", while n2 carries the merged
  // key and not the id "merged:news".
  EXPECT_EQ(opened, (std::vector<std::string>{"n2/2/a,b", "f1/1/-"}));
  EXPECT_EQ(actions, (std::vector<std::string>{"n1/a,b"}));
}

TEST_F(TvGuide, FailuresNameTheirSelectionAndRetryReadsAgain) {
  // Set before `open`, which makes the first read of the categories.
  categoriesFail = true;
  TvEpgGuideModel& g = open();
  EXPECT_EQ(g.view(), TvEpgGuideModel::View::failed);
  EXPECT_EQ(g.message(), "Failed to load content");
  categoriesFail = false;
  g.retry();
  settle();
  EXPECT_EQ(g.view(), TvEpgGuideModel::View::home);

  // Now the categories load and only the page fails, which gives the message for a category
  // instead of the one for the whole content.
  pages.fail = true;
  g.selectCategory("c7");
  settle();
  EXPECT_EQ(g.view(), TvEpgGuideModel::View::failed);
  EXPECT_EQ(g.message(), "Failed to load category");
  pages.fail = false;
  g.retry();
  settle();
  EXPECT_EQ(g.view(), TvEpgGuideModel::View::panel);
  // The failed read and the one made by the retry, which shows that the retry asked for the page
  // again and did not reuse the error.
  EXPECT_EQ(pages.single.size(), 2u);
}

TEST_F(TvGuide, SelectingResetsRowAndBannerAndOnlyTheFirstListSeeds) {
  TvEpgGuideModel& g = open(LiveDisplayMode::epg);
  // Home shows no channel list, so nothing has seeded the banner yet.
  EXPECT_FALSE(g.bannerHasChannel());
  g.selectCategory("c7");
  settle();
  // The first list seeds the banner with its first channel.
  ASSERT_TRUE(g.bannerHasChannel());
  EXPECT_EQ(g.previewChannel()->id, "s1");
  EXPECT_EQ(g.bannerLine(), "Live broadcast");
  EXPECT_EQ(g.bannerBadge(), "LIVE");

  // The grid reports a selection: row and banner follow it.
  g.gridSelectionChanged(1, *g.shownChannels()->at(1), std::nullopt);
  EXPECT_EQ(g.focusedRow(), 1);
  EXPECT_EQ(g.previewChannel()->id, "s2");

  // Even the current category: row 0, "Select a channel" until a report.
  g.selectCategory("c7");
  settle();
  EXPECT_EQ(g.focusedRow(), 0);
  EXPECT_FALSE(g.bannerHasChannel());
  g.selectCategory("merged:news");
  settle();
  // The list of the merged category is new too, but the one seeding is used up: the banner waits
  // for a report.
  EXPECT_FALSE(g.bannerHasChannel());

  // A programme that is not on air: its start time as the badge.
  g.setDisplayMode(LiveDisplayMode::list);
  settle();
  // In the list layout a tile that gains focus takes the part of the grid's report and moves the
  // banner to its channel. n2 has no programme, and the banner then counts as live.
  g.panel()->tiles()->focusGained(1);
  EXPECT_EQ(g.previewChannel()->id, "n2");
  EXPECT_TRUE(g.bannerLive());
}

TEST_F(TvGuide, BannerTimesAreHoursAndMinutesAndTheBadgeFollowsTheAiring) {
  // On air from 19:15 to 20:15: at 19:30, 15 of the 60 minutes have passed, which is the 0.25
  // expected of the progress below.
  EpgProgram airing{.id = "a", .title = "News"};
  airing.startTime = kGuideNow.add(-std::chrono::minutes(15));
  airing.endTime = kGuideNow.add(std::chrono::minutes(45));
  // Set before the guide opens, since the page copies the channels when it is built; a later
  // change would not reach the list on show.
  pages.channels["c7"][0].epg = ChannelEpg{.currentProgram = airing};
  TvEpgGuideModel& g = open(LiveDisplayMode::epg);
  g.selectCategory("c7");
  settle();
  EpgProgram later{.id = "m", .title = "Match"};
  // Given in local time because the banner's texts are compared as local hours and minutes.
  later.startTime = DateTime::local(2026, 3, 10, 21, 0);
  later.endTime = DateTime::local(2026, 3, 10, 22, 45);
  later.description = "Final";
  g.gridSelectionChanged(0, *g.shownChannels()->at(0), later);
  EXPECT_FALSE(g.bannerLive());
  EXPECT_EQ(g.bannerBadge(), "21:00");
  EXPECT_EQ(g.bannerLine(), "Match  21:00 - 22:45");
  EXPECT_EQ(g.bannerDescription(), "Final");
  // A negative progress stands for no progress bar, which keeps it apart from a programme that has
  // just begun at 0.
  EXPECT_LT(g.bannerProgress(), 0);
  // On air: the badge reads live, with the progress bar.
  g.gridSelectionChanged(0, *g.shownChannels()->at(0), airing);
  EXPECT_TRUE(g.bannerLive());
  EXPECT_EQ(g.bannerBadge(), "LIVE");
  EXPECT_NEAR(g.bannerProgress(), 0.25, 0.01);
  // Without a programme: the channel's current one.
  g.gridSelectionChanged(0, *g.shownChannels()->at(0), std::nullopt);
  // Only the title and the two spaces after it are compared: the airing was set from a UTC
  // instant, so the hours printed behind it depend on the time zone of the machine.
  EXPECT_EQ(g.bannerLine().left(6), "News  ");
}

TEST_F(TvGuide, APreviewEndingAt20RebuildsAt20AndTheListStaysOneObjectMeanwhile) {
  TvEpgGuideModel& g = open(LiveDisplayMode::list);
  g.selectCategory("c7");
  settle();
  // Kept for comparing by pointer. The expectations below are about which list object is shown,
  // not only about equal contents.
  const ChannelRefList plain = g.shownChannels();
  publish("t.s1", kGuideNow.add(-std::chrono::minutes(30)), kGuideNow.add(std::chrono::minutes(30)),
          "Evening news");
  const ChannelRefList withPreview = g.shownChannels();
  ASSERT_NE(withPreview, plain);
  ASSERT_TRUE(withPreview->at(0)->epg && withPreview->at(0)->epg->currentProgram);
  EXPECT_EQ(withPreview->at(0)->epg->currentProgram->title, "Evening news");
  // The banner follows the fresh channel of its id.
  EXPECT_EQ(g.bannerLine().left(12), "Evening news");
  // Only the channel with a preview is replaced by a new object; s2 has no `tvgId` and stays the
  // very same one in both lists.
  EXPECT_EQ(withPreview->at(1), plain->at(1));

  // Nothing changes until 20:00: one list object.
  clock.advance(std::chrono::minutes(29));
  // It is 19:59. Leaving the guide and coming back gives it the occasion to apply the previews
  // again, and the same pointer shows that the cached list was used.
  g.setActive(false);
  g.setActive(true);
  EXPECT_EQ(g.shownChannels(), withPreview);
  // At 20:00 the guide applies again, without the ended preview.
  clock.advance(std::chrono::minutes(1));
  // The end is exclusive: at 20:00 sharp the preview no longer counts, and the guide is back at
  // the list object it had before. No call but the clock's step brings this about, so the timer
  // must have done it.
  EXPECT_EQ(g.shownChannels(), plain);
  EXPECT_FALSE(g.shownChannels()->at(0)->epg && g.shownChannels()->at(0)->epg->currentProgram);
}

// The part that lays previews over a channel list, on its own. It returns its input when no
// preview applies, caches the result for the same pair of objects, and runs a timer to the end of
// the preview.
TEST(TvGuideNowPlaying, SameObjectsGiveTheCachedListAndNoPreviewsTheInput) {
  FakeClock clock(kGuideNow);
  int expiries = 0;
  TvGuideNowPlaying nowPlaying(clock, [&] { ++expiries; });
  auto list = std::make_shared<const std::vector<ChannelRef>>(
      std::vector<ChannelRef>{std::make_shared<const Channel>(guideChannel("a", "t.a"))});
  auto none = std::make_shared<const EpgPreviewMap>();
  // The input pointer itself comes back, not a copy, and with nothing to expire no timer is
  // started.
  EXPECT_EQ(nowPlaying.apply(list, none), list);
  EXPECT_FALSE(nowPlaying.timerRunning());
  auto previews = std::make_shared<EpgPreviewMap>();
  EpgProgram p{.id = "p", .tvgId = "t.a", .title = "On air", .sourceId = "s1"};
  p.startTime = kGuideNow.add(-std::chrono::minutes(5));
  p.endTime = kGuideNow.add(std::chrono::minutes(10));
  (*previews)[LocalEpgRepository::batchKey("s1", "t.a")] = std::make_shared<const EpgProgram>(p);
  const EpgPreviewMapRef map = previews;
  const ChannelRefList applied = nowPlaying.apply(list, map);
  EXPECT_NE(applied, list);
  EXPECT_EQ(nowPlaying.apply(list, map), applied);
  EXPECT_TRUE(nowPlaying.timerRunning());
  // Exactly to the programme's end, when the timer fires.
  clock.advance(std::chrono::minutes(10));
  EXPECT_EQ(expiries, 1);
  // The map still contains the ended programme and both arguments are the same objects as before,
  // yet the cached list is not returned: expiry has to drop the cache as well as call back.
  EXPECT_EQ(nowPlaying.apply(list, map), list);
  EXPECT_FALSE(nowPlaying.timerRunning());
}

TEST_F(TvGuide, TheContentScopeUsesOnlyThePreviousKeyAndTheArrowsItSwallows) {
  TvEpgGuideModel& g = open(LiveDisplayMode::list);
  // The second argument moves the focus into the content along with the selection, which the
  // assertion below confirms.
  g.selectCategory("c7", true);
  settle();
  ASSERT_TRUE(g.contentFocused());
  // `used` is what `contentKey` must return. `returns` says whether the focus goes back to the
  // sidebar, seen both as a new focus request and as `contentFocused` turning false.
  struct Case {
    int key;
    bool descendantFocused;
    bool used;
    bool returns;
  };
  // The arrows are used even where they do nothing, so that they cannot carry the focus out of the
  // content. Enter is passed on, and so is Left while a descendant has the focus, because that
  // item handles it first.
  const Case cases[] = {
      {Qt::Key_Left, false, true, true},     {Qt::Key_Right, false, true, false},
      {Qt::Key_Up, false, true, false},      {Qt::Key_Down, false, true, false},
      {Qt::Key_Return, false, false, false}, {Qt::Key_Left, true, false, false},
  };
  for (const Case& c : cases) {
    // Selected anew in each round, since Left has taken the focus out of the content. The number
    // of requests is read only afterwards, so that a request made by this selection is not counted
    // for the key.
    g.selectCategory("c7", true);
    const int requests = g.focusRequest();
    EXPECT_EQ(g.contentKey(c.key, false, c.descendantFocused), c.used) << c.key;
    EXPECT_EQ(g.focusRequest() != requests, c.returns) << c.key;
    EXPECT_EQ(g.contentFocused(), !c.returns) << c.key;
  }
  // A failed view hands the previous key back even from its own button.
  pages.fail = true;
  g.selectCategory("merged:news", true);
  settle();
  ASSERT_EQ(g.view(), TvEpgGuideModel::View::failed);
  // The same key with a focused descendant went unused in the table above. In the failed view it
  // is used, or the retry button would hold the focus with no way back to the sidebar.
  EXPECT_TRUE(g.contentKey(Qt::Key_Left, false, true));
  EXPECT_FALSE(g.contentFocused());
}

// ---- Sidebar and panel rules ----

TEST(TvGuideSidebarRules, ScrollTargetsAndListRows) {
  using S = EpgCategorySidebarModel;
  // Position 6 while the list is scrolled below it: back to its top.
  EXPECT_EQ(S::entryTop(6), 283);
  // The arguments are the position, the current offset, the viewport's height and the largest
  // offset. The top of position 6 is 5 * 49 + 38 = 283, above the offset of 600, so the list
  // scrolls up to it.
  EXPECT_EQ(S::scrollTargetFor(6, 600, 400, 2000), 283);
  // Below the viewport: its bottom at the viewport's bottom.
  EXPECT_EQ(S::scrollTargetFor(12, 0, 400, 2000), 11 * 49 + 38 + 49 - 400);
  // Visible: no move; clamped to the extent.
  EXPECT_EQ(S::scrollTargetFor(3, 10, 400, 2000), 10);
  // Position 40 would need an offset of 39 * 49 + 38 + 49 - 400 = 1598, which is cut to the
  // largest one, 100.
  EXPECT_EQ(S::scrollTargetFor(40, 0, 400, 100), 100);
}

TEST(TvGuideSidebarRules, KeysSelectEnterAndReturnPositions) {
  std::vector<std::string> calls;
  EpgCategorySidebarModel::Services services;
  // A trailing "+" marks a selection that also asks to enter the content.
  services.onSelect = [&](const std::string& id, bool enter) {
    calls.push_back("select:" + id + (enter ? "+" : ""));
  };
  services.onEnterContent = [&] { calls.emplace_back("enter"); };
  services.onCycleDisplayMode = [&] { calls.emplace_back("cycle"); };
  EpgCategorySidebarModel sidebar(services);
  // Three fixed entries stand before the categories, so c1 is at position 3 and c2 at 4; the
  // positions passed below count from the display-mode entry at 0.
  sidebar.setCategories({guideCategory("c1", "One"), guideCategory("c2", "Two")});
  EXPECT_EQ(sidebar.itemIds(), (std::vector<std::string>{"__live_display_mode__", "__live_home__",
                                                         "__live_favorites__", "c1", "c2"}));
  // Up and down are used at both ends; the previous key without a rail is not.
  EXPECT_TRUE(sidebar.keyPressed(0, Qt::Key_Up, false));
  EXPECT_TRUE(sidebar.keyPressed(4, Qt::Key_Down, false));
  EXPECT_FALSE(sidebar.keyPressed(3, Qt::Key_Left, false));
  EXPECT_TRUE(sidebar.keyPressed(0, Qt::Key_Return, false));
  EXPECT_FALSE(sidebar.keyPressed(3, Qt::Key_Return, true));
  EXPECT_TRUE(sidebar.keyPressed(3, Qt::Key_Select, false));
  EXPECT_TRUE(sidebar.keyPressed(4, Qt::Key_Right, false));
  // Only three of the presses lead to a call. Enter on position 0 cycles the mode and selects
  // nothing, the Enter with the last argument set is ignored, and selecting c1 does not enter the
  // content.
  EXPECT_EQ(calls, (std::vector<std::string>{"cycle", "select:c1", "enter"}));
  // Back from the content: the entry it left; after a selection change the
  // selected one; an entry gone: Home.
  EXPECT_EQ(sidebar.restorePosition(std::nullopt), 4);
  // A changed selection outweighs the entry that was left, c2, so the return goes to c1 at
  // position 3.
  sidebar.setSelectedId("c1");
  EXPECT_EQ(sidebar.restorePosition(std::nullopt), 3);
  sidebar.setCategories({guideCategory("c2", "Two")});
  EXPECT_EQ(sidebar.restorePosition(std::nullopt), 1);
  // An id given by the caller is looked up first. With c1 gone, c2 has moved up to position 3.
  EXPECT_EQ(sidebar.restorePosition("c2"), 3);
}

TEST(TvGuidePanelRules, ColumnsMovesAndPaging) {
  // The number of columns follows the width, with at least 1. At 2036 it is still 4, as at the 836
  // used below, and with `false`, the list layout, it is 1 at any of these widths.
  EXPECT_EQ(TvLiveChannelsPanelModel::columnsFor(100, true), 1);
  EXPECT_EQ(TvLiveChannelsPanelModel::columnsFor(436, true), 2);
  EXPECT_EQ(TvLiveChannelsPanelModel::columnsFor(2036, true), 4);
  EXPECT_EQ(TvLiveChannelsPanelModel::columnsFor(2036, false), 1);

  int returns = 0;
  int more = 0;
  TvLiveChannelsPanelModel::Services services;
  services.onReturnToSidebar = [&] { ++returns; };
  services.onLoadMore = [&] { ++more; };
  TvLiveChannelsPanelModel panel(services);
  std::vector<ChannelRef> seven;
  seven.reserve(7);
  for (int i = 0; i < 7; ++i)
    seven.push_back(std::make_shared<const Channel>(guideChannel("p" + std::to_string(i))));
  // The last argument says whether more channels exist; it starts as false so that the first move
  // down in the last row must ask for nothing.
  panel.setChannels(std::make_shared<const std::vector<ChannelRef>>(seven), false);
  panel.setDisplayMode(LiveDisplayMode::grid);
  panel.setWidth(836);  // 4 columns: rows 0-3 and 4-6
  ASSERT_EQ(panel.columns(), 4);
  EXPECT_EQ(panel.horizontalTarget(3, true), std::nullopt);  // last column
  EXPECT_EQ(panel.horizontalTarget(6, true), std::nullopt);  // last channel
  EXPECT_EQ(panel.horizontalTarget(1, true), 2);
  EXPECT_EQ(panel.horizontalTarget(5, false), 4);
  panel.horizontalMove(4, false);  // first column: back to the sidebar
  EXPECT_EQ(returns, 1);
  // Up has no target in the first row. Down from 3 would be 7, one past the end, and lands on the
  // last channel, 6.
  EXPECT_EQ(panel.verticalTarget(1, false), std::nullopt);
  EXPECT_EQ(panel.verticalTarget(3, true), 6);  // onto the shorter last row
  EXPECT_EQ(panel.verticalTarget(5, false), 1);
  // Down in the last row asks for more only while more exist.
  panel.verticalMove(5, true);
  EXPECT_EQ(more, 0);
  // The same seven channels, now with more to come: that flag is the only difference between this
  // move down and the one before.
  panel.setChannels(
      panel.count() ? std::make_shared<const std::vector<ChannelRef>>(seven) : nullptr, true);
  panel.verticalMove(5, true);
  EXPECT_EQ(more, 1);
  // A scroll ending 299 px before the end asks; 300 px does not.
  panel.scrollEnded(1000, 701);
  EXPECT_EQ(more, 2);
  panel.scrollEnded(1000, 700);
  EXPECT_EQ(more, 2);
  // A new list without the entry channel: its first channel is the entry.
  EXPECT_EQ(panel.entryChannelId(), "p0");
  // Without p0 and p1 the remembered entry channel is gone, and p2 is the first one left.
  panel.setChannels(std::make_shared<const std::vector<ChannelRef>>(
                        std::vector<ChannelRef>(seven.begin() + 2, seven.end())),
                    false);
  EXPECT_EQ(panel.entryChannelId(), "p2");
  // The list layout: forward does nothing, backward always returns.
  panel.setDisplayMode(LiveDisplayMode::list);
  EXPECT_EQ(panel.horizontalTarget(0, true), std::nullopt);
  // Index 2 would have a neighbour to its left in the grid; in the single column of the list each
  // row is at the left edge.
  panel.horizontalMove(2, false);
  EXPECT_EQ(returns, 2);
}

// ---- The scene, by the remote's keys ----

TEST_F(TvGuide, SidebarKeysCycleTheModeSelectAndEnterTheContentAndComeBack) {
  open(LiveDisplayMode::list);
  ASSERT_NO_FATAL_FAILURE(show());
  ASSERT_TRUE(focusOn("live_sidebar___live_home__")) << scene->focusedName().toStdString();
  // Up from Home: the display-mode entry; up again is swallowed.
  key(Qt::Key_Up);
  // The display-mode entry is reached by moving, without being selected: the guide's selection is
  // still Home.
  EXPECT_TRUE(focusOn("live_sidebar___live_display_mode__"));
  key(Qt::Key_Up);
  EXPECT_EQ(scene->focusedName(), "live_sidebar___live_display_mode__");
  // Enter cycles the mode, the selection and the focus stay.
  key(Qt::Key_Return);
  // The callback in `open` only counts, so the layout on screen does not change under the focus
  // here.
  EXPECT_EQ(cycles, 1);
  EXPECT_EQ(guide->selection().id, "__live_home__");
  EXPECT_EQ(scene->focusedName(), "live_sidebar___live_display_mode__");
  // Down to Sport, select: the focus stays on it.
  for (int i = 0; i < 4; ++i) key(Qt::Key_Down);
  // Four steps down from the display-mode entry: Home, favourites, News, Sport.
  ASSERT_TRUE(focusOn("live_sidebar_c7"));
  key(Qt::Key_Return);
  EXPECT_EQ(guide->selection().id, "c7");
  // The tiles exist only once the page of c7 has been read, so they are waited for before the next
  // key is sent towards them.
  ASSERT_TRUE(processEventsUntil([&] { return scene->find("tvPanelTile-0") != nullptr; }));
  EXPECT_EQ(scene->focusedName(), "live_sidebar_c7");
  // Next: the first tile; down: the next; previous: back to Sport.
  key(Qt::Key_Right);
  ASSERT_TRUE(focusOn("tvPanelTile-0")) << scene->focusedName().toStdString();
  // Focus alone, without Enter, moves the banner's preview to the tile's channel.
  EXPECT_EQ(guide->previewChannel()->id, "s1");
  key(Qt::Key_Down);
  ASSERT_TRUE(focusOn("tvPanelTile-1"));
  EXPECT_EQ(guide->previewChannel()->id, "s2");
  key(Qt::Key_Left);
  ASSERT_TRUE(focusOn("live_sidebar_c7"));
  // In again: the tile it left; Enter opens its channel with the list.
  key(Qt::Key_Right);
  ASSERT_TRUE(focusOn("tvPanelTile-1"));
  key(Qt::Key_Return);
  // A single entry: the moves between tiles and the sidebar opened nothing. The list passed along
  // is the whole category of 3, not just the channel.
  EXPECT_EQ(opened, (std::vector<std::string>{"s2/3/c7"}));
}

// In Arabic the category sidebar stands at the start edge, the right one,
// and the content fills the rest up to it.
TEST_F(TvGuide, ArabicPutsTheSidebarAtTheRightEdgeAndTheContentBesideIt) {
  // Changed after `SetUp` has chosen English and before the scene is built, so that the layout is
  // mirrored from its first frame. It is put back at the end of the test, as the localisation
  // object is shared.
  AppLocalizations::instance().setLocale({"ar", ""});
  open(LiveDisplayMode::list);
  ASSERT_NO_FATAL_FAILURE(show());
  const auto rect = [&](const char* name) {
    QQuickItem* item = scene->find(QString::fromLatin1(name));
    // The lambda returns a value, so an ASSERT, which returns without one, cannot be used here. A
    // missing item is reported by its name and gives an empty rectangle instead of a null access.
    EXPECT_TRUE(item) << name;
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
  };
  EXPECT_EQ(rect("live_categories").right(), 1920);
  EXPECT_EQ(rect("live_content").left(), 0);
  // The two share an edge: the content neither runs under the sidebar nor leaves a gap beside it.
  EXPECT_EQ(rect("live_content").right(), rect("live_categories").left());
  AppLocalizations::instance().setLocale({"en", ""});
}

TEST_F(TvGuide, RetryKeepsTheFocusInTheContent) {
  categoriesFail = true;
  open(LiveDisplayMode::list);
  ASSERT_NO_FATAL_FAILURE(show());
  ASSERT_TRUE(focusOn("live_sidebar___live_home__"));
  // The categories themselves failed, so the error stands in the content while the sidebar still
  // has its fixed entries and holds the focus.
  ASSERT_EQ(guide->view(), TvEpgGuideModel::View::failed);
  key(Qt::Key_Right);
  ASSERT_TRUE(focusOn("errorStateRetry")) << scene->focusedName().toStdString();
  // Cleared before Enter is sent, because the retry reads the categories again at once.
  categoriesFail = false;
  key(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return guide->view() == TvEpgGuideModel::View::home; }));
  // The retry button has gone with the failed view. A key pressed now shows that the focus it had
  // went to the content and not to the sidebar, and that Down does not carry it away.
  key(Qt::Key_Down);
  QQuickItem* content = scene->find("live_content");
  ASSERT_TRUE(content);
  EXPECT_TRUE(content->hasActiveFocus()) << scene->focusedName().toStdString();
  EXPECT_TRUE(guide->contentFocused());
}

TEST_F(TvGuide, GridModeMovesAcrossColumnsAndTheProgrammeGridLeavesToTheSidebar) {
  // Replaced before the first read. Nine channels in four columns make rows 0-3 and 4-7 and a last
  // row with only 8, so there is a full row to move down into.
  pages.channels["c7"] = {};
  for (int i = 0; i < 9; ++i) pages.channels["c7"].push_back(guideChannel("g" + std::to_string(i)));
  open(LiveDisplayMode::grid);
  ASSERT_NO_FATAL_FAILURE(show());
  ASSERT_TRUE(focusOn("live_sidebar___live_home__"));
  // Three steps from Home: favourites, News, Sport.
  for (int i = 0; i < 3; ++i) key(Qt::Key_Down);
  ASSERT_TRUE(focusOn("live_sidebar_c7"));
  key(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return scene->find("tvPanelTile-0") != nullptr; }));
  EXPECT_EQ(guide->panel()->columns(), 4);
  key(Qt::Key_Right);
  ASSERT_TRUE(focusOn("tvPanelTile-0"));
  key(Qt::Key_Right);
  ASSERT_TRUE(focusOn("tvPanelTile-1"));
  key(Qt::Key_Down);
  // Straight down by one row of four: from 1 to 5.
  ASSERT_TRUE(focusOn("tvPanelTile-5"));
  // Two steps to the left from 5: the first goes to 4, the first column of its row, and the second
  // leaves the panel for the sidebar.
  key(Qt::Key_Left);
  key(Qt::Key_Left);
  ASSERT_TRUE(focusOn("live_sidebar_c7"));

  // The programme grid: in with next, out again with previous at its start.
  guide->setDisplayMode(LiveDisplayMode::epg);
  // The mode changes while the scene is up, with the same category selected, so the grid takes the
  // panel's place and has to be waited for.
  scene->settle();
  ASSERT_TRUE(processEventsUntil([&] { return scene->find("liveEpgGrid") != nullptr; }));
  key(Qt::Key_Right);
  ASSERT_TRUE(processEventsUntil([&] {
    scene->frame();
    // Nothing may have the focus, or the grid may be missing, while the scene is still changing;
    // both are checked before the grid is asked for its focus.
    return scene->focused() && scene->find("liveEpgGrid") &&
           scene->find("liveEpgGrid")->hasActiveFocus();
  })) << scene->focusedName().toStdString();
  key(Qt::Key_Left);
  ASSERT_TRUE(focusOn("live_sidebar_c7")) << scene->focusedName().toStdString();
}

}  // namespace
}  // namespace ombrix
