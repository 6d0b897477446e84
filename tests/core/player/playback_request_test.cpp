/*
 * Checks how playback requests are built, linked, read and carried through an untyped route map,
 * along with a few small player rules. The helpers make episodes and channels with predictable
 * ids, so a test can compare a whole chain of linked requests by id. The chain tests go from
 * season data to a request and then follow its next and previous links, while the request tests
 * set keys directly and read them back through typed readers. The other tests feed fixed values to
 * the catch-up builder, the double-tap session, the enum printers and the live selection key.
 */
#include <gtest/gtest.h>

#include "base/errors/argument_error.h"
#include "core/live/live_channel_selection_key.h"
#include "core/player/catchup_launch.h"
#include "core/player/double_tap_seek_session.h"
#include "core/player/episode_playback_navigation.h"
#include "core/player/playback_request.h"
#include "core/player/player_enums.h"

namespace ombrix {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Title, stream address and image are derived from the id, so any of these fields shows which
// episode a request was built from. Leaving out the duration keeps it empty, which the chain test
// uses to check that no expected length is written.
EpisodeDetail episode(std::string id, int64_t season, int64_t number,
                      std::optional<int64_t> duration = {}) {
  EpisodeDetail e;
  e.id = std::move(id);
  e.title = "T " + e.id;
  e.seasonNumber = season;
  e.episodeNumber = number;
  e.streamUrl = "http://p/series/" + e.id + ".mkv";
  e.durationSeconds = duration;
  e.movieImage = "http://img/" + e.id;
  return e;
}

// Season and number are optional so that a test can leave gaps for the catalogue builder to fill.
// Apart from these two, only the id tells one item from another.
Channel item(std::string id, std::optional<int64_t> season, std::optional<int64_t> number) {
  return Channel{.id = std::move(id),
                 .sourceId = "s",
                 .name = "Ep",
                 .streamUrl = "http://h/ep",
                 .type = "series",
                 .seasonNumber = season,
                 .episodeNumber = number,
                 .createdAt = DateTime()};
}

// Starts at the successor, so the request's own id is not in the result and a request without a
// next episode gives an empty list. A link is named by its episodeId, else by its key, else by a
// question mark, so an unlabelled link shows up in the comparison instead of being skipped. The
// walk ends only at an empty link, so the chain must not loop.
std::vector<std::string> chainIds(const PlaybackRequest& request) {
  std::vector<std::string> ids;
  for (auto link = request.nextEpisode(); link; link = link->nextEpisode()) {
    ids.push_back(link->text("episodeId").value_or(link->text("key").value_or("?")));
  }
  return ids;
}

// The two numbers passed to the builder are zero-based positions of season and episode: 0, 0 is e1
// and 1, 0 is e3.
TEST(EpisodeChains, XtreamRequestLinksTheWholeSeriesAcrossSeasons) {
  const std::vector<EpisodeSeason> seasons = {{1, {episode("e1", 1, 1, 1500), episode("e2", 1, 2)}},
                                              {2, {episode("e3", 2, 1)}}};
  const PlaybackRequest first = buildXtreamEpisodeExtra(seasons, 0, 0, "ser");
  EXPECT_FALSE(first.contains("previousEpisode"));
  // The chain crosses the season border, since e2 ends season 1 and e3 opens season 2. The key
  // list below covers the current episode too, so it has three entries against two links.
  EXPECT_EQ(chainIds(first), (std::vector<std::string>{"e2", "e3"}));
  EXPECT_EQ(first.textList("seriesEpisodeKeys"), (std::vector<std::string>{"1:1", "1:2", "2:1"}));
  EXPECT_EQ(first.channelId(), "ser");
  EXPECT_EQ(first.integer("expectedDurationSeconds"), 1500);
  EXPECT_EQ(first.integer("seriesTotalEpisodeCount"), 3);
  EXPECT_EQ(first.contentType(), PlaybackContentType::series);

  const auto e2 = first.nextEpisode();
  // Only e1 was given a duration. For e2 the key is left out altogether, not stored without a
  // value.
  EXPECT_FALSE(e2->contains("expectedDurationSeconds"));
  const auto previous = e2->previousEpisode();
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous->text("episodeId"), "e1");
  // A previous request names its episode but leads nowhere further. Links are shared pointers, so
  // a previous request that pointed forward again would form a cycle with its successor, and
  // neither would ever be freed.
  for (const char* key : {"previousEpisode", "nextEpisode", "episodeCatalog", "key"}) {
    EXPECT_FALSE(previous->contains(key)) << key;
  }
  EXPECT_FALSE(e2->nextEpisode()->contains("nextEpisode"));  // the last episode

