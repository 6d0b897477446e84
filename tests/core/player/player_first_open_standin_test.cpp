// A player's first open over the stand-ins: the stand-in backend with two
// stand-in panels serving the same catalogue to two accounts (the second as
// "demo2"), both synced into the local catalogue of one container, and the
// application's own player services over them with a fake engine.
#include <gtest/gtest.h>

#include <cctype>
#include <thread>

#include <QCoreApplication>

#include "core/player/persistent_player_presentation.h"
#include "core/player/play_launcher.h"
#include "core/player/player_screen_state.h"
#include "core/player/vod_alternatives.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/local_database_cells.h"
#include "providers/play_launcher_cells.h"
#include "providers/player_screen_cells.h"
#include "support/fake_unified_player.h"
#include "support/player_screen_open.h"
#include "support/test_support.h"
#include "support/two_panel_sources.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::await;
using test::processEventsUntil;

// The TMDB id given to the backend's title; the set-up waits until both local copies carry it.
constexpr int64_t kMatchedTmdbId = 603;

// Brings both panels to a synced and matched state before each test. The order matters: the title
// must be in the backend before the sync, and the recorded calls are cleared last, so a test sees
// only its own.
class FirstOpenOnStandins : public test::TwoPanelTest {
 protected:
  void SetUp() override {
    // The base set-up is called directly, and the two panels are then started here with the small
    // catalogue.
    BackendTest::SetUp();
    startTwoPanels("first-open@example.com", test::tinyPanel());
    // A failed ASSERT inside a helper returns from that helper alone, so the set-up has to look
    // for it and stop itself.
    if (HasFatalFailure()) return;
    // The backend knows the first film as one TMDB title: both copies match it.
    std::string title = first->catalogue().movie(0).name;
    // The title is stored in lower case. The cast matters because tolower() is undefined for
    // negative char values, which bytes outside ASCII can be.
    for (char& c : title) c = char(std::tolower(static_cast<unsigned char>(c)));
    backend->db().run(
        "INSERT INTO tmdb_titles (type, name, year, tmdb_id) VALUES ('movie', ?, 0, ?)",
        {title, kMatchedTmdbId});
    syncBothPanels(30s);
    if (HasFatalFailure()) return;
    // The copies carry the TMDB id once the syncs' enrichment has run.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Enrichment may end after the sync does, so the count is polled for up to 20 s of real time.
    // Events are processed in between, because work queued on this thread would otherwise stand
    // still during the sleeps.
    while (matchedCopies() < 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(matchedCopies(), 2);
    // The set-up has talked to the backend too, and slotStarts() must not pick up any of that.
    backend->clearCalls();
  }
  void TearDown() override {
    // The screen uses services from the container, so it is dropped before the base class takes
    // its own parts down.
    presentation.discard();
    TwoPanelTest::TearDown();
  }

  int64_t matchedCopies() {
    // Counts over both sources, so 2 means one matched film for each account.
    return await(container->read(appDatabaseProvider)
                     ->select("SELECT count(*) FROM local_channels WHERE type = 'movie' AND "
                              "tmdb_id = ?",
                              {kMatchedTmdbId}))[0][0]
        .asInt();
  }
  // The local row of a panel item of one source.
  LocalChannel rowOf(const std::string& sourceId, const std::string& type, int64_t xtreamId) {
    // Both panels serve the same catalogue, so the same item id occurs under both sources and only
    // source_id tells the copies apart.
    const auto rows = await(container->read(appDatabaseProvider)
                                ->select("SELECT id FROM local_channels WHERE source_id = ? AND "
                                         "type = ? AND xtream_id = ?",
                                         {sourceId, type, xtreamId}));
    EXPECT_EQ(rows.size(), 1u);
    // EXPECT does not stop the test, so an empty result returns a blank row here instead of
    // indexing into nothing.
    if (rows.empty()) return {};
    std::shared_ptr<LocalChannelRepository> repo = container->read(localChannelRepositoryProvider);
    return await(repo->findById(rows[0][0].asText())).value_or(LocalChannel{});
  }

  PlayerScreenState* open(const PlaybackRequest& request) {
    // The services are the application's own; the fake engine is handed over separately and takes
    // the place of a real player.
    PlayerScreenServices s = playerScreenServices(*container);
    return test::openPlayerScreen(presentation, std::move(s), engine, request, 10s);
  }
  std::vector<json> slotStarts() const {
    std::vector<json> out;
    for (const auto& call : backend->calls()) {
      // Keeps only the requests for a playback slot, with their bodies parsed, in the order they
      // were made.
      if (call.method == "POST" && call.path == "/streams/start") {
        out.push_back(json::parse(call.body));
      }
    }
    return out;
  }

  PersistentPlayerPresentation presentation;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
};

TEST_F(FirstOpenOnStandins, AFilmWhoseSourceIsInUseElsewherePlaysItsCopyOnTheSecondPanel) {
  const tools::PanelMovie movie = first->catalogue().movie(0);
  const LocalChannel mine = rowOf(firstSource, "movie", movie.id);
  const LocalChannel copy = rowOf(secondSource, "movie", movie.id);
  const std::optional<std::string> url =
      await(PlayLauncher::resolveByChannelId(playLauncherServices(*container), mine.id));
  ASSERT_TRUE(url);
  // A search with rfind from position 0 can match only at the start, so this checks the prefix:
  // the address really points to the first panel before the switch is tested.
  ASSERT_EQ(url->rfind(first->baseUrl() + "/movie/demo/demo/", 0), 0u) << *url;
  // Another device of the account plays the first panel.
  await(api().post("/streams/start", json{{"device_id", "lounge-tv"},
                                          {"device_name", "Lounge TV"},
                                          {"source_id", firstSource},
                                          {"channel_id", mine.id}}));
  // The other device's own start request must not be counted among those of the player.
  backend->clearCalls();

  PlayerScreenState* state = open(PlaybackRequest(RouteExtraMap{{"streamUrl", *url},
                                                                {"title", movie.name},
                                                                {"channelId", mine.id},
                                                                {"sourceId", firstSource}}));
  ASSERT_TRUE(state);
  const std::string copyUrl =
      second->baseUrl() + "/movie/demo2/demo2/" + std::to_string(movie.id) + "." + movie.extension;
  // The very first address the engine gets is already the copy's, with the second account in its
  // path. The busy source is not tried first.
  EXPECT_EQ(engine->opens[0].url, copyUrl);
  EXPECT_EQ(state->activeChannelId(), copy.id);
  EXPECT_EQ(state->activeSourceName(), "Second panel");
  // The slot went out with the copy as its alternative.
  const std::vector<json> starts = slotStarts();
  // One request is enough: it names the wanted source and offers the copy along with it, so no
  // second request follows for the copy.
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0]["source_id"], firstSource);
  EXPECT_EQ(
      starts[0]["alternatives"],
      (json{{{"source_id", secondSource}, {"channel_id", copy.id}, {"stream_url", copyUrl}}}));
}

