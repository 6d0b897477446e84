// Reading the smart search reply: criteria shapes, the status rule, items
// skipped one by one, the clamped allowance and the reference and flags.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "models/smart_search.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Builds a valid "ok" reply and applies the changes on top, so each case states only what differs.
json smartReply(const json& changes = json::object()) {
  json reply = {{"status", "ok"},
                {"criteria",
                 {{"status", "ok"},
                  {"type", "any"},
                  {"years", {nullptr, 2020}},
                  {"include", json::array()},
                  {"exclude", {"horror"}}}},
                {"items", json::array()},
                {"limit", 10},
                {"remaining", 4}};
  // A merge patch goes into nested objects, so changing the criteria type keeps the other
  // criteria. A null member removes its key, which is how the "no criteria" case arises, while
  // arrays are replaced whole and keep their nulls.
  reply.merge_patch(changes);
  return reply;
}

// Each reply breaks one rule. In "status conflict" the outer status is still "ok" while the
// criteria say "clarify". In "items not a list" the braces build the object {"a": 1}, because a
// list made up of pairs that start with a string becomes a JSON object.
TEST(SmartSearchReply, MalformedCriteriaOrStatusRejectTheWholeReply) {
  struct Case {
    const char* name;
    json reply;
    const char* message;
  };
  const std::vector<Case> cases{
      {"no criteria", smartReply({{"criteria", nullptr}}), "Missing smart search criteria"},
      {"status conflict", smartReply({{"criteria", {{"status", "clarify"}}}}),
       "Conflicting smart search status"},
      {"one year", smartReply({{"criteria", {{"years", {2000}}}}}),
       "Invalid smart search criteria"},
      {"text year", smartReply({{"criteria", {{"years", {"2000", nullptr}}}}}),
       "Invalid smart search criteria"},
      {"number included", smartReply({{"criteria", {{"include", {"drama", 3}}}}}),
       "Invalid smart search criteria"},
      {"unknown type", smartReply({{"criteria", {{"type", "live"}}}}),
       "Invalid smart search criteria"},
      {"items not a list", smartReply({{"items", {{"a", 1}}}}), "Invalid smart search results"},
  };
  for (const Case& c : cases) {
    try {
      SmartSearchResult::fromJson(c.reply);
      // Reached only if nothing was thrown. An exception of another type is not caught here and
      // ends the test as a failure.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

// Four of the five items are dropped: id 0, an id given as text, the type "live", and a plain
// string. The fifth survives although its French title is a number; only that field stays empty.
TEST(SmartSearchReply, ItemsAreSkippedOneByOneAndNumbersClamped) {
  const SmartSearchResult r = SmartSearchResult::fromJson(smartReply(
      {{"items",
        {{{"tmdb_id", 0}, {"type", "movie"}},
         {{"tmdb_id", "12"}, {"type", "movie"}},
         {{"tmdb_id", 13}, {"type", "live"}},
         "not an object",
         {{"tmdb_id", 14},
          {"type", "series"},
          {"title", "Dark"},
          {"poster_url_es", "p.jpg"},
          {"title_fr", 3}}}},
       {"limit", 35},
       {"remaining", 22},
       {"truncated", "true"},
       {"approximations", {"partial_match"}},
       {"reference", {{"tmdb_id", 7}, {"type", "movie"}, {"title", " Intouchables "}}}}));
  // ASSERT rather than EXPECT, because the lines below index the first item.
  ASSERT_EQ(r.items.size(), 1U);
  EXPECT_EQ(r.items[0].id, "tmdb:14");
  EXPECT_EQ(r.items[0].name, "Dark");
  EXPECT_TRUE(r.items[0].isTmdbOnly());
  EXPECT_EQ(r.items[0].tmdbPosterUrl.es, "p.jpg");
  EXPECT_FALSE(r.items[0].tmdbTitle.fr);
  EXPECT_EQ(r.limit, 20);
  // Clamped from 22 to the limit, which was itself cut from 35 to 20.
  EXPECT_EQ(r.remaining, 20);
  // The text "true" does not count as a boolean.
  EXPECT_FALSE(r.truncated);
  EXPECT_TRUE(r.partialMatch);
  EXPECT_FALSE(r.lightheartedPreference);
  ASSERT_TRUE(r.reference);
  // Outer spaces are kept, although a title made only of spaces is rejected.
  EXPECT_EQ(r.reference->title, " Intouchables ");

  struct Allowance {
    // Held as JSON so that rows can pass text, null or fractions.
    json limit;
    json remaining;
    int64_t wantLimit;
    int64_t wantRemaining;
  };
  // The limit is settled first and then caps the remainder: 0 is raised to 1, so 12 remaining
  // becomes 1. A limit that is not a whole number, such as "5" or 2.5, falls back to 10, and a
  // negative remainder becomes 0.
  for (const Allowance& a : std::vector<Allowance>{{0, 12, 1, 1},
                                                   {10, 12, 10, 10},
                                                   {10, -3, 10, 0},
                                                   {"5", nullptr, 10, 0},
                                                   {2.5, 1, 10, 1}}) {
    // The null remainder removes the key in the patch, so that row tests a missing value, which
    // reads as 0 and not as the 4 of the base reply.
    const SmartSearchResult read =
        SmartSearchResult::fromJson(smartReply({{"limit", a.limit}, {"remaining", a.remaining}}));
    EXPECT_EQ(read.limit, a.wantLimit) << a.limit;
    EXPECT_EQ(read.remaining, a.wantRemaining) << a.remaining;
  }
}

// Both statuses say "clarify", so the reply is accepted, but its items, approximations and
// reference are ignored. Only the clarification is kept, as a flag.
TEST(SmartSearchReply, OnlyAnOkReplyCarriesItemsAReferenceAndItsFlags) {
  const json clarify = {{"status", "clarify"},
                        {"criteria",
                         {{"status", "clarify"},
                          {"type", "movie"},
                          {"years", {nullptr, nullptr}},
                          {"include", json::array()},
                          {"exclude", json::array()}}},
                        {"items", {{{"tmdb_id", 1}, {"type", "movie"}}}},
                        {"clarification", "reference"},
                        {"approximations", {"lighthearted_comedy"}},
                        {"reference", {{"tmdb_id", 7}, {"type", "movie"}, {"title", "X"}}}};
  const SmartSearchResult r = SmartSearchResult::fromJson(clarify);
  EXPECT_TRUE(r.items.empty());
  EXPECT_TRUE(r.referenceClarification);
  EXPECT_FALSE(r.lightheartedPreference);
  EXPECT_FALSE(r.reference);
  // One defect each: JSON null, id 0, an unsupported type and a blank title. The parser takes a
  // pointer, and the first case is a valid pointer to a JSON null.
  for (const json& bad : {json(nullptr), json{{"tmdb_id", 0}, {"type", "movie"}, {"title", "X"}},
                          json{{"tmdb_id", 7}, {"type", "live"}, {"title", "X"}},
                          json{{"tmdb_id", 7}, {"type", "movie"}, {"title", "  "}}})
    EXPECT_FALSE(SmartSearchReference::parse(&bad)) << bad;
}

}  // namespace
}  // namespace ombrix