  const auto catalog = first.episodeCatalog();
  // Asserted rather than expected, because the lines below index the catalogue and must not run on
  // a shorter one.
  ASSERT_EQ(catalog->size(), 3u);
  EXPECT_EQ((*catalog)[2].text("key"), "e3");
  EXPECT_EQ((*catalog)[2].integer("season"), 2);
  EXPECT_EQ((*catalog)[2].text("coverUrl"), "http://img/e3");
  // The episode has no plot, yet the key is there without a value. Present but empty is a
  // different state from absent, and it takes both contains and hasValue to tell them apart.
  EXPECT_TRUE((*catalog)[2].contains("plot"));
  EXPECT_FALSE((*catalog)[2].hasValue("plot"));
  // The middle entry has a successor in the chain, but as a catalogue entry it carries no link to
  // it.
  EXPECT_FALSE((*catalog)[1].contains("nextEpisode"));

  // A later target reaches the same tail; equal ids resolve to the first one.
  const PlaybackRequest last = buildXtreamEpisodeExtra(seasons, 1, 0, "ser");
  EXPECT_FALSE(last.contains("nextEpisode"));
  EXPECT_EQ(last.previousEpisode()->text("episodeId"), "e2");
  const std::vector<EpisodeSeason> twins = {{1, {episode("x", 1, 1), episode("x", 1, 2)}}};
  // Position 1 holds the twin with number 2, but the request reports number 1, since both carry
  // the id x.
  EXPECT_EQ(buildXtreamEpisodeExtra(twins, 0, 1, "ser").integer("episodeNumber"), 1);
  const std::vector<EpisodeSeason> single = {{1, {episode("only", 1, 1)}}};
  const auto one = buildXtreamEpisodeExtra(single, 0, 0, "ser");
  EXPECT_FALSE(one.contains("previousEpisode"));
  EXPECT_FALSE(one.contains("nextEpisode"));
}

// An episode that comes from another copy of the series names that copy in sourceItemId, and its
// request plays under that id. Without one, the series id passed in is used: a plays under ser, b
// under copy-2.
TEST(EpisodeChains, MergedCatalogPlaysEachEpisodeUnderItsCopy) {
  std::vector<EpisodeSeason> seasons = {{1, {episode("a", 1, 1), episode("b", 1, 2)}}};
  seasons[0].episodes[1].sourceItemId = "copy-2";
  const auto request = buildXtreamEpisodeExtra(seasons, 0, 0, "ser");
  EXPECT_EQ(request.channelId(), "ser");
  EXPECT_EQ(request.nextEpisode()->channelId(), "copy-2");
}

