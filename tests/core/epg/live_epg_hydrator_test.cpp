/*
 * Checks how guide data reaches channels, first from previews held in memory and then from rows
 * stored in a real database. Times are minutes from a fixed 10:00 UTC, so the edges of a programme
 * can be tested exactly: the start belongs to it, the end does not. Many checks compare shared
 * pointers, because a channel whose guide has not changed must come back as the same object. The
 * last test covers the guide readers, which keep a window's result until the revision notifier is
 * refreshed.
 */
#include <gtest/gtest.h>

#include "core/epg/epg_guide_readers.h"
#include "core/epg/live_epg_hydrator.h"
#include "data/local/app_database.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

const DateTime kTen = DateTime::utc(2024, 5, 1, 10);

DateTime minutes(int m) { return kTen.add(std::chrono::minutes(m)); }

ChannelRef channel(const std::string& id, const std::string& type, std::optional<std::string> tvg,
                   std::optional<ChannelEpg> epg = std::nullopt) {
  Channel c{.id = id,
            .sourceId = "s1",
            .name = id,
            .streamUrl = "http://x/" + id,
            .type = type,
            .tvgId = std::move(tvg),
            .createdAt = kTen};
  c.epg = std::move(epg);
  return std::make_shared<const Channel>(std::move(c));
}

LocalEpgProgramsRowPatch row(const std::string& id, const std::string& tvg, int from, int to,
                             const std::string& source = "s1") {
  auto r = LocalEpgProgramsRowPatch::insert(id, source, tvg, "T " + id, minutes(from), minutes(to));
  r.iconUrl = "http://i/" + id;
  return r;
}

TEST(EpgPreviews, PublishReplacesOneSourcesPreviewsAndChecksTheirTime) {
  FakeClock clock(kTen);
  EpgPreviewNotifier previews(clock);
  // Two rows compete for channel a: a1 runs to 11:00 and a2 to 10:30.
  previews.publish("s1", {row("a1", "a", 0, 60), row("a2", "a", 0, 30), row("b", "b", -30, 0)});
  auto missing = row("c", "c", 0, 60);
  // A row without a tvgId has no channel to belong to and is left out of the map, so three entries
  // remain: a and b of s1, and a of s2.
  missing.tvgId = Field<std::string>::absent();
  previews.publish("s2", {row("x", "a", 0, 60, "s2"), missing});
  const auto& map = *previews.state();
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(LocalEpgRepository::batchKey("s1", "a"))->id, "a2");  // the later row wins
  EXPECT_EQ(map.at(LocalEpgRepository::batchKey("s2", "a"))->createdAt, kTen);
  // Publishing an empty list removes the previews of s2 and leaves the two of s1.
  previews.publish("s2", {});
  EXPECT_EQ(previews.state()->size(), 2u);

  const auto a = channel("c1", "live", "a");
  const auto b = channel("c2", "live", "b");
  EXPECT_EQ(_newCurrentPreview(*a, *previews.state(), minutes(29))->id, "a2");
  EXPECT_FALSE(_newCurrentPreview(*a, *previews.state(), minutes(30)));         // end excluded
  EXPECT_EQ(_newCurrentPreview(*b, *previews.state(), minutes(-30))->id, "b");  // start included
  const auto shown = withEpgPreviewProgram(a, epgPreviewForChannel(*a, *previews.state()), kTen);
  // The channel had no guide before, so applying the preview must give a new object and leave the
  // shared original alone.
  ASSERT_NE(shown, a);
  EXPECT_EQ(shown->epg->currentProgram->id, "a2");
  EXPECT_TRUE(shown->epg->pastPrograms.empty());
  // Equal schedule data is not applied again: the same channel comes back.
  EXPECT_EQ(withEpgPreviewProgram(shown, epgPreviewForChannel(*shown, *previews.state()), kTen),
            shown);
  // At 10:00 the programme of b has just ended, so only a2 can supply the artwork. The order of
  // the list does not matter: b comes first here.
  EXPECT_TRUE(hasCurrentProgrammeArtwork({b, a}, *previews.state(), kTen));
  EXPECT_FALSE(hasCurrentProgrammeArtwork({b}, *previews.state(), kTen));
}

class StoredGuide : public ::testing::Test {
 protected:
  // The clock stands at 10:15, inside a1. Of the stored rows a0 is past, a1 is current and a2 is
  // still to come.
  StoredGuide() : clock(kTen.add(std::chrono::minutes(15))) {
    AppDatabaseOptions o;
    o.documentsDirectory = dir / "data";
    db = std::make_unique<AppDatabase>(o);
    repo = std::make_unique<LocalEpgRepository>(*db);
    await(
        repo->bulkUpsert({row("a0", "a", -60, 0), row("a1", "a", 0, 60), row("a2", "a", 60, 120)}));
  }
  // The database is closed before the members go. The directory is declared first and so is
  // destroyed last, after the database that keeps its files there.
  ~StoredGuide() override { await(db->close()); }
  test::TempDir dir;
  FakeClock clock;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<LocalEpgRepository> repo;
};

