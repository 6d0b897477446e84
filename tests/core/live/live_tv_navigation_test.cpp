// Opening a live channel over a real catalogue database: which copy plays
// (saved quality, picker, default), where the copies come from and what
// the player is pushed with.
#include <gtest/gtest.h>

#include <QObject>

#include "core/live/live_tv_navigation.h"
#include "core/preferences/token_storage.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/local_database_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// One live channel "News" in three copies: FHD in src-b, FHD and HD in
// src-a (rows in that order), all in the category cat-1; a fourth copy in
// src-a is listed in no category; "Other" is a channel of its own.
struct LiveCatalogue : ::testing::Test {
  // Members are destroyed in reverse order, so being declared first keeps the directory in place
  // until the container and the database opened inside it are gone.
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::shared_ptr<AppDatabase> db;
  // Shared with TokenStorage in SetUp, so a test can write a saved quality here directly and read
  // back what the code under test stored.
  std::shared_ptr<InMemoryKeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  QObject view;
  std::vector<LiveQualityPickerRequest> pickerRequests;
  std::optional<std::string> pickAnswer;  // the channel id to pick; none: dismissed
  std::vector<PlaybackRequest> pushed;

  // TokenStorage is configured through a static call, so its state is not tied to the fixture
  // object; setting it here gives every test a store that starts empty. The container then opens
  // the database inside the temporary directory.
  void SetUp() override {
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    db = container->read(appDatabaseProvider);
    await(db->batch([](db::Connection& c) {
      // Seven parameters fill twelve columns: ?1 is both the id and the source's own reference,
      // and ?3 serves as raw, cleaned and search name. Two rows with the same ?3 and ?6 are
      // therefore copies of one channel that differ in source, quality and order.
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at, live_group_key, "
          "stream_url) VALUES (?1, ?2, ?1, 'live', ?3, ?3, ?3, ?4, ?5, 0, ?6, ?7)");
      struct Row {
        const char* id;
        const char* source;
        const char* name;
        const char* quality;
        int order;
        const char* group;
        const char* category;
      };
      const Row rows[] = {{"news-b-fhd", "src-b", "News", "FHD", 0, "g-news", "cat-1"},
                          {"news-a-fhd", "src-a", "News", "FHD", 1, "g-news", "cat-1"},
                          {"news-a-hd", "src-a", "News", "HD", 2, "g-news", "cat-1"},
                          {"news-a-4k", "src-a", "News", "4K", 3, "g-news", nullptr},
                          {"other", "src-a", "Other", "HD", 4, "g-other", "cat-1"}};
      // The one prepared statement serves every row, so all seven parameters are bound again
      // before each run.
      for (const Row& r : rows) {
        ch.bindText(1, r.id)
            .bindText(2, r.source)
            .bindText(3, r.name)
            .bindText(4, r.quality)
            .bindInt(5, r.order)
            .bindText(6, r.group)
            .bindText(7, std::string("http://panel.test/live/") + r.id + ".ts");
        ch.run();
        // A null category writes no link row. That is why news-a-4k turns up when the search goes
        // beyond a single category, and stays out of the three copies found for cat-1.
        if (r.category) {
          c.execute("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)",
                    std::vector<db::SqlValue>{r.category, r.id});
        }
      }
      return 0;
    }));
  }
  void TearDown() override {
    // The fixture's own reference is dropped first; otherwise it would keep the database object
    // alive past the disposal of the container that supplied it.
    db.reset();
    await(container->dispose());
  }

  // Instead of opening a player, the push is recorded in pushed and completes without suspending,
  // so a test can inspect the request as soon as the call it awaited returns.
  LaunchContext context() {
    LaunchContext c;
    c.view = &view;
    c.pushPlayer = [this](PlaybackRequest request) -> QCoro::Task<void> {
      pushed.push_back(std::move(request));
      co_return;
    };
    return c;
  }
  // The database goes in as a plain pointer, so these services must not be used after TearDown has
  // released db. Both sources are active, nothing is hidden and any source may be used, which
  // leaves the category, the saved quality and the options to decide the outcome.
  LiveQualityServices quality() {
    LiveQualityServices s;
    s.database = db.get();
    s.sources = []() -> QCoro::Task<std::vector<Source>> {
      co_return std::vector<Source>{Source{.id = "src-a", .name = "Panel A", .isActive = true},
                                    Source{.id = "src-b", .name = "Panel B", .isActive = true}};
    };
    s.hiddenChannelIds = []() -> QCoro::Task<std::shared_ptr<const std::set<std::string>>> {
      co_return std::make_shared<const std::set<std::string>>();
    };
    s.sourcePriorities = []() -> QCoro::Task<SourcePriorityMap> {
      // A lower number comes first: src-b (0) ranks before src-a (1), and the picker request is
      // expected to carry this same map.
      co_return SourcePriorityMap{{"src-b", 0}, {"src-a", 1}};
    };
    s.showPicker =
        [this](LiveQualityPickerRequest request) -> QCoro::Task<std::optional<QualityVariant>> {
      // The request is recorded before it is answered, so a dismissed picker counts as asked too.
      // A pickAnswer that is not among the offered variants has the same result as a dismissal:
      // with news-a-4k as the answer and only the three copies of cat-1 on offer, the loop finds
      // no match and returns nothing.
      pickerRequests.push_back(request);
      for (const QualityVariant& v : request.variants) {
        if (pickAnswer && v.channelId == *pickAnswer) co_return v;
      }
      co_return std::nullopt;
    };
    s.canUseSource = [](const std::string&) { return true; };
    return s;
  }
  LiveTvNavigationServices navigation() {
    LiveTvNavigationServices s;
    // The launcher has a source check of its own beside the one in the quality services, so both
    // have to say yes for a channel to open.
    s.launcher.canUseSource = [](const std::string&) { return true; };
    s.launcher.separateLiveChannels = []() -> QCoro::Task<bool> { co_return false; };
    s.quality = quality();
    s.setLiveList = [](std::vector<Channel>, std::optional<std::string>) {};
    return s;
  }
  // Reads the stored row and lays the number of copies over it. The default of 3 matches the
  // copies listed in cat-1; passing 1 makes the channel look like one without alternatives.
  Channel opened(const std::string& id = "news-b-fhd", int64_t copies = 3) {
    LocalChannelRepository repository(*db);
    std::optional<LocalChannel> row = await(repository.findById(id));
    EXPECT_TRUE(row) << id;
    ChannelOverrides o;
    o.qualityVariantCount = copies;
    return channelFromLocal(*row).copyWith(o);
  }
  // Opens news-b-fhd throughout, so any other id in the result shows that a saved value or the
  // picker replaced the opened copy. An empty result means that no channel was chosen.
  std::optional<std::string> resolvedId(std::optional<std::string> category,
                                        LiveQualityOptions options = {}) {
    auto chosen =
        await(resolveLiveQualityChannel(context(), quality(), category, opened(), options));
    return chosen ? std::optional<std::string>(chosen->id) : std::nullopt;
  }
  // The value is a quality, optionally followed by a bar and a source id. It is written straight
  // to the store, past TokenStorage, so the cache has to be reloaded or the lookup could still
  // work with the earlier value.
  void save(const std::string& value) {
    const std::string key = "live_quality_g-news";
    await(prefs->set(key, value));
    await(TokenStorage::reloadPlayerPreferencesCache());
  }
};