// A std::map iterates in key order, so season 1 leads the catalogue although season 2 is filled in
// first.
TEST(EpisodeChains, ItemCatalogFillsGapsAndPlaysAddonEpisodesUnderTheSeries) {
  std::map<int64_t, std::vector<Channel>> seasons;
  seasons[2] = {item("stremio:ep:tt1:2:1", 2, 1)};
  seasons[1] = {item("r1", std::nullopt, std::nullopt), item("r2", 1, 7)};
  const EpisodeCatalog catalog = buildChannelEpisodeCatalog(seasons, "en", "series-1");
  ASSERT_EQ(catalog.size(), 3u);
  EXPECT_EQ(catalog[0].text("key"), "r1");
  EXPECT_EQ(catalog[0].integer("season"), 1);   // from the map key
  EXPECT_EQ(catalog[0].integer("episode"), 1);  // position + 1
  // The item's own number beats its position: r2 stands at position 1, which would give 2, but it
  // keeps 7.
  EXPECT_EQ(catalog[1].integer("episode"), 7);
  EXPECT_EQ(catalog[0].channelId(), "r1");
  EXPECT_FALSE(catalog[0].contains("episodeId"));
  // The item plays under its own id r1, while its track preferences are scoped to the series id
  // passed in.
  EXPECT_EQ(catalog[0].trackPreferenceScope(), "series-1");

  const PlaybackRequest& addon = catalog[2];
  // Here the series id becomes the channel id, and the item's own id moves to episodeId, a key
  // that the ordinary item r1 does not have.
  EXPECT_EQ(addon.channelId(), "series-1");
  EXPECT_EQ(addon.text("key"), "stremio:ep:tt1:2:1");
  EXPECT_EQ(addon.text("episodeId"), "stremio:ep:tt1:2:1");
  EXPECT_EQ(addon.integer("seriesTotalEpisodeCount"), 3);
  EXPECT_TRUE(buildChannelEpisodeCatalog({}, "en", "s").empty());
}

// Starting from r2, the chain runs on to r3 alone, r1 is reachable as the previous episode, and r3
// points back to r2.
TEST(EpisodeChains, RequestFromCatalogLinksForwardAndRejectsUnknownKeys) {
  std::map<int64_t, std::vector<Channel>> seasons;
  seasons[1] = {item("r1", 1, 1), item("r2", 1, 2), item("r3", 1, 3)};
  const auto catalog =
      std::make_shared<const EpisodeCatalog>(buildChannelEpisodeCatalog(seasons, "en", "s"));
  const PlaybackRequest middle = episodeExtraFromCatalog(catalog, "r2");
  // Comparing shared pointers compares addresses, so a copy with equal contents would fail here.
  EXPECT_EQ(middle.episodeCatalog(), catalog);  // the list itself, not a copy
  EXPECT_EQ(middle.previousEpisode()->text("key"), "r1");
  EXPECT_EQ(chainIds(middle), (std::vector<std::string>{"r3"}));
  EXPECT_EQ(middle.nextEpisode()->previousEpisode()->text("key"), "r2");
  EXPECT_FALSE(episodeExtraFromCatalog(catalog, "r1").contains("previousEpisode"));

  try {
    episodeExtraFromCatalog(catalog, "zzz");
    // Reached only if the call returns without throwing. An exception of another type is not
    // caught below, and googletest then reports it as a failure.
    FAIL() << "an unknown key must fail";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.name(), "key");
    EXPECT_STREQ(e.what(), "Unknown episode");
  }
}

TEST(PlaybackRequest, CopiesShareTheChainAndLongChainsFreeWithoutRecursion) {
  // 100,000 nodes would overflow the stack if freeing recursed.
  constexpr int kLength = 100000;
  PlaybackRequestLink tail;
  // The chain is built from the back, so each new node can take the finished tail as its
  // successor. The condition tests i before lowering it, so the body sees 99,999 down to 0 and the
  // node made last, u0, is the front.
  for (int i = kLength; i-- > 0;) {
    auto node = std::make_shared<PlaybackRequest>();
    node->set("streamUrl", std::string("u") + std::to_string(i));
    if (tail) node->setNextEpisode(tail);
    tail = node;
  }
  PlaybackRequest head;
  head.set("streamUrl", std::string("head"));
  head.setNextEpisode(tail);
  // A second owner of the front node, taken before tail lets go. After that only head and this
  // pointer hold the chain, so head can be replaced and the rest still inspected.
  const PlaybackRequestLink second = tail;
  tail.reset();
  {
    // The inner scope makes the copy and its map give up their hold before head is replaced.
    PlaybackRequest copy = head;
    EXPECT_EQ(copy.nextEpisode(), second);  // shared, not copied
    // The count leaves out the request it is called on: head has 100,000 nodes behind it, and the
    // first of those has 99,999.
    EXPECT_EQ(copy.chainLength(), static_cast<size_t>(kLength));
    RouteExtraMap extra = copy.toExtra();
    EXPECT_EQ(PlaybackRequest::fromExtra(extra)->nextEpisode(), second);
  }
  head = PlaybackRequest();  // drops its hold; `second` still keeps the chain
  EXPECT_EQ(second->chainLength(), static_cast<size_t>(kLength - 1));
  // Releasing the last owner frees every node one after another.
}

