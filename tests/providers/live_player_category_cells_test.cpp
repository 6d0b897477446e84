/*
 * Checks how the live player's channel list for one or more categories is built from local rows:
 * copies in a group fold into one channel chosen by source priority, hidden categories and
 * channels drop out, and a setting keeps the copies apart. Each test calls open() first with the
 * priorities and hidden sets it needs, then reads the list by a comma-joined key. The hidden sets
 * come in as overrides, so no backend takes part.
 */
#include <gtest/gtest.h>

#include "core/preferences/token_storage.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_channel_overlay_cells.h"
#include "providers/live_player_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/source_priority_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// Two live categories over two sources: "news" holds a channel in two
// copies (group "g-one", on s1 and s2), "Two" and "Three"; "sport" holds
// "Four".
class LivePlayerCategory : public ::testing::Test {
 protected:
  // Has to run before read() or ids(), which use the container made here. TokenStorage gets fresh
  // in-memory stores before the container exists, so the cells find it configured.
  void open(SourcePriorityMap priorities = {}, std::set<std::string> hiddenCategories = {},
            std::set<std::string> hiddenChannels = {}) {
    prefs = std::make_shared<InMemoryKeyValueStore>();
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(sourcePriorityMapProvider.overrideWithData(std::move(priorities)));
    overrides.push_back(
        hiddenCategoryLocalIdsProvider.overrideWithData(std::move(hiddenCategories)));
    overrides.push_back(hiddenChannelIdsProvider.overrideWithData(
        std::make_shared<const std::set<std::string>>(std::move(hiddenChannels))));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    await(db->batch([](db::Connection& c) {
      // ?3 fills both name columns and, in lower case, the search name. ?5 is the source order,
      // and the category link below gets the same number as its user order.
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at, live_group_key) VALUES "
          "(?1, ?2, ?1, 'live', ?3, ?3, lower(?3), ?4, ?5, 0, ?6)");
      db::Statement cat = c.prepare(
          "INSERT INTO local_channel_categories (category_id, channel_id, user_order) VALUES "
          "(?1, ?2, ?3)");
      // Both copies of One have order 0, and the quality column is "HD" for all rows, so neither
      // of these favours a copy. The empty group key must not act as a group: two and three share
      // it and still have to stay apart.
      struct Row {
        const char* id;
        const char* source;
        const char* name;
        const char* group;
        const char* category;
        int order;
      } rows[] = {{"one-a", "s1", "FR| One HD", "g-one", "news", 0},
                  {"one-b", "s2", "FR| One FHD", "g-one", "news", 0},
                  {"two", "s1", "Two", "", "news", 1},
                  {"three", "s1", "Three", "", "news", 2},
                  {"four", "s2", "Four", "", "sport", 0}};
      for (const Row& r : rows) {
        ch.bindText(1, r.id)
            .bindText(2, r.source)
            .bindText(3, r.name)
            .bindText(4, "HD")
            .bindInt(5, r.order)
            .bindText(6, r.group);
        ch.run();
        cat.bindText(1, r.category).bindText(2, r.id).bindInt(3, r.order);
        cat.run();
      }
      return 0;
    }));
  }
  // The check covers a test that never called open(). The cells are disposed before TokenStorage
  // is reset, so none of them outlives the stores it reads.
  ~LivePlayerCategory() override {
    if (container) await(container->dispose());
    TokenStorage::resetForTesting();
  }
  std::vector<std::string> ids(const std::string& key) {
    std::vector<std::string> out;
    for (const Channel& c : read(key)) out.push_back(c.id);
    return out;
  }
  // Copies the shared list, so a caller may change the result freely.
  std::vector<Channel> read(const std::string& key) {
    return *await(container->read(livePlayerCategoryChannelsProvider(key).future()));
  }

  test::TempDir dir;
  std::shared_ptr<InMemoryKeyValueStore> prefs;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(LivePlayerCategory, GroupsCopiesByPriorityAndJoinsCategories) {
  // The lower number is preferred: s2 with 1 beats s1 with 2, so one-b stands for the pair and
  // counts two variants.
  open({{"s2", 1}, {"s1", 2}});
  const std::vector<Channel> news = read("news");
  ASSERT_EQ(news.size(), 3u);
  EXPECT_EQ(news[0].id, "one-b") << "the preferred source's copy stands for the group";
  EXPECT_EQ(news[0].qualityVariantCount, 2);
  EXPECT_FALSE(news[0].useRawLiveName);
  // four and one-b tie at user order 0 and source order 0, so the id decides and "four" comes
  // first; two (1) and three (2) follow. The empty part between the commas is skipped, and a key
  // of nothing but a comma gives an empty list.
  EXPECT_EQ(ids("news,,sport"), (std::vector<std::string>{"four", "one-b", "two", "three"}))
      << "by user order, source order, then id";
  EXPECT_TRUE(ids(",").empty());
}

TEST_F(LivePlayerCategory, SeparateChannelsStayApartWithRawNames) {
  open();
  // Saved after open(), which replaces the stores, and before the first read, so the list is built
  // with the setting on. Both copies of One then appear, which makes four channels instead of
  // three.
  await(TokenStorage::saveSeparateLiveChannels(true));
  const std::vector<Channel> news = read("news");
  ASSERT_EQ(news.size(), 4u);
  EXPECT_TRUE(news[0].useRawLiveName);
  EXPECT_EQ(news[0].qualityVariantCount, 1);
}

TEST_F(LivePlayerCategory, HiddenCategoriesAndChannelsAreLeftOut) {
  // Covers both ways to hide: news goes as a category, while four goes by its own id although its
  // category sport is still visible.
  open({}, {"news"}, {"four"});
  EXPECT_TRUE(ids("news").empty());
  EXPECT_TRUE(ids("news,sport").empty());
}

TEST_F(LivePlayerCategory, TheChannelOverlaysGetTheirOwnCopyOfTheCategory) {
  open({{"s2", 1}, {"s1", 2}});
  const LiveChannelOverlayServices services =
      liveChannelOverlayServices(state::ContainerHandle::of(*container));
  std::vector<Channel> own = await(services.categoryChannels("news"));
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[0].id, "one-b");
  own[0].name = "changed";
  EXPECT_EQ(read("news")[0].name, "FR| One FHD") << "the shared list is left alone";
  // The list is moved in and comes back with the same three channels, the changed name included,
  // although no guide rows were seeded.
  const std::vector<Channel> guided = await(services.attachGuide(std::move(own), 1));
  ASSERT_EQ(guided.size(), 3u);
  EXPECT_EQ(guided[0].name, "changed");
}

}  // namespace
}  // namespace ombrix
