// The favourites page's orders and the reorder screen's draft order.
#include <gtest/gtest.h>

#include "core/lists/favorite_sort.h"
#include "core/lists/list_icons.h"
#include "core/lists/list_reorder_draft.h"

namespace ombrix {
namespace {

// Only the fields the sorts look at are filled in; no rating is set, which the `rating_desc` case
// depends on.
Channel film(const std::string& id, std::optional<double> popularity,
             std::optional<std::string> sortTitle = std::nullopt) {
  Channel c;
  c.id = id;
  c.type = "movie";
  c.tmdbPopularity = popularity;
  c.tmdbSortTitle = std::move(sortTitle);
  return c;
}

std::vector<std::string> idsOf(const std::vector<Channel>& channels) {
  std::vector<std::string> out;
  for (const Channel& c : channels) out.push_back(c.id);
  return out;
}

TEST(FavoriteSort, ItemsWithoutAValueComeLastInTheirOriginalOrderBothWays) {
  // "b" and "e" tie at 5, and "a" and "c" have no value. Descending gives d, b, e, then a, c;
  // ascending gives b, e, d, then a, c. The tie and the valueless tail keep their order both ways,
  // so one order is not the reverse of the other.
  const std::vector<Channel> films = {film("a", std::nullopt), film("b", 5),
                                      film("c", std::nullopt), film("d", 9), film("e", 5)};
  struct Case {
    const char* order;
    std::vector<std::string> ids;
  };
  // An unknown order leaves the list as it was, and so does `rating_desc`, since no film here has
  // a rating.
  for (const Case& c : std::vector<Case>{{"popularity_desc", {"d", "b", "e", "a", "c"}},
                                         {"popularity_asc", {"b", "e", "d", "a", "c"}},
                                         {"favorites_order", {"a", "b", "c", "d", "e"}},
                                         {"no_such_order", {"a", "b", "c", "d", "e"}},
                                         {"rating_desc", {"a", "b", "c", "d", "e"}}}) {
    EXPECT_EQ(idsOf(sortFavoriteChannels(films, c.order)), c.ids) << c.order;
  }
}

TEST(FavoriteSort, TitlesCompareLowerCasedAndStably) {
  // "Alpha" and "alpha" are equal once lower-cased, so 2 stays before 3 in both directions, and 4,
  // which has no title, stays last.
  const std::vector<Channel> films = {film("1", 1, "beta"), film("2", 1, "Alpha"),
                                      film("3", 1, "alpha"), film("4", 1, std::nullopt)};
  EXPECT_EQ(idsOf(sortFavoriteChannels(films, "title_asc")),
            (std::vector<std::string>{"2", "3", "1", "4"}));
  EXPECT_EQ(idsOf(sortFavoriteChannels(films, "title_desc")),
            (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(ListIcons, UnknownKeysDrawTheListGlyph) {
  EXPECT_EQ(listIcons().size(), 20u);
  EXPECT_EQ(resolveListIcon("movie"), 0xE29B);
  EXPECT_EQ(resolveListIcon("nope"), 0xE106);
  EXPECT_EQ(resolveListIcon(""), 0xE106);
}

// Each pair is an id and whether the entry is available. Unavailable entries are the ones the
// draft hides.
CustomListOrderSnapshot snapshotOf(const std::vector<std::pair<std::string, bool>>& entries) {
  CustomListOrderSnapshot s;
  s.orderToken = "t";
  for (const auto& [id, available] : entries) {
    s.entries.push_back(CustomListOrderEntry{.id = id, .title = id, .available = available});
  }
  return s;
}

TEST(ListReorderDraft, HiddenEntriesKeepTheirIndexesWhenTheVisibleOnesMove) {
  // Moves count visible entries only, and `to` is the index after the move: a b c d becomes d a b
  // c, then d c a b, then d c b a. The result fills slots 0, 2, 3 and 5, while h1 stays at 1 and
  // h2 at 4.
  ListReorderDraft draft(snapshotOf(
      {{"a", true}, {"h1", false}, {"b", true}, {"c", true}, {"h2", false}, {"d", true}}));
  ASSERT_EQ(draft.entries().size(), 4u);
  EXPECT_FALSE(draft.changed());
  // Reversed: d c b a.
  ASSERT_TRUE(draft.move(3, 0));
  ASSERT_TRUE(draft.move(3, 1));
  ASSERT_TRUE(draft.move(3, 2));
  EXPECT_EQ(draft.completeOrder(), (std::vector<std::string>{"d", "h1", "c", "b", "h2", "a"}));
  EXPECT_TRUE(draft.changed());
}

TEST(ListReorderDraft, MovingBackRestoresTheUnchangedStateAndBadMovesAreRefused) {
  ListReorderDraft draft(snapshotOf({{"a", true}, {"b", true}, {"c", true}}));
  EXPECT_TRUE(draft.move(0, 1));
  EXPECT_TRUE(draft.changed());
  // The draft compares orders rather than counting moves, so undoing a move by hand leaves nothing
  // changed.
  EXPECT_TRUE(draft.move(1, 0));
  EXPECT_FALSE(draft.changed());
  // Refused in turn: a move to the same place, a target before the start, a target equal to the
  // size, and a source past the end.
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 0}, {0, -1}, {0, 3}, {5, 0}}) {
    EXPECT_FALSE(draft.move(from, to)) << from << " to " << to;
  }
  EXPECT_TRUE(draft.move(2, 0));
  EXPECT_EQ(draft.completeOrder(), (std::vector<std::string>{"c", "a", "b"}));
}

}  // namespace
}  // namespace ombrix
