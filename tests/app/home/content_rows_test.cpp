// The home rows without their views: the see-all rule of a content row,
// what a card opens, and the lists row's pushes and keys.
#include <gtest/gtest.h>

#include "app/home/content_row_model.h"
#include "app/home/my_lists_row_model.h"
#include "providers/favorites_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_status_cells.h"
#include "support/card_cell_overrides.h"

namespace ombrix {
namespace {

Channel rowItem(const std::string& id, const std::string& type) {
  return Channel{.id = id,
                 .sourceId = "s1",
                 .name = "Name " + id,
                 .streamUrl = "",
                 .type = type,
                 .createdAt = DateTime::local(2025, 1, 1)};
}

std::vector<Channel> rowItems(int n, const std::string& type = "movie") {
  std::vector<Channel> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back(rowItem("i" + std::to_string(i), type));
  return out;
}

TEST(ContentRowShape, SeeAllByLimitMoreAndMode) {
  struct Case {
    const char* name;
    size_t items;
    std::optional<size_t> max;
    bool hasMore;
    bool onSeeAll;
    bool expanded;
    bool tv;
    size_t shown;
    bool header;
    bool card;
  };
  const std::vector<Case> cases = {
      {"10 of limit 10", 10, 10, false, false, false, false, 10, false, false},
      {"11 of limit 10", 11, 10, false, false, false, false, 10, true, false},
      {"11 of limit 10, expanded", 11, 10, false, false, true, false, 11, false, false},
      {"more without an action", 3, 10, true, false, false, false, 3, false, false},
      {"more with an action", 3, 10, true, true, false, false, 3, true, false},
      {"no limit", 40, std::nullopt, false, true, false, false, 40, false, false},
      {"TV: a card, no header button", 11, 10, false, false, false, true, 10, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ContentRowShape s =
        contentRowShape(c.items, c.max, c.hasMore, c.onSeeAll, c.expanded, c.tv);
    EXPECT_EQ(s.shownItems, c.shown);
    EXPECT_EQ(s.seeAllInHeader, c.header);
    EXPECT_EQ(s.seeAllCard, c.card);
    EXPECT_EQ(s.entries, c.shown + (c.card ? 1 : 0));
  }
}

// A row's own style and id win over its section's scope, the scope's over
// none; a scope without a style (continue watching) gives none.
TEST(ContentRowShape, TheRowsOwnStyleAndIdOverTheSectionScope) {
  const HomeCardStyleScope wide{.cardStyle = HomeCardStyle::wide, .rowId = "home_popularMovies"};
  const HomeCardStyleScope plain{.cardStyle = std::nullopt, .rowId = "home_continueWatching"};
  struct Case {
    const char* name;
    std::optional<std::string> rowId;
    std::optional<HomeCardStyle> style;
    std::optional<HomeCardStyleScope> scope;
    std::string wantId;
    std::optional<HomeCardStyle> wantStyle;
  };
  const std::vector<Case> cases = {
      {"no scope", std::nullopt, std::nullopt, std::nullopt, "home_Popular", std::nullopt},
      {"the scope's", std::nullopt, std::nullopt, wide, "home_popularMovies", HomeCardStyle::wide},
      {"its own", "stremio:a", HomeCardStyle::large, wide, "stremio:a", HomeCardStyle::large},
      {"own style, scope id", std::nullopt, HomeCardStyle::poster, wide, "home_popularMovies",
       HomeCardStyle::poster},
      {"a scope without style", std::nullopt, std::nullopt, plain, "home_continueWatching",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(contentRowId(c.rowId, c.scope, "Popular"), c.wantId);
    EXPECT_EQ(contentRowStyle(c.style, c.scope), c.wantStyle);
  }
}

class ContentRows : public ::testing::Test {
 protected:
  ContentRows() {
    std::vector<state::ProviderOverride> o;
    test::appendQuietCardHistory(o);
    o.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
    o.push_back(sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
    o.push_back(favoritesListOverride(FavoritesList{}));
    o.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Main"}));
    o.push_back(homeSecondaryContentReadyProvider.overrideWithData(false));
    container = std::make_unique<state::ProviderContainer>(std::move(o), clock);
  }
  ContentRowModel::Services services() {
    ContentRowModel::Services s;
    s.container = container.get();
    s.clock = &clock;
    s.push = [this](const std::string& r) { pushed.push_back(r); };
    s.openLive = [this](const Channel& c, const std::vector<Channel>& list, std::string title) {
      live.push_back(c.id);
      for (const Channel& l : list) liveList.push_back(l.id);
      liveTitle = std::move(title);
    };
    s.showComingSoon = [this](const Channel& c) { comingSoon.push_back(c.id); };
    return s;
  }

  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<std::string> pushed, live, liveList, comingSoon;
  std::string liveTitle;
};

TEST_F(ContentRows, WithoutAnActionTheSeeAllExpandsTheRowInPlace) {
  ContentRowModel row(services(), {.title = "Popular", .maxItems = 10}, rowItems(11));
  EXPECT_EQ(row.cards()->count(), 10);
  ASSERT_TRUE(row.seeAllInHeader());
  row.seeAll();
  EXPECT_TRUE(row.expanded());
  EXPECT_EQ(row.cards()->count(), 11);
  EXPECT_FALSE(row.seeAllInHeader());

  int asked = 0;
  ContentRowModel::Services s = services();
  s.onSeeAll = [&] { ++asked; };
  ContentRowModel withAction(std::move(s), {.title = "Recent", .maxItems = 10}, rowItems(11));
  withAction.seeAll();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(withAction.expanded());
}

TEST_F(ContentRows, ACardOpensLiveTvTheComingSoonSheetOrItsDetails) {
  std::vector<Channel> mixed = {rowItem("ch1", "live"), rowItem("f1", "movie"),
                                rowItem("ch2", "live"), rowItem("coming_soon_77", "movie")};
  ContentRowModel row(services(), {.title = "Mixed"}, mixed);
  row.activate(2);
  EXPECT_EQ(live, (std::vector<std::string>{"ch2"}));
  EXPECT_EQ(liveList, (std::vector<std::string>{"ch1", "ch2"})) << "only the live items";
  EXPECT_EQ(liveTitle, "Name ch2");
  row.activate(3);
  EXPECT_EQ(comingSoon, (std::vector<std::string>{"coming_soon_77"}));
  row.activate(1);
  EXPECT_EQ(pushed, (std::vector<std::string>{rowItem("f1", "movie").detailRoute()}));
}

TEST_F(ContentRows, TheSeeAllCardEndsTheRowAndHandsTheFocusToTheMenu) {
  int menu = 0;
  ContentRowModel::Services s = services();
  s.moveLeftToMenu = [&] { ++menu; };
  ContentRowModel row(std::move(s), {.title = "Tv", .maxItems = 2, .tv = true}, rowItems(3));
  EXPECT_TRUE(row.seeAllCard());
  EXPECT_EQ(row.entryCount(), 3);
  EXPECT_TRUE(row.seeAllCardKey(Qt::Key_Right, false));
  EXPECT_TRUE(row.seeAllCardKey(Qt::Key_Left, false));
  EXPECT_EQ(menu, 1);
  EXPECT_TRUE(row.seeAllCardKey(Qt::Key_Right, true)) << "right is previous under RTL";
  EXPECT_EQ(menu, 2);
  EXPECT_FALSE(row.seeAllCardKey(Qt::Key_Up, false));
}

TEST_F(ContentRows, AListCardPushesItsPageWithItsName) {
  std::vector<std::pair<std::string, std::optional<std::string>>> pushes;
  MyListsRowModel::Services s;
  s.container = container.get();
  s.push = [&](const std::string& r, const std::optional<std::string>& name) {
    pushes.emplace_back(r, name);
  };
  CustomList list{.id = "L1",
                  .name = "Weekend",
                  .itemCount = 3,
                  .previewImageUrl = std::string("https://img/l1.jpg")};
  MyListsRowModel row(std::move(s), {list}, HomeCardStyle::large, false);
  EXPECT_EQ(row.entryCount(), 1);
  EXPECT_TRUE(row.large());
  EXPECT_FALSE(row.probeAllowed()) << "no probe before the second phase";
  EXPECT_EQ(row.data(row.index(0), MyListsRowModel::CoverUrlRole).toString(), "https://img/l1.jpg");
  EXPECT_EQ(row.data(row.index(0), MyListsRowModel::CountTextRole).toString(), "3 items");
  row.activate(0);
  row.seeAll();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[0].first, "/lists/L1");
  EXPECT_EQ(pushes[0].second, std::optional<std::string>("Weekend"));
  EXPECT_EQ(pushes[1].first, "/lists");
}

}  // namespace
}  // namespace ombrix