// One request is built up step by step to show which key decides the content type. With nothing
// set it is a movie, an episodeId makes it a series, isLive outranks that, and a known
// playbackContentType outranks isLive.
TEST(PlaybackRequest, ReadersFollowTheKeyTable) {
  PlaybackRequest request;
  EXPECT_EQ(request.contentType(), PlaybackContentType::movie);
  request.set("episodeId", std::string("e"));
  EXPECT_EQ(request.contentType(), PlaybackContentType::series);
  request.set("isLive", true);
  EXPECT_EQ(request.contentType(), PlaybackContentType::live);
  // An unknown name is ignored, not treated as an error, so the isLive rule decides again.
  request.set("playbackContentType", std::string("odd"));
  EXPECT_EQ(request.contentType(), PlaybackContentType::live);
  request.set("playbackContentType", std::string("replay"));
  EXPECT_EQ(request.contentType(), PlaybackContentType::replay);

  // A double is accepted and its fraction cut off: 12.9 reads as 12, not 13.
  request.set("resumeSeconds", 12.9);
  EXPECT_EQ(request.integer("resumeSeconds"), 12);
  request.set("title", 5);  // a value of another type reads as absent
  EXPECT_EQ(request.title(), "");
  request.setNull("channelId");
  EXPECT_TRUE(request.contains("channelId"));
  EXPECT_FALSE(request.channelId());
  EXPECT_EQ(request.catchupCorrectionSeconds(), 0);

  request.set("liveChannels", std::vector<Channel>{item("a", {}, {}), item("b", {}, {})});
  // The index is zero-based, so 1 picks the second channel, whose id becomes the scope.
  request.set("liveInitialIndex", int64_t{1});
  EXPECT_EQ(request.trackPreferenceScope(), "b");
  // An extra of an unrelated type gives an empty result instead of throwing, so a caller has to
  // check it before use.
  EXPECT_FALSE(PlaybackRequest::fromExtra(std::any(std::string("x"))));
}

TEST(PlaybackRequest, ValuesKeepTheirExactTypesThroughTheRoutesMap) {
  const auto link = std::make_shared<const PlaybackRequest>();
  PlaybackRequest request;
  // Keys out of order; values held in place, others, and a std::any unwrapped.
  request.set("title", std::string("T"));
  request.set("isLive", true);
  request.set("episodeNumber", 7);  // an int stays an int
  request.set("liveInitialIndex", int64_t{3});
  request.set("streamHeaders", std::map<std::string, std::string>{{"A", "b"}});
  request.set("channelId", std::any(std::string("c")));
  // An empty std::any keeps the key but gives it no value, so plot still counts as contained after
  // the round trip.
  request.set("plot", std::any());
  request.setPreviousEpisode(link);
  request.set("dropped", std::string("x"));
  request.erase("dropped");

  const RouteExtraMap extra = request.toExtra();
  // Nine keys were set and one was erased, which leaves eight, plot included.
  ASSERT_EQ(extra.size(), 8u);
  // any_cast throws unless the type matches exactly, so these lines check the stored type as well
  // as the value. Reading episodeNumber as int64_t would throw.
  EXPECT_EQ(std::any_cast<std::string>(extra.at("title")), "T");
  EXPECT_TRUE(std::any_cast<bool>(extra.at("isLive")));
  EXPECT_EQ(std::any_cast<int>(extra.at("episodeNumber")), 7);
  EXPECT_EQ(std::any_cast<int64_t>(extra.at("liveInitialIndex")), 3);
  EXPECT_EQ(std::any_cast<std::string>(extra.at("channelId")), "c");
  EXPECT_FALSE(extra.at("plot").has_value());
  EXPECT_EQ(std::any_cast<PlaybackRequestLink>(extra.at("previousEpisode")), link);

  const PlaybackRequest back = *PlaybackRequest::fromExtra(extra);
  EXPECT_EQ(back.toExtra().size(), extra.size());
  // The typed get finds a value only under its exact type, while integer converts: it reads both
  // the int 7 and the int64_t 3.
  ASSERT_TRUE(back.get<int>("episodeNumber"));
  EXPECT_FALSE(back.get<int64_t>("episodeNumber"));
  EXPECT_EQ(back.integer("episodeNumber"), 7);
  EXPECT_EQ(back.integer("liveInitialIndex"), 3);
  EXPECT_TRUE(back.isLive());
  EXPECT_EQ(back.streamHeaders().at("A"), "b");
  EXPECT_TRUE(back.contains("plot"));
  EXPECT_FALSE(back.hasValue("plot"));
  EXPECT_EQ(back.previousEpisode(), link);
  EXPECT_EQ(back.channelId(), "c");
  EXPECT_EQ(back.title(), "T");
}

