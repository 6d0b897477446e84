/*
 * Checks how skippable intro, recap and outro ranges are parsed from JSON, which one is active at
 * a playback position, and how the repository fetches and remembers them. Parsing drops what it
 * cannot use instead of throwing, and the repository likewise turns a failed request into an empty
 * result, so callers handle a single "no segments" case.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/player/skip_segments.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;

TEST(SkipSegments, KeepsOnlyWellFormedSegments) {
  // Each entry is judged alone: the zero-length recap is dropped while its neighbours stay, and
  // the unknown "extra" key is ignored.
  const auto segments = SkipSegments::fromJson(json::parse(R"({
      "intro": {"start_ms": 0, "end_ms": 90000},
      "recap": {"start_ms": 5000, "end_ms": 5000},
      "outro": {"start_ms": 1200000, "end_ms": 1260000},
      "extra": {"start_ms": 1, "end_ms": 2}})"));
  EXPECT_EQ(segments.intro, (SkipSegment{SkipSegmentType::intro, 0, 90000}));
  EXPECT_FALSE(segments.recap);
  EXPECT_EQ(segments.outro, (SkipSegment{SkipSegmentType::outro, 1200000, 1260000}));

  // Bounds must be JSON integers, so even 0.0 is refused. The largest unsigned 64-bit value is an
  // integer too, but does not fit the signed 64-bit positions used here.
  const char* dropped[] = {
      R"({"intro": {"start_ms": -1, "end_ms": 90000}})",
      R"({"intro": {"start_ms": 0.0, "end_ms": 90000}})",
      R"({"intro": {"start_ms": 0, "end_ms": 90000.5}})",
      R"({"intro": {"start_ms": "0", "end_ms": 90000}})",
      R"({"intro": {"start_ms": 10, "end_ms": 5}})",
      R"({"intro": {"start_ms": 0}})",
      R"({"intro": [0, 90000]})",
      R"({"intro": {"start_ms": 0, "end_ms": 18446744073709551615}})",
      R"([{"intro": {"start_ms": 0, "end_ms": 90000}}])",
      R"("intro")",
      R"(null)",
  };
  for (const char* text : dropped)
    EXPECT_TRUE(SkipSegments::fromJson(json::parse(text)).empty()) << text;
}

TEST(SkipSegments, ActiveUntilOneSecondBeforeTheEndAndIntroFirst) {
  const auto segments = SkipSegments::fromJson(json::parse(R"({
      "intro": {"start_ms": 0, "end_ms": 90000},
      "recap": {"start_ms": 60000, "end_ms": 120000},
      "outro": {"start_ms": 1200000, "end_ms": 1200800}})"));
  // Intro and recap overlap from 60000, and the intro wins until 89000, which is 90000 less one
  // second. The recap then takes over until 119000.
  struct Case {
    int64_t position;
    std::optional<SkipSegmentType> active;
  } cases[] = {
      {-1, std::nullopt},
      {0, SkipSegmentType::intro},
      {70000, SkipSegmentType::intro},
      {88999, SkipSegmentType::intro},
      {89000, SkipSegmentType::recap},
      {118999, SkipSegmentType::recap},
      {119000, std::nullopt},
      {1200000, std::nullopt},  // shorter than a second: never active
      {1200500, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto active = segments.activeSegmentAt(c.position);
    EXPECT_EQ(active ? std::optional(active->type) : std::nullopt, c.active) << c.position;
  }
}

TEST(SkipSegments, FetchesEachEpisodeOnceAndNeverFails) {
  int calls = 0;
  std::vector<std::pair<std::string, std::string>> lastQuery;
  std::string lastPath;
  bool fail = false;
  // The lambda stands in for the network. It records what was asked and throws on demand, which
  // the repository meets when it awaits the task.
  SkipSegmentsRepository repository(
      [&](std::string path,
          std::vector<std::pair<std::string, std::string>> query) -> QCoro::Task<json> {
        ++calls;
        lastPath = path;
        lastQuery = query;
        if (fail) throw std::runtime_error("503");
        co_return json::parse(R"({"intro": {"start_ms": 1000, "end_ms": 61000}})");
      });

  const SkipSegmentsKey key{1399, 1, 2};
  const auto first = test::await(repository.segmentsFor(key));
  EXPECT_EQ(first.intro, (SkipSegment{SkipSegmentType::intro, 1000, 61000}));
  EXPECT_EQ(lastPath, "/skip-segments");
  EXPECT_EQ(lastQuery, (std::vector<std::pair<std::string, std::string>>{
                           {"tmdb_id", "1399"}, {"season", "1"}, {"episode", "2"}}));
  // Same key again: the stored answer is returned and the call count stays at 1.
  EXPECT_EQ(test::await(repository.segmentsFor(key)), first);
  EXPECT_EQ(calls, 1);

  fail = true;
  EXPECT_TRUE(test::await(repository.segmentsFor({1399, 1, 3})).empty());
  // The failure is remembered as well, so the second request for episode 3 does not reach the
  // network and the count stops at 2.
  EXPECT_TRUE(test::await(repository.segmentsFor({1399, 1, 3})).empty());
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace ombrix
