/*
 * Drives the paged list of recently added films over a real database in a temporary folder, with
 * the profile, the sources and the hidden ids replaced by fixed values. open() stores the films,
 * then listens to the page; page() waits for the first load, loadMore() appends to it, and now()
 * reads what is loaded at that moment. The tests pin how paging behaves when hidden rows thin out
 * a page, when no source is active, and when the sort changes under a running load.
 */
#include <gtest/gtest.h>

#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/recently_added_page_cells.h"
#include "providers/source_cells.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

// A profile with one source "s1" whose films f000.. are added one second
// apart (f000 the newest) and named in reverse ("T999" for f000...).
class RecentlyAddedPageCells : public ::testing::Test {
 protected:
  void TearDown() override {
    // The subscription is dropped before the container it came from is disposed.
    listening_ = {};
    if (container) await(container->dispose());
  }

  // Run this before any other helper: they all go through the container it creates.
  void open(int films, std::set<std::string> hidden = {},
            const std::vector<std::string>& sources = {"s1"}) {
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir.path()));
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{"p1", "P"};
        }));
    std::vector<Source> list;
    list.reserve(sources.size());
    for (const auto& id : sources) list.push_back(Source{.id = id, .isActive = true});
    overrides.push_back(
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, list)));
    overrides.push_back(hiddenChannelIdsProvider.overrideWithData(
        std::make_shared<const std::set<std::string>>(std::move(hidden))));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    std::vector<LocalChannelsRowPatch> rows;
    for (int i = 0; i < films; ++i) {
      const std::string id = filmId(i);
      // For i up to 899 the number keeps three digits, so text order is number order: f000 is
      // "T999" and f199 is "T800". Sorting by title therefore reverses the order by date.
      auto row = LocalChannelsRowPatch::insert(id, "s1", id, "movie", "T" + std::to_string(999 - i),
                                               "T" + std::to_string(999 - i), i);
      row.tmdbId = 1000 + i;
      row.addedAt = DateTime::fromSecondsSinceEpoch(100000 - i);
      rows.push_back(std::move(row));
    }
    // The rows are in place before the page is first listened to, so its first read finds them.
    await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(rows)));
    listening_ = container->listen(recentlyAddedPageProvider("movie"), [](const auto&) {});
  }
  // Pads to three digits, so 7 gives "f007". Keep i below 1000: the subtraction is unsigned and
  // would wrap.
  static std::string filmId(int i) {
    std::string n = std::to_string(i);
    return "f" + std::string(3 - n.size(), '0') + n;
  }
  RecentlyAddedPageNotifier& notifier() {
    return container->read(recentlyAddedPageProvider("movie").notifier());
  }
  RecentlyAddedPage page() {
    return await(container->read(recentlyAddedPageProvider("movie").future()));
  }
  // Needs a page that has already loaded; unlike page(), it does not wait.
  RecentlyAddedPage now() {
    return container->read(recentlyAddedPageProvider("movie")).requireValue();
  }
  static std::vector<std::string> ids(const RecentlyAddedPage& p) {
    std::vector<std::string> out;
    for (const auto& c : p.channels) out.push_back(c.id);
    return out;
  }

  TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription listening_;
};

TEST_F(RecentlyAddedPageCells, FullPageWithHiddenRowsStillPagesAndAnEmptyPageEndsIt) {
  open(120, {"f001", "f070"});
  RecentlyAddedPage first = page();
  EXPECT_EQ(first.sort, "added_desc");
  EXPECT_EQ(first.channels.size(), 59u);
  EXPECT_TRUE(first.hasMore);  // 60 rows were read, one of them hidden
  EXPECT_EQ(first.total, 120);
  EXPECT_EQ(first.channels[0].id, "f000");
  EXPECT_EQ(first.channels[1].id, "f002");

  await(notifier().loadMore());
  RecentlyAddedPage second = now();
  // Rows 60 to 119 lose f070, so 59 more cards join the first 59.
  EXPECT_EQ(second.channels.size(), 118u);
  // Sixty rows came back again, so the end is not known until a read finds none.
  EXPECT_TRUE(second.hasMore);
  EXPECT_EQ(second.total, 120);  // the page-1 count, not the cards loaded
  // Index 59 is the first card of page two, because page one kept 59 cards.
  EXPECT_EQ(second.channels[59].id, "f060");

  await(notifier().loadMore());
  RecentlyAddedPage third = now();
  EXPECT_EQ(third.channels.size(), 118u);
  EXPECT_FALSE(third.hasMore);
  await(notifier().loadMore());  // nothing more to ask
  EXPECT_EQ(now().channels.size(), 118u);
}

TEST_F(RecentlyAddedPageCells, NoActiveSourceGivesAnEmptyPage) {
  // The five films are still stored under "s1"; the page is empty because no source is listed.
  open(5, {}, {});
  RecentlyAddedPage p = page();
  EXPECT_TRUE(p.channels.empty());
  EXPECT_FALSE(p.hasMore);
  EXPECT_EQ(p.total, 0);
}

TEST_F(RecentlyAddedPageCells, SortChangeWhileAPageLoadsEndsOnPageOneOfTheNewSort) {
  open(200);
  page();
  await(notifier().loadMore());
  ASSERT_EQ(now().channels.size(), 120u);

  // Page 3 of the old sort is on its way when the sort changes.
  QCoro::Task<void> late = notifier().loadMore();
  // Started before the load above is awaited, so the two overlap.
  QCoro::Task<void> sorting = notifier().setSort("title_asc");
  await(std::move(sorting));
  await(std::move(late));
  RecentlyAddedPage sorted = now();
  EXPECT_EQ(sorted.sort, "title_asc");
  ASSERT_EQ(sorted.channels.size(), 60u);
  EXPECT_EQ(sorted.channels.front().id, "f199");  // "T800" first by title

  // The next page is page 2 of the new sort, not page 4.
  await(notifier().loadMore());
  RecentlyAddedPage more = now();
  ASSERT_EQ(more.channels.size(), 120u);
  // Titles ascending run from f199 downwards, so index 60 is 199 - 60 = 139.
  EXPECT_EQ(more.channels[60].id, "f139");

  // The same sort again changes nothing.
  await(notifier().setSort("title_asc"));
  EXPECT_EQ(now().channels.size(), 120u);
}

}  // namespace
}  // namespace ombrix::test