TEST(CatchupRequest, CarriesEveryKeyAndTheNextProgramme) {
  CatchupProgram program{.id = "p",
                         .title = "News",
                         .start = DateTime::fromMillisecondsSinceEpoch(1700000000999, true),
                         .end = DateTime::fromMillisecondsSinceEpoch(1700001800999, true),
                         .playUrl = "http://h/catchup/1",
                         .durationMinutes = 30,
                         .sourceId = "src",
                         .streamHeaders = {{"User-Agent", "UA"}},
                         .catchupUrlTemplate = "http://h/{utc}",
                         .catchupCorrectionSeconds = -60};
  const PlaybackRequest alone = buildCatchupRequest(program);
  EXPECT_EQ(alone.streamUrl(), "http://h/catchup/1");
  EXPECT_EQ(alone.title(), "News");
  EXPECT_EQ(alone.flag("isLive"), false);
  EXPECT_EQ(alone.text("playbackContentType"), "replay");
  EXPECT_EQ(alone.sourceId(), "src");
  EXPECT_EQ(alone.streamHeaders(), (std::map<std::string, std::string>{{"User-Agent", "UA"}}));
  EXPECT_EQ(alone.text("catchupUrlTemplate"), "http://h/{utc}");
  EXPECT_EQ(alone.catchupCorrectionSeconds(), -60);
  // Start is given in milliseconds and the part below a second is dropped: 1700000000999 becomes
  // 1700000000. End lies 1,800,000 ms later, which gives the 1800 seconds below.
  EXPECT_EQ(alone.integer("replayStartEpochSeconds"), 1700000000);
  EXPECT_EQ(alone.integer("replayDurationSeconds"), 1800);
  EXPECT_EQ(alone.integer("expectedDurationSeconds"), 1800);
  // With nothing to follow, the key is still written but holds no link, so contains alone does not
  // prove that there is a next programme.
  EXPECT_TRUE(alone.contains("nextEpisode"));
  EXPECT_FALSE(alone.nextEpisode());
  EXPECT_FALSE(alone.contains("channelId"));

  CatchupProgram empty = program;
  // With end equal to start, the replay length is 0 and the expected length falls back to
  // durationMinutes, 30 * 60 = 1800.
  empty.end = empty.start;
  empty.catchupUrlTemplate.reset();
  empty.streamHeaders.clear();
  const PlaybackRequest chained = buildCatchupRequest(program, empty);
  const auto next = chained.nextEpisode();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->integer("replayDurationSeconds"), 0);
  EXPECT_EQ(next->integer("expectedDurationSeconds"), 30 * 60);
  EXPECT_TRUE(next->contains("catchupUrlTemplate"));
  EXPECT_FALSE(next->hasValue("catchupUrlTemplate"));
  EXPECT_TRUE(next->streamHeaders().empty());
  // The chain stops after one step, and here the key is missing altogether, unlike in a request
  // built for a single programme.
  EXPECT_FALSE(next->contains("nextEpisode"));
  // With no length from either source, the expected duration is stored as 0, not left out.
  empty.durationMinutes = 0;
  EXPECT_EQ(buildCatchupRequest(empty).integer("expectedDurationSeconds"), 0);
}

