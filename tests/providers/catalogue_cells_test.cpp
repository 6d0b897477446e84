/*
 * Checks how catalogue cells turn stored rows into the lists a user sees: which categories and
 * titles appear, in what order, and when a cell rebuilds. The pure helpers are tested directly on
 * hand-made rows. The fixture tests run a provider container whose profile, sources, hidden ids
 * and ordering are fixed by overrides, while the rows come from a database in a temporary folder.
 * open() builds the container and seeds that database once, load() subscribes to a cell and waits
 * for its value, and write() followed by publish() changes rows and lets the cells react. The
 * subscriptions and the container are shared by a whole test and released by close().
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/catalogue/local_catalogue_rows.h"
#include "core/sync/catalogue_publication_registry.h"
#include "providers/catalogue_cells.h"
#include "providers/catalogue_sync_cells.h"
#include "providers/category_order_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

// The ids follow the order of the source list and are not sorted, which is why s2 is listed before
// s1. The source "off" leaves isActive at its default and must be left out.
TEST(ProfileSourceIds, ActiveSourcesInTheirOrder) {
  state::ProviderContainer container({
      sourcesProvider.overrideWithData(ProfileScopedList<Source>(
          std::nullopt, {Source{.id = "s2", .isActive = true}, Source{.id = "off"},
                         Source{.id = "s1", .isActive = true}})),
  });
  EXPECT_EQ(await(profileSourceIds(container)), (std::vector<std::string>{"s2", "s1"}));

  // A profile without sources gives an empty list, not an error.
  state::ProviderContainer none(
      {sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, {}))});
  EXPECT_TRUE(await(profileSourceIds(none)).empty());
}

// Sets just the fields that decide how copies of a title are merged, plus an id to recognise the
// winner by. Passing std::nullopt for tmdb makes a row that has no title id at all.
LocalChannel titleRow(const char* id, std::optional<int64_t> tmdb, const char* quality,
                      int64_t order, const char* type = "movie") {
  LocalChannel row;
  row.id = id;
  row.type = type;
  row.tmdbId = tmdb;
  row.quality = quality;
  row.sourceOrder = order;
  return row;
}

std::vector<std::string> idsOf(const std::vector<LocalChannel>& rows) {
  std::vector<std::string> ids;
  for (const auto& r : rows) ids.push_back(r.id);
  return ids;
}

// Rows merge when both type and TMDB id match. The best quality wins, then the lower source order,
// then the earlier row. The winner takes the place of the group's first row: hd (7, HD), other
// (8), uhd (7, 4K) becomes uhd, other, because uhd replaces hd in the first slot instead of
// staying behind other.
TEST(DedupByTmdb, OneBestCopyPerTitleWhereItFirstAppeared) {
  struct Case {
    const char* name;
    std::vector<LocalChannel> rows;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"the 4K copy, at the place of the first",
       {titleRow("hd", 7, "HD", 0), titleRow("other", 8, "SD", 1), titleRow("uhd", 7, "4K", 2)},
       {"uhd", "other"}},
      {"equal ranks: the lower source order",
       {titleRow("late", 7, "FHD", 9), titleRow("early", 7, "FHD", 3)},
       {"early"}},
      {"a full tie keeps the first", {titleRow("a", 7, "HD", 1), titleRow("b", 7, "HD", 1)}, {"a"}},
      {"no TMDB id is never merged",
       {titleRow("x", std::nullopt, "HD", 0), titleRow("y", std::nullopt, "HD", 0)},
       {"x", "y"}},
      {"a film and a series with one TMDB id stay apart",
       {titleRow("f", 7, "HD", 0), titleRow("s", 7, "HD", 0, "series")},
       {"f", "s"}},
      {"lower-case 4k ranks like 4K",
       {titleRow("hd", 7, "HD", 0), titleRow("k", 7, "4k", 5)},
       {"k"}},
  };
  for (const Case& c : cases) {
    // Adds the case name to a failure message, since all cases share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(idsOf(dedupByTmdb(c.rows)), c.expected);
  }
}

// Fills a row with recognisable values and checks which of them reach the channel. The cleaned
// name is preferred to the raw one, and the same name and poster also serve as the base of the
// TMDB title and poster.
TEST(LocalToChannel, TheShortFormOfARow) {
  LocalChannel row = titleRow("r1", 42, "FHD", 3);
  row.sourceId = "s1";
  row.sourceLocalRef = "ref";
  row.cleanedName = "Clean";
  row.rawName = "RAW";
  row.sourcePosterUrl = "http://p/1.jpg";
  row.sourceRating = 7.5;
  row.year = 2001;
  row.xtreamId = 9;
  // Set to true so that the false expected below shows the flag is not carried over.
  row.tvArchive = true;
  Channel c = localToChannel(row);
  EXPECT_EQ(c.name, "Clean");
  EXPECT_EQ(c.tmdbTitle.base, "Clean");
  // The short form has no stream address, even though the row knows its source and its reference
  // there.
  EXPECT_EQ(c.streamUrl, "");
  EXPECT_EQ(c.logoUrl, "http://p/1.jpg");
  EXPECT_EQ(c.tmdbPosterUrl.base, "http://p/1.jpg");
  EXPECT_EQ(c.tmdbRating, 7.5);
  EXPECT_EQ(c.tmdbYear, 2001);
  EXPECT_EQ(c.quality, "FHD");
  EXPECT_EQ(c.xtreamId, 9);
  EXPECT_FALSE(c.tvArchive);
  EXPECT_EQ(c.createdAt.millisecondsSinceEpoch(), 0);
  // A single row counts as one variant of itself, so the count starts at 1 and not at 0.
  EXPECT_EQ(c.qualityVariantCount, 1);
}

constexpr const char* kCatalogueProfile = "5b1e2c3d-4f50-4a61-b7c8-d9e0f1a2b3c4";

// One row for local_categories; order is stored as display_order, which ranks a category within
// its source.
struct Cat {
  const char* id;
  const char* source;
  const char* name;
  const char* type;
  int order;
};

// Two sources, s1 and s2 (listed in that order), with film categories
//   s1: Action (0, 2 films), Hidden (1, hidden category), Drama (2, its one
//       film hidden), Epic (3, 1 film)
//   s2: Docs (1, 1 film), Comedy (2, 20 films)
// and a live category "News" of s1 whose channels have a guide on air.
class CatalogueCells : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void TearDown() override { close(); }

  // Can be called again inside a test to get a fresh container with other positions. The keys of
  // order join name and type, as in "Comedy|movie". The database folder stays, so rows seeded or
  // changed earlier are still there afterwards.
  void open(std::map<std::string, int64_t> order = {}) {
    // The previous container has to be gone before a new one opens a database in the same folder.
    close();
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kCatalogueProfile, "P"};
        }));
    overrides.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(
        std::nullopt,
        {Source{.id = "s1", .isActive = true}, Source{.id = "s2", .isActive = true}})));
    // Two ways of hiding: this removes a whole category by its id, while the next override hides
    // one channel, which leaves Drama with nothing to show.
    overrides.push_back(hiddenCategoryLocalIdsProvider.overrideWithData({"m-hidden"}));
    overrides.push_back(hiddenChannelIdsProvider.overrideWithData(
        std::make_shared<const std::set<std::string>>(std::set<std::string>{"drama-1"})));
    overrides.push_back(categoryOrderByNameProvider.overrideWithData(std::move(order)));
    overrides.push_back(channelUserStateSyncProvider.overrideWithData({}));
    // Live merging and separation are both switched off, so live categories come out as they were
    // seeded.
    overrides.push_back(
        liveAutoMergeProvider.overrideWithValue(state::AsyncValue<bool>::data(false)));
    overrides.push_back(
        separateLiveChannelsProvider.overrideWithValue(state::AsyncValue<bool>::data(false)));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // Seeding reads the database through the container, so it can't run before the container
    // exists.
    if (!seeded) seed();
  }
  // Drops the listeners before the container they belong to, then waits for its disposal. It does
  // nothing harmful when no container exists, which is the case when the first open() calls it.
  void close() {
    subscriptions.clear();
    if (container) await(container->dispose());
    container.reset();
  }

  void seed() {
    seeded = true;
    // Times are whole seconds since the epoch. The guide rows are placed around this moment, so
    // one programme is on air whenever the tests run.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    await(db->batch([now](db::Connection& c) {
      db::Statement cat = c.prepare(
          "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, ?, "
          "?, ?, ?)");
      const Cat cats[] = {
          {"m-action", "s1", "Action", "movie", 0}, {"m-hidden", "s1", "Hidden", "movie", 1},
          {"m-drama", "s1", "Drama", "movie", 2},   {"m-epic", "s1", "Epic", "movie", 3},
          {"m-docs", "s2", "Docs", "movie", 1},     {"m-comedy", "s2", "Comedy", "movie", 2},
          {"l-news", "s1", "News", "live", 0}};
      for (const Cat& k : cats) {
        cat.bindText(1, k.id).bindText(2, k.source).bindText(3, k.name).bindText(4, k.type);
        cat.bindInt(5, k.order);
        cat.run();
      }
      // ?1 is used for the id, the source reference and all three names, so a channel is called by
      // its id until a test renames it.
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at, live_group_key, tvg_id) "
          "VALUES (?1, ?2, ?1, ?3, ?1, ?1, ?1, 'HD', ?4, ?5, '', ?6)");
      db::Statement link =
          c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
      // One counter runs across all sources and categories and gives both source_order and
      // added_at. action-1 gets 0, docs-1 gets 5 and comedy-19 gets 25, so comedy-19 is the newest
      // film; the two news channels get 26 and 27.
      int order = 0;
      auto add = [&](const std::string& id, const char* source, const char* type,
                     const char* category, std::optional<std::string> tvg = std::nullopt) {
        ch.bindText(1, id).bindText(2, source).bindText(3, type).bindInt(4, order);
        // The counter moves on only here, after source_order has taken the same value. With 28
        // rows, added_at stays within now - 1000 to now - 973, always in the past.
        ch.bindInt(5, now - 1000 + order++);
        if (tvg) {
          ch.bindText(6, *tvg);
        } else {
          // A film without a guide id is stored as NULL, not as an empty string.
          ch.bindNull(6);
        }
        ch.run();
        link.bindText(1, category).bindText(2, id);
        link.run();
      };
      add("action-1", "s1", "movie", "m-action");
      add("action-2", "s1", "movie", "m-action");
      add("hidden-1", "s1", "movie", "m-hidden");
      add("drama-1", "s1", "movie", "m-drama");
      add("epic-1", "s1", "movie", "m-epic");
      add("docs-1", "s2", "movie", "m-docs");
      // Twenty films are more than the 15 a list or preview carries, so the tests can tell the
      // carried films from the total.
      for (int i = 0; i < 20; ++i) add("comedy-" + std::to_string(i), "s2", "movie", "m-comedy");
      add("news-1", "s1", "live", "l-news", "tvg.news1");
      add("news-2", "s1", "live", "l-news", "tvg.news2");
      db::Statement ep = c.prepare(
          "INSERT INTO local_epg_programs (id, source_id, tvg_id, title, start_time, end_time) "
          "VALUES (?1, 's1', ?2, ?3, ?4, ?5)");
      // Each news channel gets two programmes that meet at now + 600. The first began ten minutes
      // ago and has ten minutes left, enough for a test run to finish before "Next" takes over.
      for (const char* tvg : {"tvg.news1", "tvg.news2"}) {
        ep.bindText(1, std::string(tvg) + "-now").bindText(2, tvg).bindText(3, "Now");
        ep.bindInt(4, now - 600).bindInt(5, now + 600);
        ep.run();
        ep.bindText(1, std::string(tvg) + "-next").bindText(2, tvg).bindText(3, "Next");
        ep.bindInt(4, now + 600).bindInt(5, now + 1800);
        ep.run();
      }
      return 0;
    }));
  }

  // Subscribes before reading the future and keeps the subscription until close(), so the cell has
  // a listener for the rest of the test and later changes can reach it.
  template <typename P>
  auto load(const P& provider) {
    subscriptions.push_back(container->listen(provider, [](const auto&) {}));
    return await(container->read(provider.future()));
  }
  // Counts the changes a cell announces from now on (a rebuild announces at
  // least its loading state).
  template <typename P>
  std::shared_ptr<int> countChanges(const P& provider) {
    // The counter is shared because the callback outlives this call: it sits in subscriptions
    // until close().
    auto count = std::make_shared<int>(0);
    subscriptions.push_back(container->listen(provider, [count](const auto&) { ++*count; }));
    return count;
  }
  // Call this after write(): the SQL goes straight to the database, and the tests expect the cells
  // to respond once the publication has finished.
  void publish() { await(container->read(cataloguePublicationRegistryProvider)->publish()); }
  void write(const std::string& sql) {
    std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    await(db->batch([sql](db::Connection& c) {
      c.execute(sql);
      return 0;
    }));
  }

  // Declared before the container, so it is destroyed after it and the folder outlasts the
  // database inside.
  TempDir dir;
  // Keeps a second open() from inserting the same ids again into the database that is still in
  // dir.
  bool seeded = false;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> subscriptions;
};

std::vector<std::string> idsOf(const CategoryList& list) {
  std::vector<std::string> ids;
  for (const auto& c : list) ids.push_back(c.id);
  return ids;
}
std::vector<std::string> idsOf(const CategoryDescriptorList& list) {
  std::vector<std::string> ids;
  for (const auto& c : list) ids.push_back(c.id);
  return ids;
}

// Of the six film categories, Hidden goes by its own id and Drama because its only film is hidden.
// The rest keep s1 before s2, each by display order.
TEST_F(CatalogueCells, FilmListDropsHiddenAndEmptiedCategoriesAndCarriesFifteen) {
  const CategoryList films = load(moviesCatalogueProvider);
  EXPECT_EQ(idsOf(films), (std::vector<std::string>{"m-action", "m-epic", "m-docs", "m-comedy"}));
  const CategoryWithChannels& comedy = films.back();
  // The channels stop at 15, but channelCount still tells the full 20.
  EXPECT_EQ(comedy.channels.size(), 15u);
  EXPECT_EQ(comedy.channelCount, 20);
  EXPECT_EQ(comedy.name, "Comedy");
  EXPECT_FALSE(comedy.mergedCategoryIds.has_value());
  EXPECT_TRUE(load(seriesCatalogueProvider).empty());

  const CategoryDescriptorList descriptors = load(moviesCategoryDescriptorsProvider);
  // Descriptors leave out hidden categories but not emptied ones, so Drama is still listed here
  // and m-docs sits at index 3.
  EXPECT_EQ(idsOf(descriptors),
            (std::vector<std::string>{"m-action", "m-drama", "m-epic", "m-docs", "m-comedy"}));
  EXPECT_EQ(descriptors[3].sourceId, "s2");
  EXPECT_EQ(descriptors[3].categoryIds, (std::vector<std::string>{"m-docs"}));
}

// Comedy has a position and leads. The others are then ordered by display order across both
// sources: Action 0, Docs 1, Epic 3. Without any position, Epic of s1 would come before Docs of
// s2.
TEST_F(CatalogueCells, ACustomPositionPutsItsCategoryFirstAndInterleavesTheRest) {
  open({{"Comedy|movie", 0}});
  EXPECT_EQ(idsOf(load(moviesCatalogueProvider)),
            (std::vector<std::string>{"m-comedy", "m-action", "m-docs", "m-epic"}));
  // Descriptors without a position keep source-by-source order.
  EXPECT_EQ(idsOf(load(moviesCategoryDescriptorsProvider)),
            (std::vector<std::string>{"m-comedy", "m-action", "m-drama", "m-epic", "m-docs"}));
}

// Builds its own container because open() always supplies two active sources. The rows seeded by
// SetUp are still in the database and nothing is hidden, so the empty lists come from the inactive
// source alone.
TEST_F(CatalogueCells, NoActiveSourceGivesEmptyLists) {
  close();
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(appDatabaseIn(dir.path()));
  overrides.push_back(sourcesProvider.overrideWithData(
      ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = false}})));
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{kCatalogueProfile, "P"};
  }));
  overrides.push_back(
      hiddenChannelIdsProvider.overrideWithData(std::make_shared<const std::set<std::string>>()));
  overrides.push_back(hiddenCategoryLocalIdsProvider.overrideWithData({}));
  overrides.push_back(categoryOrderByNameProvider.overrideWithData({}));
  // Stored in the fixture's member so that load() uses it and TearDown disposes of it.
  container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  EXPECT_TRUE(load(moviesCatalogueProvider).empty());
  EXPECT_TRUE(load(moviesCategoryDescriptorsProvider).empty());
  EXPECT_TRUE(load(recentlyAddedMoviesProvider).empty());
}

TEST_F(CatalogueCells, LiveListCarriesTheGuideOnAir) {
  const LiveCategoryListRef live = load(liveCatalogueProvider);
  // An assertion that stops the test here, because the next lines index the first category.
  ASSERT_EQ(idsOf(*live), (std::vector<std::string>{"l-news"}));
  ASSERT_EQ((*live)[0].channels.size(), 2u);
  for (const ChannelRef& channel : (*live)[0].channels) {
    ASSERT_TRUE(channel->epg.has_value()) << channel->id;
    EXPECT_EQ(channel->currentProgramTitle(), "Now");
  }
}

// A preview counts what it carries, so channelCount is 15 here and not the 20 of the film list. A
// category whose films are all hidden and an unknown id both give no value, not an empty category.
TEST_F(CatalogueCells, PreviewsOfACategory) {
  const auto comedy = load(categoryPreviewProvider(CategoryPreviewKey{"m-comedy", "movie"}));
  ASSERT_TRUE(comedy.has_value());
  EXPECT_EQ(comedy->channels.size(), 15u);
  EXPECT_EQ(comedy->channelCount, 15);
  // Newest first.
  EXPECT_EQ(comedy->channels.front()->id, "comedy-19");
  EXPECT_FALSE(load(categoryPreviewProvider(CategoryPreviewKey{"m-drama", "movie"})).has_value());
  EXPECT_FALSE(load(categoryPreviewProvider(CategoryPreviewKey{"nowhere", "movie"})).has_value());
}

TEST_F(CatalogueCells, APublicationRebuildsOnlyWhatChanged) {
  // Both cells are loaded before counting starts, so the changes of their first load are not
  // counted.
  load(moviesCategoryDescriptorsProvider);
  load(categoryPreviewProvider(CategoryPreviewKey{"m-action", "movie"}));
  auto descriptorChanges = countChanges(moviesCategoryDescriptorsProvider);
  auto previewChanges =
      countChanges(categoryPreviewProvider(CategoryPreviewKey{"m-action", "movie"}));

  // Only bookkeeping columns change: nothing rebuilds.
  write("UPDATE local_channels SET updated_at = updated_at + 5, content_hash = 'x'");
  publish();
  EXPECT_EQ(*descriptorChanges, 0);
  EXPECT_EQ(*previewChanges, 0);

  // Epic's name is part of the descriptors but not of the Action preview, so only the first may
  // announce a change.
  write("UPDATE local_categories SET name = 'Thriller' WHERE id = 'm-epic'");
  publish();
  // Tested as more than zero because one rebuild can announce several states.
  EXPECT_GT(*descriptorChanges, 0);
  EXPECT_EQ(*previewChanges, 0);
  // Index 2 is m-epic, after Action and Drama. Loading again waits for the rebuilt value.
  EXPECT_EQ(load(moviesCategoryDescriptorsProvider)[2].name, "Thriller");

  write("UPDATE local_channels SET cleaned_name = 'Renamed' WHERE id = 'action-1'");
  publish();
  EXPECT_GT(*previewChanges, 0);
}

// The live channels were added later than comedy-19, so finding it at the front also shows that
// the type is filtered.
TEST_F(CatalogueCells, RecentlyAddedKeepsItsTypeWithoutHiddenChannels) {
  const std::vector<ChannelRef> films = load(recentlyAddedMoviesProvider);
  ASSERT_FALSE(films.empty());
  EXPECT_EQ(films.front()->id, "comedy-19");
  for (const ChannelRef& c : films) {
    EXPECT_EQ(c->type, "movie");
    EXPECT_NE(c->id, "drama-1");
  }
  EXPECT_TRUE(load(recentlyAddedSeriesProvider).empty());
}

}  // namespace
}  // namespace ombrix::test
