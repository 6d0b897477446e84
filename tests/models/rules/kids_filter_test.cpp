/*
 * Runs one table of cases through the C++ predicate and then through SQL conditions on a one-row
 * table, so that the two forms of the rule cannot drift apart unnoticed. The exact SQL form must
 * match every row; the plain form is excused for live channels without genres. A row added to the
 * table is therefore checked in all three ways.
 */
#include <gtest/gtest.h>

#include "data/local/db/connection.h"
#include "models/rules/kids_filter.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using Opt = std::optional<int64_t>;
using Text = std::optional<std::string>;

// Rows are filled by position, so the field order matters. An empty optional stands for an unknown
// value and is stored as NULL in the SQL test.
struct Case {
  Opt cert;
  Text genres;
  std::optional<bool> safe;
  // Empty or 0 switches the filter off.
  Opt age;
  const char* type;
  bool passes;
};

// Earlier rules hide later ones: genre 16 alone passes at age 4, yet a certification of 12 rejects
// it at age 10, and a false flag rejects it at 12. Genre 35 fails at 6 and passes at 8.
const Case kCases[] = {
    {{}, Text("[27]"), {}, Opt(), "movie", true},  // no kids age
    {{}, Text("[27]"), {}, Opt(0), "movie", true},
    {Opt(12), Text("[16]"), {}, Opt(10), "movie", false},  // certification decides
    {Opt(10), Text("[27]"), {}, Opt(10), "movie", true},
    {{}, Text("[27]"), true, Opt(5), "movie", true},  // flag decides
    {{}, Text("[16]"), false, Opt(12), "movie", false},
    {{}, Text("[27,16]"), {}, Opt(12), "movie", false},  // horror wins
    {{}, Text("[27]"), {}, Opt(5), "movie", false},
    {{}, Text("[35]"), {}, Opt(5), "movie", false},
    {{}, Text("[35]"), {}, Opt(6), "movie", false},
    {{}, Text("[35]"), {}, Opt(8), "movie", true},
    {{}, Text("[35]"), {}, Opt(12), "movie", true},
    {{}, Text("[16]"), {}, Opt(4), "series", true},
    {{}, Text(), {}, Opt(5), "live", true},
    {{}, Text(), {}, Opt(5), "movie", false},  // no genre passes only a live channel
    {{}, Text(), {}, Opt(10), "movie", true},
    {{}, Text("[]"), {}, Opt(5), "movie", false},
    {{}, Text("null"), {}, Opt(10), "movie", true},
};

TEST(KidsFilter, PredicateFollowsTheRuleInOrder) {
  for (const auto& c : kCases) {
    EXPECT_EQ(
        passesKidsFilter(c.cert, c.genres, c.safe, c.age, catalogueContentTypeFromName(c.type)),
        c.passes)
        << c.genres.value_or("-") << " age " << c.age.value_or(-1);
  }
  // An entry that is not a number becomes -1 instead of being dropped or failing the list.
  EXPECT_EQ(parseKidsGenres(Text("[16, x ,35]")), (std::set<int64_t>{16, -1, 35}));
  EXPECT_TRUE(parseKidsGenres(Text("")).empty());
}

TEST(KidsFilter, SqlFormMatchesPredicateAndSurvivesMalformedGenres) {
  EXPECT_EQ(kidsFilterSql(std::nullopt), "");
  EXPECT_EQ(kidsFilterSql(0), "");
  // With an alias, no column may appear bare after a space or an opening parenthesis, or a joined
  // query could find it ambiguous.
  const std::string prefixed = kidsFilterSql(8, "c.");
  EXPECT_EQ(prefixed.find(" tmdb_"), std::string::npos);
  EXPECT_EQ(prefixed.find("(tmdb_"), std::string::npos);

  // Declared before the connection, so it is destroyed after it.
  test::TempDir dir;
  db::Connection conn((dir.path() / "k.sqlite").string());
  conn.execute(
      "CREATE TABLE t (type TEXT, tmdb_certification_age INTEGER, tmdb_is_kids_safe INTEGER, "
      "tmdb_genres TEXT)");
  auto passesSql = [&](const Case& c, bool exact) {
    // Leaves exactly one row after the insert, so a count of 1 means the case passed.
    conn.execute("DELETE FROM t");
    // Follows the column order of the table, not the field order of Case.
    const std::vector<db::SqlValue> row{c.type, c.cert, c.safe, c.genres};
    conn.execute("INSERT INTO t VALUES (?, ?, ?, ?)", row);
    const std::string cond = exact ? kidsFilterExactSql(c.age) : kidsFilterSql(c.age);
    // An empty condition must drop the WHERE keyword too, or the statement would not parse.
    return conn.select("SELECT COUNT(*) FROM t" + (cond.empty() ? "" : " WHERE " + cond))[0][0]
               .asInt() == 1;
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(passesSql(c, true), c.passes)
        << c.genres.value_or("-") << " age " << c.age.value_or(-1);
    // The plain SQL form differs only for a live channel without any genre.
    const bool liveWithoutGenres = std::string(c.type) == "live" && !c.genres;
    if (!liveWithoutGenres) {
      EXPECT_EQ(passesSql(c, false), c.passes);
    }
  }
  // A malformed genres text reads as no genres instead of failing the statement.
  EXPECT_FALSE(passesSql({{}, Text("[27,"), {}, Opt(5), "movie", false}, false));
  EXPECT_TRUE(passesSql({{}, Text("not json"), {}, Opt(12), "movie", true}, false));
}

}  // namespace
}  // namespace ombrix
