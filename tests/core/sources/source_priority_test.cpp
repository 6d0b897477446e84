/*
 * Covers three small pieces of source handling: ordering sources by a stored ranking, a reorder
 * session that collects moves until they are committed, and the normalising and checking of typed
 * pairing codes. The ordering takes a list and a map from id to rank and returns a new list. The
 * session works on its own copy and hands a snapshot to the commit callback, so a save in progress
 * is not disturbed by later moves.
 */
#include "core/sources/source_priority.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "base/errors/errors.h"
#include "core/sources/deferred_reorder_session.h"
#include "core/sources/source_share_code.h"

namespace ombrix {
namespace {

Source rankedSource(const char* id, std::optional<int> createdDay = std::nullopt) {
  Source s;
  s.id = id;
  if (createdDay) s.createdAt = DateTime::utc(2026, 1, *createdDay);
  return s;
}

std::vector<std::string> rankedIds(const std::vector<Source>& sources) {
  std::vector<std::string> ids;
  for (const Source& s : sources) ids.push_back(s.id);
  return ids;
}

TEST(SourcePriorityOrder, RankedFirstThenOldestAndTiesKeepTheirOrder) {
  struct Case {
    const char* name;
    std::vector<Source> sources;
    SourcePriorityMap priorities;
    std::vector<std::string> expected;
  };
  // A lower number comes first, and a source with a rank precedes one without, whatever their age:
  // S3 with 1, S2 with 2, then S1, although S1 is the oldest. Creation time orders only the
  // sources without a rank.
  const std::vector<Case> cases = {
      {"ranked before unranked",
       {rankedSource("S1", 1), rankedSource("S2", 2), rankedSource("S3", 3)},
       {{"S2", 2}, {"S3", 1}},
       {"S3", "S2", "S1"}},
      {"no ranking: oldest first",
       {rankedSource("new", 9), rankedSource("old", 1), rankedSource("mid", 5)},
       {},
       {"old", "mid", "new"}},
      {"same creation time keeps input order",
       {rankedSource("b", 3), rankedSource("a", 3)},
       {},
       {"b", "a"}},
      {"same priority keeps input order",
       {rankedSource("b", 1), rankedSource("a", 9)},
       {{"a", 4}, {"b", 4}},
       {"b", "a"}},
      {"an entry for an absent source has no effect",
       {rankedSource("x", 2), rankedSource("y", 1)},
       {{"gone", 0}},
       {"y", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Source> before = c.sources;
    EXPECT_EQ(rankedIds(orderSourcesByPriority(c.sources, c.priorities)), c.expected);
    EXPECT_EQ(c.sources, before);  // the input is left as it was
  }
}

TEST(SourcePriorityOrder, EntriesReadTheBackendShapeAndALaterEntryWins) {
  // A null source_name is accepted as if it were absent.
  EXPECT_EQ(SourcePriorityEntry::fromJson(
                {{"source_id", "s"}, {"priority_order", 3}, {"source_name", nullptr}}),
            (SourcePriorityEntry{"s", 3}));
  // Refused are a value that is no object, a missing order, an id or order of the wrong type, and
  // an optional source_type that is present but no string. The number "1" in quotes is not
  // converted.
  for (const nlohmann::json& bad :
       {nlohmann::json::array(), nlohmann::json{{"source_id", "s"}},
        nlohmann::json{{"source_id", 1}, {"priority_order", 1}},
        nlohmann::json{{"source_id", "s"}, {"priority_order", "1"}},
        nlohmann::json{{"source_id", "s"}, {"priority_order", 1}, {"source_type", 7}}}) {
    EXPECT_THROW(SourcePriorityEntry::fromJson(bad), FormatException) << bad.dump();
  }
  // The second entry for "a" replaces the rank 1 with 5.
  EXPECT_EQ(sourcePriorityMapOf({{"a", 1}, {"b", 2}, {"a", 5}}),
            (SourcePriorityMap{{"a", 5}, {"b", 2}}));
}

// The target is a gap in the list as it stands before the move. For move(0, 3) "a" is taken out,
// the gap slides from 3 to 2, and "a" lands between "c" and "d".
TEST(DeferredReorderSession, MovesCountTheTargetBeforeTheItemLeaves) {
  struct Case {
    const char* name;
    std::function<void(DeferredReorderSession<std::string>&)> act;
    std::vector<std::string> expected;
  };
  // With four items the valid targets run from 0 to 4, where 4 means behind the last, but the
  // valid items only from 0 to 3. Both gaps next to an item, as in move(1, 1) and move(1, 2),
  // leave it where it is.
  const std::vector<Case> cases = {
      {"move(0,3) puts the first third", [](auto& s) { s.move(0, 3); }, {"b", "c", "a", "d"}},
      {"move(0,4) puts it last", [](auto& s) { s.move(0, 4); }, {"b", "c", "d", "a"}},
      {"move(3,0) brings the last first", [](auto& s) { s.move(3, 0); }, {"d", "a", "b", "c"}},
      {"move(1,1) changes nothing", [](auto& s) { s.move(1, 1); }, {"a", "b", "c", "d"}},
      {"move(1,2) changes nothing", [](auto& s) { s.move(1, 2); }, {"a", "b", "c", "d"}},
      {"out of range does nothing",
       [](auto& s) {
         s.move(-1, 0);
         s.move(4, 0);
         s.move(0, 5);
       },
       {"a", "b", "c", "d"}},
      {"moveUp(0) and moveDown(last) do nothing",
       [](auto& s) {
         s.moveUp(0);
         s.moveDown(3);
         s.moveUp(-1);
         s.moveDown(-1);
       },
       {"a", "b", "c", "d"}},
      {"moveUp and moveDown swap neighbours",
       [](auto& s) {
         // The moves build on each other: moveUp(2) gives a, c, b, d, and moveDown(0) then gives
         // c, a, b, d.
         s.moveUp(2);
         s.moveDown(0);
       },
       {"c", "a", "b", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> initial{"a", "b", "c", "d"};
    DeferredReorderSession<std::string> session(initial);
    initial.clear();  // the session holds its own copy
    c.act(session);
    EXPECT_EQ(session.items(), c.expected);
  }
}

TEST(DeferredReorderSession, CommitHandsAFixedCopyAndMayRunAgain) {
  DeferredReorderSession<int> session({1, 2, 3});
  std::shared_ptr<const std::vector<int>> handed;
  // commit returns whatever the callback returns, here the size of the order.
  const int result = session.commit([&](std::shared_ptr<const std::vector<int>> order) {
    // Fails to compile if the callback is ever handed a list it could modify.
    static_assert(std::is_const_v<std::remove_reference_t<decltype(*order)>>);
    // Keeping the shared pointer makes the snapshot outlive the callback, as an asynchronous save
    // would need.
    handed = order;
    return static_cast<int>(order->size());
  });
  EXPECT_EQ(result, 3);
  session.move(0, 3);
  EXPECT_EQ(*handed, (std::vector<int>{1, 2, 3}));  // later moves leave it alone
  // This callback returns nothing, which commit must accept as well. The session stays usable
  // after the first commit, and the new snapshot includes the move made since.
  session.commit([&](auto order) { handed = order; });
  EXPECT_EQ(*handed, (std::vector<int>{2, 3, 1}));
}

TEST(PairingCode, TypedCodesAreNormalisedAndCheckedOnTheDevice) {
  struct Case {
    const char* typed;
    const char* normalised;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{{"  ab2c ", "OMB-AB2C", true},
                                         {" omb-ab2c ", "OMB-AB2C", true},
                                         {"ab 2c", "OMB-AB2C", true},
                                         {"OMB-AB1C", "OMB-AB1C", false},
                                         {"OMB-ABCI", "OMB-ABCI", false},
                                         {"OMB-ABCO", "OMB-ABCO", false},
                                         {"OMB-ABC", "OMB-ABC", false},
                                         {"OMB-ABCDE", "OMB-ABCDE", false},
                                         {"OMB-AB\xC3\x89"
                                          "C",
                                          "OMB-AB\xC3\x89"
                                          "C",
                                          false}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(normalizePairingCode(c.typed), c.normalised);
    EXPECT_EQ(isPairingCode(normalizePairingCode(c.typed)), c.valid);
  }
}

}  // namespace
}  // namespace ombrix