TEST_F(FirstOpenOnStandins, AnXtreamChannelStoredWithoutAnAddressPlaysFromAList) {
  const tools::PanelLiveStream live = first->catalogue().live(0);
  const Channel channel = channelFromLocal(rowOf(firstSource, "live", live.id));
  // These two checks state the premise: the stored channel has no address, only the panel's id, so
  // the address must be made when the player opens.
  ASSERT_TRUE(channel.streamUrl.empty());
  ASSERT_TRUE(channel.xtreamId);
  // A list, a guide or the favourites carry the entry, not its address.
  PlayerScreenState* state =
      open(PlaybackRequest(RouteExtraMap{{"isLive", true},
                                         {"title", channel.name},
                                         {"channelId", channel.id},
                                         {"sourceId", firstSource},
                                         {"liveChannels", std::vector<Channel>{channel}},
                                         {"liveInitialIndex", int64_t{0}}}));
  ASSERT_TRUE(state);
  // Ends at the dot, because the test leaves the stream's extension open.
  const std::string prefix = first->baseUrl() + "/live/demo/demo/" + std::to_string(live.id) + ".";
  EXPECT_EQ(engine->opens[0].url.rfind(prefix, 0), 0u) << engine->opens[0].url;
  // The state must report the address that was made, not the empty one from the list.
  EXPECT_EQ(state->activeStreamUrl(), engine->opens[0].url);
  ASSERT_EQ(slotStarts().size(), 1u);
  EXPECT_EQ(slotStarts()[0]["channel_id"], channel.id);
}

TEST(VodAlternatives, OnlyAFilmOrSeriesTitleWithATmdbIdHasCopies) {
  PlayerContent content;
  content.channelId = "film-1";
  content.title = "Film";
  PlayerContent episode = content;
  episode.episodeId = "e11";
  const std::vector<json> copies{
      json{{"source_id", "s2"}, {"channel_id", "film-2"}, {"stream_url", "http://b.test/2.mkv"}}};
  struct Case {
    const char* name;
    PlayerContent content;
    std::string type;
    std::optional<int64_t> tmdbId;
    bool fails;
    // Whether the lookup may be called at all, apart from what it returns. Episodes, live channels
    // and a missing or zero TMDB id must be turned away before it.
    bool asks;
  } cases[] = {
      {"a film", content, "movie", 603, false, true},
      {"a series title", content, "series", 1399, false, true},
      {"an episode", episode, "series", 1399, false, false},
      {"no TMDB id", content, "movie", std::nullopt, false, false},
      {"TMDB id 0", content, "movie", 0, false, false},
      {"a live channel", content, "live", 603, false, false},
      {"a failing read", content, "movie", 603, true, true},
  };
  for (const Case& c : cases) {
    std::vector<Channel> asked;
    // A coroutine that captures by reference, which works because it is awaited within the same
    // loop step, while asked and c still exist.
    TitleCopies copiesOf = [&](Channel title) -> QCoro::Task<std::vector<json>> {
      // Noted before the throw, so a failing read still counts as asked.
      asked.push_back(title);
      if (c.fails) throw std::runtime_error("database closed");
      co_return copies;
    };
    const std::vector<json> got =
        await(buildVodAlternatives(c.content, c.type, std::string("s1"), c.tmdbId, copiesOf));
    // A failing read gives an empty list and no exception, so playback can go on without
    // alternatives.
    EXPECT_EQ(got, c.asks && !c.fails ? copies : std::vector<json>{}) << c.name;
    ASSERT_EQ(asked.size(), c.asks ? 1u : 0u) << c.name;
    // Rows that do not ask have nothing in the list, so the checks on its first element must be
    // skipped.
    if (!c.asks) continue;
    EXPECT_EQ(asked[0].id, "film-1") << c.name;
    EXPECT_EQ(asked[0].sourceId, "s1") << c.name;
    EXPECT_EQ(asked[0].type, c.type) << c.name;
    EXPECT_EQ(asked[0].tmdbId, c.tmdbId) << c.name;
  }
}

}  // namespace
}  // namespace ombrix