// Targets count ten seconds per tap from the position of the run's first tap, whatever later taps
// report. The third tap of the first run gives 60 + 3 * 10 = 90, although playback has reached 65.
// A change of direction takes that tap's own position as the new start: 75 - 10 = 65.
TEST(PlayerRules, DoubleTapRunsAddUpFromTheirStart) {
  struct Tap {
    int positionSeconds;
    int direction;
    int targetSeconds;
  };
  const std::vector<std::vector<Tap>> runs = {
      {{60, 1, 70}, {62, 1, 80}, {65, 1, 90}},   // playback moves on meanwhile
      {{60, 1, 70}, {61, 1, 80}, {75, -1, 65}},  // a turn starts a new run
      {{5, -1, -5}},                             // not clamped here
      {{30, -1, 20}, {29, -1, 10}, {28, 1, 38}},
  };
  for (const auto& run : runs) {
    DoubleTapSeekSession session;
    for (const auto& tap : run) {
      EXPECT_EQ(session.add(seconds(tap.positionSeconds), tap.direction).target,
                seconds(tap.targetSeconds))
          << tap.positionSeconds;
    }
  }
  DoubleTapSeekSession session;
  session.add(seconds(60), 1);
  // Without the reset, the next tap would add to the run begun at 60 seconds. It starts from its
  // own position instead and keeps the half second: 100,500 + 10,000 = 110,500 ms.
  session.reset();
  EXPECT_FALSE(session.anchor());
  EXPECT_EQ(session.add(milliseconds(100500), 1).target, milliseconds(110500));
}

TEST(PlayerRules, EnumerationsPrintAndScaleModesCycle) {
  EXPECT_EQ(toString(VideoScaleMode::force4x3), "VideoScaleMode.force4x3");
  EXPECT_EQ(toString(PlaybackContentType::replay), "PlaybackContentType.replay");
  EXPECT_EQ(toString(SkipSegmentType::outro), "SkipSegmentType.outro");
  std::vector<std::string> cycle;
  VideoScaleMode mode = VideoScaleMode::fit;
  // There are six modes, so the seventh entry shows that the cycle wraps round to fit.
  for (int i = 0; i < 7; ++i) {
    cycle.push_back(toString(mode));
    mode = nextVideoScaleMode(mode);
  }
  EXPECT_EQ(cycle, (std::vector<std::string>{"VideoScaleMode.fit", "VideoScaleMode.fill",
                                             "VideoScaleMode.zoom", "VideoScaleMode.fixedHeight",
                                             "VideoScaleMode.fixedWidth", "VideoScaleMode.force4x3",
                                             "VideoScaleMode.fit"}));
}

TEST(PlayerRules, LiveSelectionKeyPrefersTheCategory) {
  const std::vector<Channel> channels = {Channel{.id = "a",
                                                 .sourceId = "s1",
                                                 .name = "A",
                                                 .streamUrl = "",
                                                 .type = "live",
                                                 .createdAt = DateTime()},
                                         Channel{.id = "b",
                                                 .sourceId = "s1",
                                                 .name = "B",
                                                 .streamUrl = "",
                                                 .type = "live",
                                                 .createdAt = DateTime()}};
  // An empty category counts as none, so the key is built from the source id and channel id of
  // each channel, in list order.
  EXPECT_EQ(liveChannelSelectionKey(std::string(""), &channels), R"([["s1","a"],["s1","b"]])");
  EXPECT_EQ(liveChannelSelectionKey(std::string("42"), &channels), "category:42");
  // Without a category, a null list and an empty list both give no key at all.
  EXPECT_EQ(liveChannelSelectionKey(std::nullopt, nullptr), std::nullopt);
  const std::vector<Channel> none;
  EXPECT_EQ(liveChannelSelectionKey(std::nullopt, &none), std::nullopt);
}

}  // namespace
}  // namespace ombrix
