/*
 * Stores programmes through LocalEpgRepository and checks the guide reads made from them: what is
 * on now and next, the programmes in a time window, the span covered by a set of channels, and
 * whether a source's guide reaches far enough ahead. Times are offsets in seconds from one fixed
 * hour, so no result depends on the clock. Batch reads return a map keyed by source and tvg id,
 * and the tests look entries up with batchKey().
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "catalogue_read_fixture.h"
#include "data/local/repositories/local_epg_repository.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;

// 1'700'000'000 leaves a remainder of 800, so this is 1'699'999'200.
constexpr int64_t kTen = 1'700'000'000 - 1'700'000'000 % 3600;  // a whole hour ("10:00")

DateTime at(int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds); }

LocalEpgProgramsRowPatch programme(const std::string& id, const std::string& source,
                                   const std::string& tvg, int64_t start, int64_t end) {
  return LocalEpgProgramsRowPatch::insert(id, source, tvg, id, at(start), at(end));
}

TEST(GuideReads, NowIncludesTheStartAndExcludesTheEnd) {
  CatalogueFixture f;
  LocalEpgRepository repo(*f.db);
  await(repo.bulkUpsert({programme("p10", "s1", "news.hd", kTen, kTen + 3600),
                         programme("p11", "s1", "news.hd", kTen + 3600, kTen + 7200),
                         programme("p12", "s1", "news.hd", kTen + 7200, kTen + 10800)}));
  const std::string key = LocalEpgRepository::batchKey("s1", "news.hd");
  // The key joins source and tvg id with a zero byte. The length 10 (2 + 1 + 7) must be given, as
  // a string built from the bare literal would end at that byte.
  EXPECT_EQ(key, std::string("s1\0news.hd", 10));
  const std::vector<EpgChannelRef> channels{{"s1", "news.hd"}, {"s1", "none"}};

  auto atTen = await(repo.getNowAndNextBatch(channels, at(kTen)));
  EXPECT_EQ(atTen.at(key).now->id, "p10");
  EXPECT_EQ(atTen.at(key).next->id, "p11");
  auto atEleven = await(repo.getNowAndNextBatch(channels, at(kTen + 3600)));
  EXPECT_EQ(atEleven.at(key).now->id, "p11");
  EXPECT_EQ(atEleven.at(key).next->id, "p12");
  // A channel without programmes still gets an entry, with both sides empty, so callers can look
  // up each channel they asked for.
  const auto& empty = atEleven.at(LocalEpgRepository::batchKey("s1", "none"));
  EXPECT_FALSE(empty.now);
  EXPECT_FALSE(empty.next);

  // The window runs from 10:30 to one second past 11:00. p10 is already running and p11 starts
  // just inside it, so both count.
  auto windows = await(repo.getProgramsForChannels(channels, at(kTen + 1800), at(kTen + 3601)));
  EXPECT_EQ(windows.at(key).size(), 2u);
  // A window of no length holds nothing, even though p10 is on air at that moment.
  EXPECT_TRUE(await(repo.getProgramsForChannels(channels, at(kTen), at(kTen))).at(key).empty());
  auto coverage = await(repo.getProgramsCoverage(channels));
  ASSERT_TRUE(coverage);
  EXPECT_EQ(db::SqlValue::secondsOf(coverage->end), kTen + 10800);
  EXPECT_TRUE(coverage->end.isUtc());
  // p10 starts exactly at the given time and is passed over: the next programme has to start
  // later.
  EXPECT_EQ(await(repo.getNextGuideProgram("s1", "news.hd", at(kTen)))->id, "p11");
  EXPECT_EQ(await(repo.countBySource("s1")), 3);
  // The model's createdAt is filled from the programme's start time.
  EXPECT_EQ(LocalEpgProgramMapper::toModel(windows.at(key)[0]).createdAt,
            windows.at(key)[0].startTime);
}

TEST(GuideReads, ManyChannelsAreReadInSlicesOfFourHundred) {
  CatalogueFixture f;
  LocalEpgRepository repo(*f.db);
  std::vector<EpgChannelRef> channels;
  std::vector<LocalEpgProgramsRowPatch> rows;
  for (int i = 0; i < 1000; ++i) {
    const std::string tvg = "ch" + std::to_string(i);
    channels.push_back({"s1", tvg});
    rows.push_back(programme(tvg + "-now", "s1", tvg, kTen - 60, kTen + 60));
    rows.push_back(programme(tvg + "-next", "s1", tvg, kTen + 60, kTen + 120));
  }
  channels.push_back({"s1", "ch0"});  // a duplicate collapses
  const auto chunks = LocalEpgRepository::channelChunks(channels);
  // The 1001 references come down to 1000 distinct channels, split as 400, 400 and 200.
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].tvgIds.size(), 400u);
  EXPECT_EQ(chunks[1].tvgIds.size(), 400u);
  EXPECT_EQ(chunks[2].tvgIds.size(), 200u);

  await(repo.bulkUpsert(std::move(rows)));
  const auto result = await(repo.getNowAndNextBatch(channels, at(kTen)));
  ASSERT_EQ(result.size(), 1000u);
  for (int i = 0; i < 1000; ++i) {
    const std::string tvg = "ch" + std::to_string(i);
    const auto& e = result.at(LocalEpgRepository::batchKey("s1", tvg));
    // Checked with ASSERT because the lines below dereference both optionals.
    ASSERT_TRUE(e.now && e.next) << tvg;
    EXPECT_EQ(e.now->id, tvg + "-now");
    EXPECT_EQ(e.next->id, tvg + "-next");
  }
}

// The span of the channels' valid programmes: the earliest start and the
// latest end, wherever they are among the rows, over more channels than one
// slice holds and over two sources.
TEST(GuideReads, CoverageSpansTheValidProgrammesOfTheChannels) {
  CatalogueFixture f;
  LocalEpgRepository repo(*f.db);
  std::vector<LocalEpgProgramsRowPatch> rows;
  std::vector<EpgChannelRef> many;
  for (int i = 0; i < 900; ++i) {
    const std::string tvg = "ch" + std::to_string(i);
    many.push_back({"s1", tvg});
    // Two adjoining half hours give each channel a plain span of kTen to kTen + 3600, which the
    // special rows below stretch or must leave alone.
    rows.push_back(programme(tvg + "-a", "s1", tvg, kTen, kTen + 1800));
    rows.push_back(programme(tvg + "-b", "s1", tvg, kTen + 1800, kTen + 3600));
  }
  // ch500: a long programme that ends after the one that starts last.
  rows.push_back(programme("long", "s1", "ch500", kTen + 600, kTen + 9000));
  // Taking the end of the row that starts last would give kTen + 5400; the right end is kTen +
  // 9000, from the row above.
  rows.push_back(programme("last", "s1", "ch500", kTen + 3600, kTen + 5400));
  // ch600: a programme longer than the long length, starting long before
  // the last start and ending after it.
  rows.push_back(programme("marathon", "s1", "ch600", kTen - 36000, kTen + 12000));
  // ch650: a programme just under the long length, starting more than that
  // before the last start, ends before it.
  rows.push_back(programme("almost", "s1", "ch650", kTen - 20000, kTen - 5601));
  // ch700: rows that end at or before their start count for nothing.
  rows.push_back(programme("empty", "s1", "ch700", kTen - 7200, kTen - 7200));
  // This row has the latest start on ch700, so a lookup by last start meets it first and has to
  // skip it.
  rows.push_back(programme("reversed", "s1", "ch700", kTen + 20000, kTen - 9000));
  // Only invalid rows on one channel, a valid early one on another source.
  rows.push_back(programme("bad", "s1", "bad", kTen - 500, kTen - 900));
  // Shares its tvg id with a channel of s1. Matching by tvg id alone would stretch the s2 span to
  // kTen + 3600 instead of ending it at kTen.
  rows.push_back(programme("early", "s2", "ch0", kTen - 3600, kTen));
  await(repo.bulkUpsert(std::move(rows)));

  struct Case {
    const char* name;
    std::vector<EpgChannelRef> channels;
    // Empty when the channels have no valid programme, in which case no coverage at all is
    // expected rather than a span of zero length.
    std::optional<std::pair<int64_t, int64_t>> span;
  };
  const std::vector<Case> cases = {
      {"one slice and a half", many, std::pair{kTen - 36000, kTen + 12000}},
      {"the long programme", {{"s1", "ch500"}}, std::pair{kTen, kTen + 9000}},
      {"a very long programme", {{"s1", "ch600"}}, std::pair{kTen - 36000, kTen + 12000}},
      {"one just under the long length", {{"s1", "ch650"}}, std::pair{kTen - 20000, kTen + 3600}},
      {"invalid rows beside valid ones", {{"s1", "ch700"}}, std::pair{kTen, kTen + 3600}},
      {"only invalid rows", {{"s1", "bad"}}, std::nullopt},
      {"two sources", {{"s1", "ch1"}, {"s2", "ch0"}}, std::pair{kTen - 3600, kTen + 3600}},
      {"the same tvg id on the other source", {{"s2", "ch0"}}, std::pair{kTen - 3600, kTen}},
      {"no stored rows", {{"s1", "none"}, {"s3", "ch1"}}, std::nullopt},
      {"no channels", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto coverage = await(repo.getProgramsCoverage(c.channels));
    ASSERT_EQ(coverage.has_value(), c.span.has_value()) << c.name;
    if (!coverage) continue;
    EXPECT_EQ(db::SqlValue::secondsOf(coverage->start), c.span->first) << c.name;
    EXPECT_EQ(db::SqlValue::secondsOf(coverage->end), c.span->second) << c.name;
    EXPECT_TRUE(coverage->start.isUtc() && coverage->end.isUtc()) << c.name;
  }
}

TEST(GuideReads, RefreshCoverageIsSufficientAtExactlyEightyPercent) {
  const int64_t now = kTen;
  for (const auto& [full, sufficient] : {std::pair{8, true}, std::pair{7, false}}) {
    CatalogueFixture f;
    LocalEpgRepository repo(*f.db);
    std::vector<LocalChannelsRowPatch> items;
    std::vector<LocalEpgProgramsRowPatch> rows;
    for (int i = 0; i < 10; ++i) {
      const std::string tvg = "t" + std::to_string(i);
      auto c = CatalogueFixture::item("c" + tvg, "s1", "live", tvg, i);
      c.tvgId = tvg;
      items.push_back(c);
      // The first channels, 8 or 7 of the 10, have programmes for two days ahead (172800 seconds)
      // and the rest for one hour. 8 of 10 is exactly 80 percent and passes; 7 of 10 does not.
      const int64_t reach = i < full ? now + 172800 : now + 3600;
      rows.push_back(programme(tvg + "a", "s1", tvg, now - 600, now + 3600));
      // Starts where the first programme ends, so there is no gap before reach. Channels that stop
      // after one hour get no second row, as it would have no length.
      if (reach > now + 3600) rows.push_back(programme(tvg + "b", "s1", tvg, now + 3600, reach));
    }
    f.insert(std::move(items));
    await(repo.bulkUpsert(std::move(rows)));
    const auto cov = await(repo.getRefreshCoverage("s1", at(now)));
    EXPECT_EQ(cov.sufficient, sufficient) << full;
    // Holds in both rounds: being usable does not take the 80 percent that being sufficient does.
    EXPECT_TRUE(cov.usable);
    // A source without channels is neither, so none out of none does not pass as full coverage.
    const auto none = await(repo.getRefreshCoverage("other", at(now)));
    EXPECT_FALSE(none.sufficient || none.usable);
  }
}

}  // namespace
}  // namespace ombrix
