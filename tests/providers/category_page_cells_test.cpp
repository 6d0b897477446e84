/*
 * Checks how a category's channels are paged: against a local database for real pages, and against
 * a notifier with hand-held reads for timing. The database tests fill categories, load page one
 * through a cell and ask its notifier for more; the cell's value then holds the channels of the
 * pages so far. The last test drives the same paging base class without a database, so that a
 * rebuild can be placed between the start of a read and its answer. A failed or late read must
 * then leave the newer build alone.
 */
#include <gtest/gtest.h>

#include <coroutine>

#include "live_catalogue_fixture.h"
#include "providers/category_page_cells.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// Adds film rows and a helper that walks all pages to the live catalogue fixture, so one test can
// compare live and film categories. Rows go in after open(), since the inserts use the opened
// database.
class CategoryPages : public LiveCatalogueFixture {
 protected:
  // `count` films "<category>-<n>" in a film category of s1, newest last.
  void films(const std::string& category, int count) {
    const int64_t now = nowSeconds();
    run([=](db::Connection& c) {
      db::Statement cat = c.prepare(
          "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, "
          "'s1', 'Films', 'movie', 0)");
      cat.bindText(1, category);
      cat.run();
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at) VALUES (?1, 's1', ?1, "
          "'movie', ?1, ?1, ?1, 'HD', ?2, ?3)");
      db::Statement link =
          c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
      // A higher index is newer: added_at is now - 10000 + i, so of 65 films "f-64" comes first
      // when sorted by newest. The two statements are prepared once and bound again in every
      // round.
      for (int i = 0; i < count; ++i) {
        const std::string id = category + "-" + std::to_string(i);
        ch.bindText(1, id).bindInt(2, i).bindInt(3, now - 10000 + i);
        ch.run();
        link.bindText(1, category).bindText(2, id);
        link.run();
      }
    });
  }
  // Every page of a cell, loaded one after the other.
  std::vector<CategoryPage> allPages(const CategoryPageKey& key) {
    const auto cell = categoryPageProvider(key);
    std::vector<CategoryPage> pages{load(cell)};
    // The limit of ten pages ends the loop if hasMore never turns false; the comparison of page
    // counts in the test then fails instead of hanging.
    while (pages.back().hasMore && pages.size() < 10) {
      await(container->read(cell.notifier()).loadMore());
      // The value is read from the cell again after loadMore, as it replaces the earlier one and
      // carries the channels of all pages loaded so far.
      pages.push_back(await(container->read(cell.future())));
    }
    return pages;
  }
};