TEST_F(StoredGuide, HydrationKeepsUnchangedChannelsAsTheSameObjects) {
  // Neither entry can be looked up: one is a film, the other a live channel with an empty tvgId.
  // The vectors hold shared pointers, so equality means the same objects.
  const std::vector<ChannelRef> films{channel("m", "movie", "a"), channel("l", "live", "")};
  EXPECT_EQ(await(hydrateLiveEpg(films, *repo, clock)), films);

  const auto live = channel("c1", "live", "a");
  // This channel starts with a current programme but has no rows in the store.
  const auto gone = channel("c2", "live", "nothing",
                            ChannelEpg{LocalEpgProgramMapper::toModel(LocalEpgProgram{}), {}, {}});
  const auto film = channel("m", "movie", "a");
  auto once = await(hydrateLiveEpg({live, gone, film}, *repo, clock));
  ASSERT_EQ(once.size(), 3u);
  EXPECT_EQ(once[0]->epg->currentProgram->id, "a1");
  EXPECT_EQ(once[0]->epg->futurePrograms.at(0).id, "a2");
  EXPECT_FALSE(once[1]->epg->currentProgram);  // no stored rows: the slot is cleared
  EXPECT_EQ(once[2], film);
  auto twice = await(hydrateLiveEpg(once, *repo, clock));
  EXPECT_EQ(twice, once);

  // The current and future programmes already match the store, so the past list is the only
  // difference. Hydration must still notice it and drop it.
  ChannelEpg withPast = *once[0]->epg;
  withPast.pastPrograms.push_back(withPast.futurePrograms[0]);
  const auto past = channel("c3", "live", "a", withPast);
  EXPECT_TRUE(await(hydrateLiveEpg({past}, *repo, clock))[0]->epg->pastPrograms.empty());
}

TEST_F(StoredGuide, ChannelsHeldByValueGetTheSameGuide) {
  const std::vector<Channel> list{*channel("c1", "live", "a"), *channel("m", "movie", "a"),
                                  *channel("c2", "live", "")};
  const std::vector<Channel> guided = await(hydrateLiveEpgChannels(list, *repo, clock));
  ASSERT_EQ(guided.size(), 3u);
  EXPECT_EQ(guided[0].epg->currentProgram->id, "a1");
  EXPECT_EQ(guided[0].epg->futurePrograms.at(0).id, "a2");
  EXPECT_FALSE(guided[1].epg);
  EXPECT_FALSE(guided[2].epg);

  // Only the entries from `from` on get their guide.
  const std::vector<Channel> tail =
      await(hydrateLiveEpgChannels({list[0], list[0]}, *repo, clock, 1));
  EXPECT_FALSE(tail[0].epg);
  EXPECT_EQ(tail[1].epg->currentProgram->id, "a1");

  // A guide that cannot be read gives the list back as it was.
  await(db->execute("DROP TABLE local_epg_programs"));
  const std::vector<Channel> kept = await(hydrateLiveEpgChannels(guided, *repo, clock));
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].epg->currentProgram->id, "a1");
  EXPECT_EQ(kept[2].id, guided[2].id);
}

TEST_F(StoredGuide, ReadersUseValueKeysAndReadAgainAfterARevision) {
  // The repeated c1 and the empty tvgId drop out, while a single space counts as a real id. Three
  // keys remain, and neither their order nor the hash depends on the input order.
  const EpgGuideChannels keys = EpgGuideChannels::fromChannels(
      {*channel("c1", "live", "a"), *channel("c0", "live", "b"), *channel("c1", "live", "a"),
       *channel("x", "live", ""), *channel("y", "live", " ")});
  EXPECT_EQ(keys, EpgGuideChannels({{"s1", " "}, {"s1", "a"}, {"s1", "b"}}));
  EXPECT_EQ(keys.hash(), EpgGuideChannels({{"s1", "b"}, {"s1", " "}, {"s1", "a"}}).hash());

  LiveEpgRefreshNotifier revision;
  EpgGuideReader reader(*repo, revision);
  // The window runs from 10:00 to 11:30: a0 ends exactly at its start and is left out, a1 and a2
  // overlap it.
  const EpgGuideWindow window{keys, minutes(0), minutes(90)};
  auto first = await(reader.programs(window));
  ASSERT_EQ(first.at(LocalEpgRepository::batchKey("s1", "a")).size(), 2u);
  EXPECT_EQ(first.at(LocalEpgRepository::batchKey("s1", "a"))[0].createdAt,
            first.at(LocalEpgRepository::batchKey("s1", "a"))[0].startTime);
  // A requested channel without programmes still has an entry, with an empty list, so at() does
  // not throw.
  EXPECT_TRUE(first.at(LocalEpgRepository::batchKey("s1", "b")).empty());

  // The new row lies inside the window, but the reader answers from its earlier result until the
  // revision changes.
  await(repo->bulkUpsert({row("b1", "b", 10, 20)}));
  EXPECT_TRUE(await(reader.programs(window)).at(LocalEpgRepository::batchKey("s1", "b")).empty());
  revision.refresh();
  EXPECT_EQ(await(reader.programs(window)).at(LocalEpgRepository::batchKey("s1", "b")).size(), 1u);

  EXPECT_TRUE(
      await(readEpgGuidePrograms(*repo, {EpgGuideChannels(), minutes(0), minutes(90)})).empty());
  // A window of no length gives no programmes but still one entry for each of the three keys.
  const auto empty = await(readEpgGuidePrograms(*repo, {keys, minutes(90), minutes(90)}));
  EXPECT_EQ(empty.size(), 3u);
  EXPECT_FALSE(await(readEpgGuideCoverage(*repo, EpgGuideChannels())));
  EXPECT_TRUE(await(readEpgGuideCoverage(*repo, keys)));
  // a1 starts exactly at the given time and does not count as next, so the answer is a2.
  EXPECT_EQ(await(readNextEpgGuideProgram(*repo, minutes(0), "s1", "a"))->id, "a2");
}

}  // namespace
}  // namespace ombrix
