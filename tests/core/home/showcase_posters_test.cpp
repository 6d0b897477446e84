// The showcase wall's rules: which poster addresses an answer may give, how
// they are rewritten, how old a kept answer may be, and the top-up.
#include "core/home/showcase_posters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ombrix {
namespace {

using Posters = std::vector<std::string>;

const std::string kImages = "https://image.tmdb.org/t/p/";

// The default size is the one the check puts out, so a list made with "w500" should come back as
// the same list made without a size.
Posters numbered(size_t n, const std::string& size = "w342") {
  Posters out;
  for (size_t i = 0; i < n; ++i) out.push_back(kImages + size + "/p" + std::to_string(i) + ".jpg");
  return out;
}

// Repeats are looked for after the rewrite, so the w500 and w342 forms of one poster become a
// single entry. A bad entry, even a number or null, is dropped without spoiling the rest.
TEST(ShowcasePosters, AnswersAreCheckedRewrittenAndCapped) {
  struct Case {
    const char* name;
    nlohmann::json value;
    Posters expected;
  };
  const Case cases[] = {
      {"not a list", nlohmann::json{{"posters", "x"}}, {}},
      {"w500 becomes w342, repeats after the rewrite collapse",
       {kImages + "w500/a_b-1.jpg", kImages + "w342/a_b-1.jpg", kImages + "w342/c.webp"},
       {kImages + "w342/a_b-1.jpg", kImages + "w342/c.webp"}},
      {"other sizes, hosts, schemes, extensions and names are dropped",
       {kImages + "w780/a.jpg", "https://images.example/t/p/w342/a.jpg",
        "http://image.tmdb.org/t/p/w342/a.jpg", kImages + "w342/a.JPG", kImages + "w342/a.gif",
        kImages + "w342/a.b.jpg", kImages + "w342/.jpg", kImages + "w342/a%20b.jpg",
        kImages + "w342/a.jpg?x=1", 7, nullptr, kImages + "w342/ok.jpeg"},
       {kImages + "w342/ok.jpeg"}},
      {"at most 30", numbered(40, "w500"), numbered(30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validShowcasePosters(c.value), c.expected);
  }
}

// An answer serves while its age is at least 0 and below 24 hours: 23 hours passes, while exactly
// 24 hours and a time in the future do not. An unreadable record counts as nothing kept and does
// not throw.
TEST(ShowcasePosters, AKeptAnswerServesForADay) {
  // Times are in milliseconds, so an hour is 3,600,000.
  const int64_t now = 1'800'000'000'000;
  const int64_t hour = 3'600'000;
  const Posters two = numbered(2);
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    Posters expected;
  };
  const Case cases[] = {
      {"nothing kept", std::nullopt, {}},
      {"saved 23 hours ago", showcasePostersRecord(two, now - 23 * hour), two},
      {"saved just now", showcasePostersRecord(two, now), two},
      {"saved 25 hours ago", showcasePostersRecord(two, now - 25 * hour), {}},
      {"exactly a day old", showcasePostersRecord(two, now - 24 * hour), {}},
      {"saved in the future", showcasePostersRecord(two, now + hour), {}},
      {"a saved_at that is no integer",
       nlohmann::json{{"saved_at", 1.5}, {"posters", two}}.dump(),
       {}},
      {"not JSON", "{", {}},
      {"posters that fail the checks", showcasePostersRecord({"https://x/a.jpg"}, now), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(freshShowcasePosters(c.stored, now), c.expected);
  }
}

TEST(ShowcasePosters, FewPostersAreToppedUpWithTheBuiltInOnes) {
  const Posters builtIn = builtInShowcasePosters();
  ASSERT_EQ(builtIn.size(), 20U);
  // The built-in list has to pass the same check unchanged, which also means that it holds no
  // repeats.
  EXPECT_EQ(validShowcasePosters(nlohmann::json(builtIn)), builtIn);

  const Posters five = numbered(5);
  Posters wall = toppedUpShowcasePosters(five);
  // The five given posters come first and all 20 built-in ones follow.
  ASSERT_EQ(wall.size(), 25U);
  EXPECT_EQ(Posters(wall.begin(), wall.begin() + 5), five);
  EXPECT_EQ(Posters(wall.begin() + 5, wall.end()), builtIn);

  // Posters that are also built in appear once.
  wall = toppedUpShowcasePosters({builtIn[3], five[0]});
  // 2 + 20 - 1 = 21: the shared poster keeps its place at the front and is left out further back.
  EXPECT_EQ(wall.size(), 21U);
  EXPECT_EQ(wall.front(), builtIn[3]);

  // Forty posters are cut to 30, so no built-in one is added.
  EXPECT_EQ(toppedUpShowcasePosters(numbered(40)), numbered(30));
}

}  // namespace
}  // namespace ombrix
