/*
 * Checks the home cells for new content and for recently added live channels over a live catalogue
 * that the shared fixture fills. A test opens the fixture with its settings, adds rows, then loads
 * a cell; the last test also adds rows after loading and waits for the cell to follow.
 */
#include <gtest/gtest.h>

#include "live_catalogue_fixture.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

using HomeCatalogueCells = LiveCatalogueFixture;

TEST_F(HomeCatalogueCells, NewContentTakesThirtyRowsOfAnyTypeBeforeKeepingTitles) {
  open();
  items("live", "live", 10, 100);                 // the newest rows
  items("film", "movie", 25, 1000);               // then 25 films
  items("old", "series", 5, int64_t{8} * 86400);  // outside the seven days
  const std::vector<ChannelRef> fresh = load(newContentProvider);
  // The thirty newest rows are the 10 live ones and 20 of the 25 films. Dropping the live rows
  // afterwards leaves 20, not 25.
  ASSERT_EQ(fresh.size(), 20u);
  EXPECT_EQ(fresh.front()->id, "film-0");
  for (const ChannelRef& c : fresh) EXPECT_EQ(c->type, "movie");
}

TEST_F(HomeCatalogueCells, WithoutAnActiveSourceBothHomeCellsAreEmpty) {
  LiveCatalogueSettings settings;
  // The rows below exist, but their one source is inactive, so neither cell may list them.
  settings.sources = {Source{.id = "s1", .isActive = false}};
  open(settings);
  items("live", "live", 3, 100);
  items("film", "movie", 3, 100);
  EXPECT_TRUE(load(newContentProvider).empty());
  EXPECT_TRUE(load(recentlyAddedLiveChannelsProvider).empty());
}

TEST_F(HomeCatalogueCells, RecentLiveChannelsUseRawNamesWhenSeparateAndFollowNewRows) {
  for (const bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate" : "grouped");
    LiveCatalogueSettings settings;
    settings.separate = separate;
    settings.hiddenChannels = {};
    open(settings);
    if (!separate) {
      category("news", "s1", "News", 0);
      channels("news", "s1", 2, "g");
    }
    const std::vector<ChannelRef> recent = load(recentlyAddedLiveChannelsProvider);
    ASSERT_EQ(recent.size(), separate ? 3u : 2u);
    // The same channel shows its raw name in separate mode and its plain name when grouped.
    EXPECT_EQ(recent.back()->name, separate ? "RAW g0" : "g0");
    if (!separate) {
      category("more", "s1", "More", 1);
      channels("more", "s1", 1, "new");
      // Polls while events run, since the new row arrives later: 2 channels plus 1 make 3. A cell
      // without a value yet counts as not done.
      ASSERT_TRUE(processEventsUntil(
          [&] {
            const auto now = container->read(recentlyAddedLiveChannelsProvider);
            return now.valueOrNull() && now.valueOrNull()->size() == 3;
          },
          5s));
    }
  }
}

}  // namespace
}  // namespace ombrix::test
