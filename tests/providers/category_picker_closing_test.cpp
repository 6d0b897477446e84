// What the closing of the category picker compares: the hidden ids of the
// server's answer and the categories shown again, by source.
#include "providers/category_picker_cells.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"

namespace ombrix::test {
namespace {

// Seven entries go in and two come out. An empty source, an empty id, a numeric id, a missing id
// and a bare string are each passed over without an error, so one odd entry does not spoil the
// answer.
TEST(CategoryPickerClosing, TheAnswerHidesOnlyEntriesWithALocalIdAndASource) {
  const nlohmann::json answer = nlohmann::json::parse(R"({"hidden": [
    {"local_category_id": "a", "source_id": "s1"},
    {"local_category_id": "b", "source_id": ""},
    {"local_category_id": "", "source_id": "s1"},
    {"local_category_id": 7, "source_id": "s1"},
    {"category_id": "c", "name": "By name only"},
    "d",
    {"local_category_id": "e", "source_id": "s2", "name": "News"}
  ]})");
  EXPECT_EQ(hiddenLocalIdsOfAnswer(answer), (std::set<std::string>{"a", "e"}));
  EXPECT_TRUE(hiddenLocalIdsOfAnswer(nlohmann::json{{"hidden", nlohmann::json::array()}}).empty());
  // The outer shape is strict, unlike the entries: without an object holding an array under
  // "hidden" the answer is refused, so it cannot be mistaken for "nothing is hidden".
  for (const char* body : {R"([])", R"({"items": []})", R"({"hidden": {}})", R"("hidden")"}) {
    SCOPED_TRACE(body);
    EXPECT_THROW(hiddenLocalIdsOfAnswer(nlohmann::json::parse(body)), FormatException);
  }
}

TEST(CategoryPickerClosing, CategoriesShownAgainAreGroupedByTheirSource) {
  const std::vector<CategorySummary> categories = {
      {"a", "s1", "Action", "movie"},    {"b", "s1", "Drama", "movie"},
      {"c", "s2", "News", "live"},       {"d", "s2", "Sport", "live"},
      {"g", "s3", "Group", "m3u_group"},
  };
  using BySource = std::map<std::string, std::set<std::string>>;
  struct Case {
    const char* name;
    // The hidden ids when the picker opened and when it closed.
    std::set<std::string> before, after;
    BySource expected;
  };
  // The result is before minus after, grouped by source. In the first case {a, b, c, d} minus {d}
  // leaves a, b and c, of which a and b belong to s1 and c to s2. Newly hidden ids do not appear,
  // and an id without a category, like "gone", is skipped while g is still reported.
  const std::vector<Case> cases = {
      {"three shown again over two sources",
       {"a", "b", "c", "d"},
       {"d"},
       BySource{{"s1", {"a", "b"}}, {"s2", {"c"}}}},
      {"hidden and shown again while open: no change", {"a"}, {"a"}, {}},
      {"only newly hidden", {}, {"a", "c"}, {}},
      {"an id no category has", {"gone", "g"}, {}, BySource{{"s3", {"g"}}}},
      {"everything shown again",
       {"a", "c", "g"},
       {},
       BySource{{"s1", {"a"}}, {"s2", {"c"}}, {"s3", {"g"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unhiddenBySource(c.before, c.after, categories), c.expected);
  }
}

}  // namespace
}  // namespace ombrix::test
