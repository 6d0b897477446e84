/*
 * Checks the rules that rank programmes and the snapshot that turns candidate channels and their
 * listings into the rails for now, tonight, recent and topics. The early tests call the single
 * rules with fixed times: the band on now, the occasion, the evening slot and the affinity. The
 * later ones fill the shared inputs through add(), onNow() and tonight(), then build a snapshot
 * and compare the rails by channel. A fixed time zone is set around each test, as the times are
 * local.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/live/live_discovery_snapshot.h"
#include "data/local/repositories/local_epg_repository.h"

namespace ombrix {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using Topic = LiveDiscoveryTopic;

// Local times in a zone with daylight saving; 29 March 2026 is the day the
// clocks go forward.
class LiveDiscoverySnapshotTest : public ::testing::Test {
 protected:
  // The old zone is copied into a string before setenv, which may invalidate the pointer getenv
  // returned. tzset() makes the C library take up the change.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", "Europe/Paris", 1);
    tzset();
  }
  // A variable that was not set before is removed again, not left empty, so later tests see the
  // environment they started with.
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

  // The day comes last and defaults to 29, so at(0, 0, 30) is the midnight that ends the 29th.
  static DateTime at(int hour, int minute = 0, int day = 29) {
    return DateTime::local(2026, 3, day, hour, minute);
  }

  static EpgProgram programme(std::string title, DateTime start, DateTime end,
                              std::optional<std::string> category = std::nullopt) {
    EpgProgram p;
    // Built before the title is moved from on the next line. The start time keeps two showings of
    // one title apart.
    p.id = title + "@" + start.toIso8601String();
    p.title = std::move(title);
    p.startTime = start;
    p.endTime = end;
    p.category = std::move(category);
    return p;
  }

  // A candidate channel; `group` empty means none.
  LiveDiscoveryCandidate& add(const std::string& id, const std::string& source = "s1",
                              const std::string& group = "", const std::string& category = "cat") {
    // The returned reference points into in.channels, and the next add() may reallocate that
    // vector. Finish with one candidate before adding another.
    auto channel = std::make_shared<Channel>();
    channel->id = id;
    channel->sourceId = source;
    channel->name = "Channel " + id;
    channel->type = "live";
    // onNow() and tonight() dereference this id to build their keys, so a candidate can't go
    // without it.
    channel->tvgId = "tvg." + id;
    if (!group.empty()) channel->liveGroupKey = group;
    channel->streamUrl = "http://127.0.0.1/" + source + "/" + id;
    in.channels.push_back({std::nullopt, category, channel, category});
    return in.channels.back();
  }

  // Puts the programme on now (in the current window) or tonight.
  void onNow(const LiveDiscoveryCandidate& c, EpgProgram p) {
    // Listings are keyed by source and guide id together, so channels with the same id in two
    // sources keep separate programmes.
    in.current[LocalEpgRepository::batchKey(c.channel->sourceId, *c.channel->tvgId)].push_back(
        std::move(p));
  }
  void tonight(const LiveDiscoveryCandidate& c, EpgProgram p) {
    in.evening[LocalEpgRepository::batchKey(c.channel->sourceId, *c.channel->tvgId)].push_back(
        std::move(p));
  }

  // Gives "s1/c" for channel c of source s1, which shows at once which source's copy was picked.
  static std::vector<std::string> ids(const std::vector<LiveDiscoveryEntry>& rail) {
    std::vector<std::string> out;
    for (const auto& e : rail) out.push_back(e.channel->sourceId + "/" + e.channel->id);
    return out;
  }

  std::optional<std::string> saved_;
  LiveDiscoveryInputs in;
};

// At 16:00 the second case runs from 15:55 to 17:00 and gets band 0. The last case has the same
// times but is a repeat, so its occasion alone moves it to band 2.
TEST_F(LiveDiscoverySnapshotTest, NowBandsFollowTheProgrammeTimes) {
  const DateTime now = at(16);
  struct Case {
    const char* title;
    int startedAgo;  // minutes
    int left;        // minutes
    int band;
  } cases[] = {
      {"Magazine", 25, 40, 1},
      {"Magazine", 5, 60, 0},
      {"Magazine", 40, 7, 2},                // ends in 7 minutes
      {"Magazine", 5, 10, 2},                // 15 minutes in all
      {"Rediffusion : Magazine", 5, 60, 2},  // a repeat, whatever its times
  };
  for (const Case& c : cases) {
    const EpgProgram p =
        programme(c.title, now.subtract(minutes(c.startedAgo)), now.add(minutes(c.left)));
    EXPECT_EQ(liveDiscoveryNowBand(p, now, liveDiscoveryProgrammeOccasion(p)), c.band)
        << c.title << " " << c.startedAgo << "/" << c.left;
  }
}

// The scale runs from -2 for a repeat through -1 for news and weather and 0 for ordinary
// programmes to 1 for a special event. The same title, "Le grand journal", gives -1 or 0 depending
// on its category.
TEST_F(LiveDiscoverySnapshotTest, OccasionsReadTitlesAndCategories) {
  const std::tuple<const char*, std::optional<const char*>, int> cases[] = {
      {"Journal de 20 h", std::nullopt, -1},
      {"La météo du soir", std::nullopt, -1},
      {"Le grand journal", "Information", -1},  // a news bulletin by its category
      {"Le grand journal", "Magazine", 0},
      {"Rediffusion : Le film", std::nullopt, -2},
      {"Le film", "Repeat", -2},
      {"Le film", "Premiere", 1},
      {"Coupe de France : finale", std::nullopt, 1},
      {"Ligue 1 live", "Sport", 1},
      {"Les Simpson", "Série", 0},
  };
  for (const auto& [title, category, occasion] : cases) {
    EpgProgram p = programme(title, at(20), at(21));
    if (category) p.category = *category;
    EXPECT_EQ(liveDiscoveryProgrammeOccasion(p), occasion) << title;
  }
}

// Distance is measured from the 21:00 prime time to the programme's start, and is zero when the
// programme is running across it. A film at 20:10 is 50 minutes away and one at 19:45 is 75. The
// one ending exactly at 21:00 doesn't count as running then.
TEST_F(LiveDiscoverySnapshotTest, TonightWindowAroundPrimeTime) {
  const DateTime now = at(16);
  const LiveDiscoveryEvening evening = liveDiscoveryEvening(now);
  EXPECT_EQ(evening.start, at(18));
  EXPECT_EQ(evening.primeTime, at(21));
  // Midnight after the 29th. A programme starting at 23:50 is still in although it ends later,
  // while one starting at 00:10 is out.
  EXPECT_EQ(evening.end, at(0, 0, 30));
  struct Case {
    EpgProgram programme;
    std::optional<int> distanceMinutes;  // none: not a candidate
    int band;
  } cases[] = {
      {programme("Soirée", at(17), at(22)), 0, 0},
      {programme("Après-midi", at(17), at(20)), std::nullopt, 0},
      {programme("Nuit", at(23, 50), at(0, 40, 30)), 170, 2},
      {programme("Nuit", at(0, 10, 30), at(1, 0, 30)), std::nullopt, 0},
      {programme("Journal", at(21, 5), at(21, 30)), 5, 1},  // a bulletin goes one band down
      {programme("Le film", at(21, 20), at(23)), 20, 0},
      {programme("Le film", at(20, 10), at(21, 0)), 50, 1},
      {programme("Le film", at(19, 45), at(20, 45)), 75, 2},
      {programme("Avant", at(15), at(16, 30)), std::nullopt, 0},  // started before now
  };
  for (const Case& c : cases) {
    const auto slot = liveDiscoveryTonightSlot(c.programme, now, evening);
    // Both sides must agree on whether there is a slot before either optional is read below.
    ASSERT_EQ(slot.has_value(), c.distanceMinutes.has_value()) << c.programme.id;
    if (!slot) continue;
    EXPECT_EQ(std::chrono::duration_cast<minutes>(slot->distance).count(), *c.distanceMinutes)
        << c.programme.id;
    EXPECT_EQ(slot->band, c.band) << c.programme.id;
  }
}

// A favourite gives 2 whatever its last watch, even 30 days ago. Otherwise a watch 6 days ago
// gives 1 and one 8 days ago gives 0, so the limit lies between them.
TEST_F(LiveDiscoverySnapshotTest, AffinityOfFavouritesAndRecentWatches) {
  const DateTime now = at(16);
  EXPECT_EQ(liveDiscoveryAffinity(true, now.subtract(hours(24 * 30)), now), 2);
  EXPECT_EQ(liveDiscoveryAffinity(true, std::nullopt, now), 2);
  EXPECT_EQ(liveDiscoveryAffinity(false, now.subtract(hours(24 * 8)), now), 0);
  EXPECT_EQ(liveDiscoveryAffinity(false, now.subtract(hours(24 * 6)), now), 1);
  EXPECT_EQ(liveDiscoveryAffinity(false, now.add(minutes(1)), now), 0);  // a clock set back
  EXPECT_EQ(liveDiscoveryAffinity(false, std::nullopt, now), 0);
}

// Channel c exists in both sources under the group g1, with the same programmes. Joined, only the
// s1 copy appears in the rails. It also gets a single tile for tonight despite its two evening
// programmes.
TEST_F(LiveDiscoverySnapshotTest, CopiesOfOneChannelGiveOneTileUnlessShownSeparately) {
  in.now = at(20);
  for (const char* source : {"s1", "s2"}) {
    auto& c = add("c", source, "g1", "merged:sport");
    onNow(c, programme("Ligue 1", at(19, 55), at(21, 45), "Sport"));
    tonight(c, programme("Ligue 1", at(19, 55), at(21, 45), "Sport"));
    tonight(c, programme("Le film", at(21, 50), at(23), "Film"));
  }
  auto& other = add("d", "s1", "g2", "merged:sport");
  onNow(other, programme("Tennis", at(19, 50), at(22), "Sport"));

  LiveDiscoverySnapshot s = buildLiveDiscoverySnapshot(in);
  EXPECT_EQ(ids(s.now), (std::vector<std::string>{"s1/c", "s1/d"}));
  EXPECT_EQ(ids(s.tonight), (std::vector<std::string>{"s1/c"}));
  ASSERT_EQ(s.groups.size(), 1u);
  EXPECT_EQ(s.groups[0].first, Topic::sports);
  EXPECT_EQ(ids(s.groups[0].second), (std::vector<std::string>{"s1/c", "s1/d"}));
  ASSERT_TRUE(s.now[0].programme);
  EXPECT_EQ(s.now[0].programme->title, "Ligue 1");
  EXPECT_EQ(s.now[0].categoryId, "merged:sport");

  // Only this flag changes between the two builds, so the extra s2 tiles come from it alone.
  in.separate = true;
  s = buildLiveDiscoverySnapshot(in);
  EXPECT_EQ(ids(s.now), (std::vector<std::string>{"s1/c", "s1/d", "s2/c"}));
  EXPECT_EQ(ids(s.tonight), (std::vector<std::string>{"s1/c", "s2/c"}));
  EXPECT_EQ(s.groups[0].second.size(), 3u);
}

// The programme's category outweighs the channel's bouquet topic: "news" is dropped for its News
// category although its bouquet is for kids. "grown" is dropped too, since "Jeunesse" in the title
// doesn't outweigh the category Film. "cartoons" has no category and stays through its bouquet.
TEST_F(LiveDiscoverySnapshotTest, KidsProfileKeepsOnlyKidsListings) {
  in.now = at(16);
  in.kidsProfile = true;
  auto& news = add("news");
  news.bouquetTopic = Topic::kids;
  onNow(news, programme("Le journal", at(15, 55), at(17), "News"));
  auto& cartoons = add("cartoons");
  cartoons.bouquetTopic = Topic::kids;
  onNow(cartoons, programme("Dessins animés", at(15, 55), at(17)));
  auto& grown = add("grown");
  onNow(grown, programme("Jeunesse", at(15, 55), at(17), "Film"));
  auto& labelled = add("labelled");
  onNow(labelled, programme("Le club", at(15, 55), at(17), "Jeunesse"));

  const LiveDiscoverySnapshot s = buildLiveDiscoverySnapshot(in);
  // The labelled programme says more (its category names a topic).
  EXPECT_EQ(ids(s.now), (std::vector<std::string>{"s1/labelled", "s1/cartoons"}));
  ASSERT_EQ(s.groups.size(), 1u);
  EXPECT_EQ(s.groups[0].first, Topic::kids);
  EXPECT_EQ(s.groups[0].second.size(), 2u);
}

// Forty channels over three sources qualify for each rail, so it is the limit of 18 that cuts
// them.
TEST_F(LiveDiscoverySnapshotTest, NoRailHoldsMoreThanEighteen) {
  in.now = at(20);
  for (int i = 0; i < 40; ++i) {
    auto& c = add("c" + std::to_string(i), "s" + std::to_string(i % 3));
    onNow(c, programme("Match " + std::to_string(i), at(19, 50), at(21, 30), "Sport"));
    tonight(c, programme("Soirée " + std::to_string(i), at(20, 30), at(22), "Sport"));
    // Added without a programme, which the build then fills in from the current listings. The
    // first entry stays first, hence "Match 0" below.
    in.recent.push_back(
        {c.channel, c.categoryId, c.playbackCategoryId, std::nullopt, std::nullopt});
  }
  const LiveDiscoverySnapshot s = buildLiveDiscoverySnapshot(in);
  EXPECT_EQ(s.now.size(), 18u);
  EXPECT_EQ(s.tonight.size(), 18u);
  EXPECT_EQ(s.recent.size(), 18u);
  ASSERT_EQ(s.groups.size(), 1u);
  EXPECT_EQ(s.groups[0].second.size(), 18u);
  // The recent rail carries what is on now.
  ASSERT_TRUE(s.recent[0].programme);
  EXPECT_EQ(s.recent[0].programme->title, "Match 0");
}

// Nothing is listed apart from one off-air entry, so the now rail falls back to personal channels.
// "plain" is neither personal nor a known station and appears in neither build.
TEST_F(LiveDiscoverySnapshotTest, WithNothingOnNowPersonalChannelsThenStationsFill) {
  in.now = at(16);
  auto& offAir = add("offair");
  onNow(offAir, programme("OFF AIR", at(15), at(17)));
  add("favourite");
  add("station");
  add("plain");
  add("watched");
  // Two personal channels: a cold start, so stations fill in.
  in.favorites = {{"s1", "offair"}, {"s1", "favourite"}};
  // One viewing day doesn't make a channel personal, so the count stays at the two favourites. The
  // off-air one counts although it gets no tile.
  in.viewingDays[{"s1", "watched"}] = 1;
  in.lastWatchedAt[{"s1", "watched"}] = at(10);
  in.mainstream[{"s1", "station"}] = LiveDiscoveryStation{"fr", "tf1", 0};

  LiveDiscoverySnapshot s = buildLiveDiscoverySnapshot(in);
  // The off-air favourite gives no fallback tile.
  EXPECT_EQ(ids(s.now), (std::vector<std::string>{"s1/favourite", "s1/station"}));
  EXPECT_TRUE(s.tonight.empty());
  EXPECT_EQ(s.time, in.now);

  // A third personal channel ends the cold start: no fill-ins.
  in.viewingDays[{"s1", "watched"}] = 3;
  s = buildLiveDiscoverySnapshot(in);
  EXPECT_EQ(ids(s.now), (std::vector<std::string>{"s1/favourite", "s1/watched"}));
}

}  // namespace
}  // namespace ombrix