// The saved text is lower case while the rows hold FHD, so the comparison ignores case. With
// "fhd|src-a" the source decides for news-a-fhd although news-b-fhd has the lower order; with
// plain "fhd" the order decides, 0 before 1.
TEST_F(LiveCatalogue, ASavedQualityPrefersItsSourceElseTheFirstCopyOfThatQuality) {
  save("fhd|src-a");
  EXPECT_EQ(resolvedId("cat-1"), "news-a-fhd");
  save("fhd");
  EXPECT_EQ(resolvedId("cat-1"), "news-b-fhd") << "the first FHD copy in row order";
  EXPECT_TRUE(pickerRequests.empty());
  const auto chosen = await(resolveLiveQualityChannel(context(), quality(), "cat-1", opened()));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->name, "News") << "the opened channel's name";
}

// The steps build on each other: a dismissal saves nothing, a pick saves "HD|src-a", the next call
// is answered from that value, and a forced picker overwrites it. The request count goes 1, 2, 2,
// 3 along the way.
TEST_F(LiveCatalogue, WithoutASavedQualityThePickerAsksAndItsPickIsSaved) {
  EXPECT_EQ(resolvedId("cat-1"), std::nullopt) << "dismissed: nothing opens";
  ASSERT_EQ(pickerRequests.size(), 1u);
  EXPECT_EQ(pickerRequests[0].variants.size(), 3u) << "the category's copies";
  EXPECT_EQ(pickerRequests[0].sourceOrder,
            (std::map<std::string, int64_t>{{"src-b", 0}, {"src-a", 1}}));
  // The first variant is the src-b row, and its display name comes from the source list by id.
  EXPECT_EQ(pickerRequests[0].variants[0].sourceName, "Panel B");
  EXPECT_FALSE(await(TokenStorage::getLiveQualityPreference("g-news")));

  pickAnswer = "news-a-hd";
  EXPECT_EQ(resolvedId("cat-1"), "news-a-hd");
  EXPECT_EQ(prefs->get("live_quality_g-news"), "HD|src-a");
  EXPECT_EQ(resolvedId("cat-1"), "news-a-hd") << "asks nothing the next time";
  EXPECT_EQ(pickerRequests.size(), 2u);

  LiveQualityOptions force;
  force.forceShowPicker = true;
  pickAnswer = "news-b-fhd";
  EXPECT_EQ(resolvedId("cat-1", force), "news-b-fhd");
  EXPECT_EQ(pickerRequests.size(), 3u) << "asked despite the saved value";
  // Forcing the picker ignores the saved value as an answer but still passes it on, reduced to its
  // quality: "HD|src-a" arrives as "HD".
  ASSERT_TRUE(pickerRequests[2].savedQuality);
  EXPECT_EQ(*pickerRequests[2].savedQuality, "HD");
  EXPECT_EQ(prefs->get("live_quality_g-news"), "FHD|src-b");
}