TEST_F(CategoryPages, PagesOfSixtyCountRowsReadBeforeHiddenOnesAreDropped) {
  struct Case {
    const char* name;
    int live;
    int films;
    std::set<std::string> hidden;
    std::vector<size_t> loaded;  // channels held after each page
    int64_t total;
  };
  // Rows are counted before hidden ones are dropped. With 65 films, page 1 reads the 60 rows f-64
  // to f-5 and loses three hidden ones, which leaves 57; page 2 adds the five rows f-4 to f-0,
  // making 62. The total stays 65, because it counts hidden films too. For 70 live groups both
  // hidden ones are among the first 60, hence 58 and then 68.
  const Case cases[] = {
      {"61 live groups: a second page of one", 61, 0, {}, {60, 61}, 61},
      {"exactly 60 films end with page 1", 0, 60, {}, {60}, 60},
      {"hidden films shorten a page without ending the paging",
       0,
       65,
       {"f-64", "f-63", "f-60"},
       {57, 62},
       65},
      {"hidden live channels", 70, 0, {"l-0", "l-1"}, {58, 68}, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts on an empty database, otherwise the rows of the case before would count
    // towards the totals. The hidden ids have to be in the settings before open().
    freshDatabase();
    LiveCatalogueSettings settings;
    settings.hiddenChannels = c.hidden;
    open(settings);
    CategoryPageKey key;
    if (c.live > 0) {
      category("l", "s1", "News", 0);
      channels("l", "s1", c.live, "g");
      key = {"l", "live"};
    } else {
      films("f", c.films);
      key = {"f", "movie"};
    }
    const std::vector<CategoryPage> pages = allPages(key);
    ASSERT_EQ(pages.size(), c.loaded.size());
    for (size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(pages[p].page, static_cast<int64_t>(p + 1));
      EXPECT_EQ(pages[p].channels.size(), c.loaded[p]);
      EXPECT_EQ(pages[p].totalCount, c.total);
      // A further page is announced on all but the last, also where a page came out shorter than
      // 60 after hiding.
      EXPECT_EQ(pages[p].hasMore, p + 1 < pages.size());
      EXPECT_EQ(pages[p].sortId, c.live > 0 ? "source_order" : "added_desc");
    }
    EXPECT_EQ(pages.front().categoryName, c.live > 0 ? "News" : "Films");
    if (c.live > 0) {
      EXPECT_EQ(pages.front().channels.front()->currentProgramTitle(), "Now");
    } else {
      // The newest film that is not hidden leads: f-59 of 60 films, or f-62 of 65 when f-64 and
      // f-63 are hidden.
      EXPECT_EQ(pages.front().channels.front()->id, c.hidden.empty() ? "f-59" : "f-62");
    }
  }
}

// Both cases give an empty page and no error, but they differ in the name: a hidden category still
// reports "News", while an unknown one has an empty name.
TEST_F(CategoryPages, AHiddenOrMissingCategoryGivesAnEmptyPage) {
  LiveCatalogueSettings settings;
  settings.hiddenCategories = {"l"};
  open(settings);
  category("l", "s1", "News", 0);
  channels("l", "s1", 5, "g");
  const CategoryPage hidden = load(categoryPageProvider({"l", "live"}));
  EXPECT_TRUE(hidden.channels.empty());
  EXPECT_EQ(hidden.totalCount, 0);
  EXPECT_FALSE(hidden.hasMore);
  EXPECT_EQ(hidden.categoryName, "News");
  const CategoryPage missing = load(categoryPageProvider({"nowhere", "movie"}));
  EXPECT_EQ(missing.categoryName, "");
  EXPECT_TRUE(missing.channels.empty());
}

// The live page does not depend on a successful sync of channel states: with the sync failing, the
// three channels are still delivered.
TEST_F(CategoryPages, ALivePageLoadsWhenTheChannelStateSyncFails) {
  LiveCatalogueSettings settings;
  settings.userStateSyncFails = true;
  open(settings);
  category("l", "s1", "News", 0);
  channels("l", "s1", 3, "g");
  EXPECT_EQ(load(categoryPageProvider({"l", "live"})).channels.size(), 3u);
}

TEST_F(CategoryPages, ASortChangeReadsPageOneAgainExceptForLiveCategories) {
  open();
  // 130 films allow a second full page, so the cell holds 120 channels before the sort change and
  // the drop back to 60 shows that paging restarted.
  films("f", 130);
  category("l", "s1", "News", 0);
  channels("l", "s1", 3, "g");
  const auto cell = categoryPageProvider({"f", "movie"});
  load(cell);
  await(container->read(cell.notifier()).loadMore());
  auto changes = countChanges(cell);
  await(container->read(cell.notifier()).setSort("title_asc"));
  const CategoryPage sorted = await(container->read(cell.future()));
  EXPECT_EQ(*changes, 1);  // no loading state in between
  EXPECT_EQ(sorted.page, 1);
  EXPECT_EQ(sorted.sortId, "title_asc");
  EXPECT_EQ(sorted.channels.size(), 60u);
  // Under the newest-first order f-129 would lead, so f-0 proves that the new order reached the
  // query and not just sortId.
  EXPECT_EQ(sorted.channels.front()->id, "f-0");

  const auto live = categoryPageProvider({"l", "live"});
  load(live);
  auto liveChanges = countChanges(live);
  await(container->read(live.notifier()).setSort("title_asc"));
  // A live category ignores the sort, so its listeners hear nothing.
  EXPECT_EQ(*liveChanges, 0);
}

TEST_F(CategoryPages, AGuideRefreshThatChangesNoChannelKeepsThePage) {
  open();
  category("l", "s1", "News", 0);
  channels("l", "s1", 3, "g");
  const auto cell = categoryPageProvider({"l", "live"});
  const CategoryPage before = load(cell);
  auto changes = countChanges(cell);
  guideRevision();
  // Gives pending work time to run, so that an unwanted reload would be counted before the check.
  settle();
  EXPECT_EQ(*changes, 0);
  retitle("l-2", "Headlines");
  guideRevision();
  // The reload is asynchronous; events are processed until the first change arrives, for at most
  // five seconds.
  ASSERT_TRUE(processEventsUntil([&] { return *changes > 0; }, 5s));
  const CategoryPage after = await(container->read(cell.future()));
  EXPECT_EQ(after.channels[2]->currentProgramTitle(), "Headlines");
  // This compares pointers: a channel whose guide data did not change keeps the very same object,
  // and just l-2 is replaced.
  EXPECT_EQ(after.channels[0], before.channels[0]);
  EXPECT_EQ(after.categoryName, before.categoryName);
  EXPECT_EQ(after.totalCount, before.totalCount);
}

// ---- the generation rule, over pages whose reads the test finishes by hand

// A read held until the test answers it with a page or a failure.
struct HeldRead {
  // Handle of the coroutine suspended in _fetch. It is set when that coroutine suspends and is
  // null before that and after an answer, so a read can be answered once, and not before it is
  // waiting.
  std::coroutine_handle<> waiter;
  std::optional<CategoryPage> page;
  std::exception_ptr failure;
  void answer(CategoryPage p) {
    page = std::move(p);
    // The page is stored before resuming, because the coroutine reads it at once inside resume().
    // The handle is cleared first, as it may no longer be valid when resume() returns.
    std::exchange(waiter, nullptr).resume();
  }
  void fail() {
    failure = std::make_exception_ptr(std::runtime_error("read failed"));
    std::exchange(waiter, nullptr).resume();
  }
};

// Shared by the test and the notifier: the notifier appends held reads in the order they start,
// and the test answers them from there.
struct HeldReads {
  std::vector<std::shared_ptr<HeldRead>> reads;
  // Pages are answered at once while true.
  bool immediate = true;
};

// The ids carry the page number, such as "p2-0", so channels of different pages never collide.
CategoryPage pageOf(int64_t page, size_t channels, bool hasMore) {
  CategoryPage out;
  out.page = page;
  out.hasMore = hasMore;
  out.totalCount = 1000;
  for (size_t i = 0; i < channels; ++i) {
    Channel c;
    c.id = "p" + std::to_string(page) + "-" + std::to_string(i);
    out.channels.push_back(std::make_shared<const Channel>(std::move(c)));
  }
  return out;
}

// Replaces the reading of pages and leaves the rest of the paging, loadMore included, to the base
// class under test. Page one comes from build() without a held read, so invalidating and reading
// the future finishes without the test's help.
class HeldPagesNotifier : public ChannelPagesNotifier {
 public:
  explicit HeldPagesNotifier(std::shared_ptr<HeldReads> reads) : reads_(std::move(reads)) {}
  QCoro::Task<CategoryPage> build(state::Ref&) override {
    beginBuild();
    co_return pageOf(1, 60, true);
  }

 private:
  QCoro::Task<CategoryPage> _fetch(int64_t page) override {
    if (reads_->immediate) co_return pageOf(page, 60, true);
    auto read = std::make_shared<HeldRead>();
    // Listed before suspending, so the test finds the read as soon as loadMore() returns its task.
    reads_->reads.push_back(read);
    // Suspends unconditionally and hands the handle to the held read. The raw pointer stays valid
    // because the local shared pointer lives in the coroutine frame during the suspension, even
    // after the test clears its list.
    struct Awaiter {
      HeldRead* r;
      bool await_ready() const { return false; }
      void await_suspend(std::coroutine_handle<> h) { r->waiter = h; }
      void await_resume() const {}
    };
    Awaiter awaiter{read.get()};
    co_await awaiter;
    // The failure has to be looked at first: after fail() the page is empty and must not be
    // dereferenced.
    if (read->failure) std::rethrow_exception(read->failure);
    co_return *read->page;
  }
  std::shared_ptr<HeldReads> reads_;
};

TEST(ChannelPagesGeneration, LateResultsAndFailuresOfAnEarlierBuildAreDropped) {
  auto reads = std::make_shared<HeldReads>();
  const state::AsyncNotifierProvider<HeldPagesNotifier> pages(
      [reads] { return std::make_shared<HeldPagesNotifier>(reads); }, state::autoDispose());
  state::ProviderContainer container;
  // The provider disposes itself when unused, so this listener keeps its state alive between the
  // reads.
  auto keep = container.listen(pages, [](const auto&) {});
  await(container.read(pages.future()));
  // Taken once and used in every case, so the test relies on the notifier object staying the same
  // across invalidate().
  auto& notifier = container.read(pages.notifier());
  reads->immediate = false;

  struct Case {
    const char* name;
    bool rebuild;
    bool fails;
    // Compared just for cases without an error; the 0 in the last case is never looked at.
    size_t channels;
    bool error;
  };
  const Case cases[] = {
      {"a current page is appended", false, false, 120, false},
      {"a page of an earlier build is dropped", true, false, 60, false},
      {"a failure of an earlier build is dropped", true, true, 60, false},
      {"a current failure becomes the error", false, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    container.invalidate(pages);
    reads->immediate = true;
    await(container.read(pages.future()));
    reads->immediate = false;
    auto loading = notifier.loadMore();
    // QCoro tasks start running when called, so the load has already reached the held read here
    // and nothing needs to be awaited first.
    ASSERT_EQ(reads->reads.size(), 1u);
    if (c.rebuild) {
      // Rebuilds while the read is still held, so its later answer belongs to a build that is no
      // longer current.
      container.invalidate(pages);
      await(container.read(pages.future()));
    }
    if (c.fails) {
      reads->reads.front()->fail();
    } else {
      reads->reads.front()->answer(pageOf(2, 60, true));
    }
    // The task ends normally even for a failed read: a current failure shows up in the cell's
    // state and is not thrown from loadMore().
    await(std::move(loading));
    reads->reads.clear();
    const state::AsyncValue<CategoryPage> now = container.read(pages);
    EXPECT_EQ(now.hasError(), c.error);
    if (!c.error) {
      EXPECT_EQ(now.valueOrNull()->channels.size(), c.channels);
      EXPECT_EQ(now.valueOrNull()->page, c.channels == 120 ? 2 : 1);
      // The flag is released: the next load runs.
      reads->immediate = true;
      await(notifier.loadMore());
      // From 120 channels the next load gives 180, and after a dropped result it goes from 60 to
      // 120. A load flag left set by the dropped read would keep the old count.
      EXPECT_EQ(container.read(pages).valueOrNull()->channels.size(), c.channels + 60);
      reads->immediate = false;
    }
  }
}

}  // namespace
}  // namespace ombrix::test