// Two category ids joined by a comma lift the limit to one category's listing, so four copies are
// offered instead of three.
TEST_F(LiveCatalogue, AMergedCategorySearchesAcrossSourcesAndADefaultNeedsNoPicker) {
  pickAnswer = "news-a-4k";
  EXPECT_EQ(resolvedId("cat-1,cat-9"), "news-a-4k") << "a copy listed in no category";
  EXPECT_EQ(pickerRequests.back().variants.size(), 4u);
  EXPECT_EQ(resolvedId(std::nullopt), "news-a-4k") << "no category: across sources too";

  // The pick above left a saved quality behind. Unless it is removed and the cache reloaded, it
  // would decide the next call and the default would never be reached.
  await(prefs->remove("live_quality_g-news"));
  await(TokenStorage::reloadPlayerPreferencesCache());
  LiveQualityOptions home;
  home.resolveUncountedQualityVariants = true;
  home.playDefaultQuality = true;
  // Taken just before the call, so an unchanged number afterwards proves that the picker was not
  // shown.
  const size_t asked = pickerRequests.size();
  const auto chosen = await(
      resolveLiveQualityChannel(context(), quality(), std::nullopt, opened("news-a-hd", 1), home));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->id, "news-a-hd") << "the opened copy plays";
  // The channel went in with a count of 1; resolveUncountedQualityVariants has the copies looked
  // up anyway, and the result carries the 4 that were found.
  EXPECT_EQ(chosen->qualityVariantCount, 4);
  EXPECT_EQ(pickerRequests.size(), asked);
  EXPECT_EQ(await(readLiveQualityVariantCount(quality(), "cat-1", opened())), 3);
}

TEST_F(LiveCatalogue, TheListPathPushesTheChosenCopyInPlaceOfTheOpenedChannel) {
  save("fhd|src-a");
  std::vector<Channel> list = {opened("other", 1), opened(), opened("other", 1)};
  // A second entry of "other" is given an id of its own, so the list holds three distinct channels
  // with the opened one in the middle.
  list[2] = list[2].copyWith({.id = std::string("third")});
  await(openLiveChannel(context(), navigation(), opened(), list, "News", "cat-1"));
  ASSERT_EQ(pushed.size(), 1u);
  const PlaybackRequest& r = pushed[0];
  EXPECT_EQ(r.streamUrl(), "http://panel.test/live/news-a-fhd.ts");
  EXPECT_EQ(r.title(), "News");
  EXPECT_EQ(r.channelId(), "news-a-fhd");
  EXPECT_EQ(r.sourceId(), "src-a");
  EXPECT_EQ(r.text("liveGroupKey"), "g-news");
  EXPECT_TRUE(r.isLive());
  // The opened channel sat at index 1. The chosen copy takes that same place, so the index stays
  // valid and the neighbours for zapping do not shift.
  EXPECT_EQ(r.integer("liveInitialIndex"), 1);
  EXPECT_EQ(r.text("liveCategoryId"), "cat-1");
  const std::vector<Channel> zapping = r.liveChannels();
  ASSERT_EQ(zapping.size(), 3u);
  EXPECT_EQ(zapping[1].id, "news-a-fhd");
  EXPECT_EQ(zapping[0].id, "other");
  EXPECT_FALSE(r.contains("forceNewPlayback"));

  // One copy opens at once, the index 0 when the channel is not listed.
  pushed.clear();
  // The list holds just "third", so "other" is not found in it. No pickAnswer is set, so a picker
  // would count as dismissed and push nothing; the single push shows that none was needed.
  await(openLiveChannel(context(), navigation(), opened("other", 1), std::vector<Channel>{list[2]},
                        "Other", "cat-1"));
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0].channelId(), "other");
  EXPECT_EQ(pushed[0].integer("liveInitialIndex"), 0);
}

}  // namespace
}  // namespace ombrix
