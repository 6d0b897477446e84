/*
 * Checks what a launch hands to the player screen: the URL, the merged headers and the request
 * keys, and when it restores, refuses or gives up instead. LaunchFixture joins a real catalogue
 * repository, playback store and URL builder to fakes that record pushes, messages, announcements
 * and restore calls. A test sets the fixture's fields, launches, then reads those records. The
 * service lambdas read the fixture when they are called, so a field changed later also affects
 * services built earlier. Two hooks run code in the middle of a launch, to change state while it
 * is waiting for data.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <set>
#include <tuple>

#include "base/async/clock.h"
#include "core/player/native_player_presentation.h"
#include "core/player/play_launcher.h"
#include "core/sources/source_share_access.h"
#include "core/sources/xtream/xtream_url_builder.h"
#include "data/local/repositories/catalogue_read_fixture.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/stores/m3u_playback_store.h"
#include "runtime/l10n/app_localizations.h"
#include "support/memory_app_meta.h"

namespace ombrix {
namespace {

using test::await;
using test::CatalogueFixture;
using test::MemoryAppMeta;
using Headers = std::map<std::string, std::string>;

// The persistent player as far as the launcher sees it, until the player
// screen brings the real one.
struct FakePersistentPlayer {
  bool open = false;
  // Stands for one opening of the player; a test raises it to imitate a close and reopen during an
  // asynchronous read.
  uint64_t session = 1;
  std::optional<LivePlaybackIdentity> identity;
  bool restoreAnswer = false;
  int closes = 0;
  // The fields are channel id, live group, selection key and source id, in the order
  // restoreLiveChannel receives them.
  std::vector<
      std::tuple<std::string, std::optional<std::string>, std::optional<std::string>, std::string>>
      restores;
  // Runs while the identity is being read (the player may close meanwhile).
  std::function<void()> duringIdentityRead;

  PersistentPlayerAccess access() {
    PersistentPlayerAccess a;
    a.isOpen = [this] { return open; };
    a.sessionCounter = [this] { return session; };
    a.readLiveIdentity = [this]() -> QCoro::Task<std::optional<LivePlaybackIdentity>> {
      // The hook runs before the identity is copied, so a change it makes to the identity or the
      // session is seen by the launcher after this await.
      if (duringIdentityRead) duringIdentityRead();
      co_return std::optional<LivePlaybackIdentity>(identity);
    };
    a.close = [this]() -> QCoro::Task<void> {
      ++closes;
      // Clearing the flag makes a second refusal find no open player, which keeps the count of
      // closes meaningful.
      open = false;
      co_return;
    };
    a.restoreLiveChannel = [this](std::string channelId, std::optional<std::string> group,
                                  std::optional<std::string> key,
                                  std::string sourceId) -> QCoro::Task<bool> {
      // The call is recorded whatever the answer will be, so an empty list proves that the
      // launcher did not ask at all.
      restores.emplace_back(channelId, group, key, sourceId);
      co_return restoreAnswer;
    };
    return a;
  }
};

// Makes a test fail loudly if it reaches for Xtream credentials. The method has no co_await or
// co_return, so it is a plain function and throws at the call, not when the task is awaited.
class NoCredentials : public XtreamCredentialsProvider {
 public:
  QCoro::Task<nlohmann::json> fetchCredentials(std::string, std::string) override {
    throw std::runtime_error("no panel in these tests");
  }
};

// Members are built in the order they are declared: the repository needs the base's database, the
// store needs meta, and the builder needs credentials, meta and clock. Moving a member above one
// it takes by reference would change that order.
struct LaunchFixture : CatalogueFixture {
  LocalChannelRepository repo{*db};
  MemoryAppMeta meta;
  M3uPlaybackStore playbackStore{meta};
  NoCredentials credentials;
  FakeClock clock;
  XtreamUrlBuilder builder{XtreamUrlBuilder::Dependencies{
      credentials, meta, [](std::string) -> QCoro::Task<bool> { co_return false; },
      []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; }, clock}};
  NativePlayerPresentation native{std::make_unique<DetachedMethodChannel>("native-test")};
  FakePersistentPlayer persistent;
  std::set<std::string> blockedSources;
  std::vector<std::string> announced;
  std::vector<std::string> validated;
  bool separate = false;
  // Runs when the launcher asks for rows, before the repository read begins.
  std::function<void()> duringRowRead;

  // Owned here so that a test can destroy the view in the middle of a launch; context() passes a
  // null view after that.
  std::unique_ptr<QObject> view = std::make_unique<QObject>();
  std::vector<PlaybackRequest> pushed;
  std::vector<std::pair<QString, std::chrono::milliseconds>> messages;

  PlayLauncherServices services() {
    PlayLauncherServices s;
    s.findRowsByIds = [this](std::vector<std::string> ids) {
      if (duringRowRead) duringRowRead();
      return repo.findByIds(std::move(ids));
    };
    s.currentProfileId = []() -> QCoro::Task<std::string> { co_return std::string("p1"); };
    s.urlBuilder = &builder;
    s.playbackOptions = [this](std::string sourceId, std::string ref,
                               std::optional<std::string> type) {
      return playbackStore.get(std::move(sourceId), std::move(ref), std::move(type));
    };
    s.ensureTmdbValidated = [this](std::string id) { validated.push_back(id); };
    s.separateLiveChannels = [this]() -> QCoro::Task<bool> { co_return separate; };
    // Looks the set up on each call, so a test can block a source after the services were built.
    s.canUseSource = [this](const std::string& id) { return !blockedSources.contains(id); };
    s.notifyBlocked = [this](const std::string& id) { announced.push_back(id); };
    s.nativePlayer = &native;
    s.persistentPlayer = persistent.access();
    return s;
  }

  LaunchContext context() {
    LaunchContext c;
    c.view = view.get();
    // The push finishes at once and only records the request, so a test can inspect it without a
    // player screen.
    c.pushPlayer = [this](PlaybackRequest request) -> QCoro::Task<void> {
      pushed.push_back(std::move(request));
      co_return;
    };
    c.showMessage = [this](const QString& text, std::chrono::milliseconds duration) {
      messages.emplace_back(text, duration);
    };
    return c;
  }

  // The id doubles as the item's name, and the URL is stored as given, with any pipe part still
  // attached.
  void row(const std::string& id, const std::string& source, const std::string& type,
           const std::string& url) {
    auto r = CatalogueFixture::item(id, source, type, id, 0);
    r.streamUrl = url;
    insert({r});
  }
  // The key may carry the type in front, as in "live:ref-c1", or be the bare reference, as in
  // "ref-c2"; the header test uses both forms.
  void options(const std::string& source, const std::string& key, StreamHeaders headers) {
    M3uPlaybackOptions o;
    o.headers = std::move(headers);
    await(playbackStore.save(source, {{key, o}}));
  }
};

Channel channel(std::string id, std::string sourceId, std::string url, std::string type = "live") {
  return Channel{.id = std::move(id),
                 .sourceId = std::move(sourceId),
                 .sourceLocalRef = std::nullopt,
                 .name = "n",
                 .streamUrl = std::move(url),
                 .type = std::move(type),
                 .createdAt = DateTime()};
}

PlaybackRequest request(RouteExtraMap values) { return PlaybackRequest(std::move(values)); }

const QString& unavailableText() {
  static const QString text = AppLocalizations::instance().playbackUnavailableCheckSource();
  return text;
}

TEST(PlayLaunch, PipeHeadersOfTheStoredUrlWinAndTheRequestCarriesTheBareUrl) {
  LaunchFixture f;
  const std::string stored = "http://h/s.ts|User-Agent=X&Referer=Y";
  // User-Agent is set three times: C by the channel, M by the stored options and X by the pipe
  // part, and X wins. Referer is R in the request and Y in the pipe part, so Y wins. Accept comes
  // from the channel alone and survives.
  f.row("c1", "m3u", "live", stored);
  f.options("m3u", "live:ref-c1", StreamHeaders{{"User-Agent", "M"}});
  Channel c = channel("c1", "m3u", stored);
  c.sourceLocalRef = "ref-c1";
  c.streamHeaders = {{"User-Agent", "C"}, {"Accept", "A"}};
  const auto extra = request({{"streamHeaders", Headers{{"Referer", "R"}}}});

  ASSERT_TRUE(await(PlayLauncher::launchWithExtra(f.context(), f.services(), c, extra)));
  ASSERT_EQ(f.pushed.size(), 1u);
  const PlaybackRequest& sent = f.pushed.front();
  EXPECT_EQ(sent.streamUrl(), "http://h/s.ts");
  EXPECT_EQ(sent.streamHeaders(),
            (Headers{{"User-Agent", "X"}, {"Referer", "Y"}, {"Accept", "A"}}));
  EXPECT_EQ(sent.text("playbackContentType"), "live");  // the channel's type
  EXPECT_FALSE(sent.contains("channelId"));             // launchWithExtra keeps the extra's keys
  // The launch also passes the channel's id on for TMDB validation, once.
  EXPECT_EQ(f.validated, (std::vector<std::string>{"c1"}));

  // Without pipe headers each layer shows through: channel < request < options.
  f.row("c2", "m3u", "live", "http://h/2.ts");
  // The channel below has no sourceLocalRef of its own, yet these options are expected to apply,
  // so the reference has to come from the stored row.
  f.options("m3u", "ref-c2", StreamHeaders{{"Origin", "O"}});
  Channel plain = channel("c2", "m3u", "http://h/2.ts");
  plain.streamHeaders = {{"User-Agent", "C"}, {"Accept", "A"}};
  EXPECT_EQ(await(PlayLauncher::streamHeaders(f.services(), plain, extra, "http://h/2.ts")),
            (Headers{{"User-Agent", "C"}, {"Accept", "A"}, {"Referer", "R"}, {"Origin", "O"}}));
  // Not HTTP: played without headers.
  EXPECT_TRUE(
      await(PlayLauncher::streamHeaders(f.services(), plain, extra, "/media/file.ts")).empty());
}

TEST(PlayLaunch, AnotherCopyNamedByTheRequestTakesItsOwnRowOnly) {
  LaunchFixture f;
  // The row and the shown channel differ in URL, Referer and Accept, so a value taken from the
  // wrong one would show up in the request.
  f.row("copy", "m3u", "live", "http://h/copy.ts|Referer=Q");
  Channel shown = channel("orig", "m3u", "http://h/orig.ts|Referer=P");
  shown.streamHeaders = {{"Accept", "A"}};
  shown.liveGroupKey = "grp";
  f.persistent.restoreAnswer = true;  // would restore if it were asked
  const auto extra = request({{"isLive", true}, {"channelId", std::string("copy")}});

  ASSERT_TRUE(await(PlayLauncher::launch(f.context(), f.services(), shown, extra, "Title")));
  // The request is live and does not force a new player, but it names another copy, so the
  // minimised player must not be asked.
  EXPECT_TRUE(f.persistent.restores.empty());
  const PlaybackRequest& sent = f.pushed.at(0);
  EXPECT_EQ(sent.streamUrl(), "http://h/copy.ts");
  EXPECT_EQ(sent.streamHeaders(), (Headers{{"Referer", "Q"}}));
  // The source id and group belong to the channel that was shown. Sending them with the copy's id
  // would describe a channel that was not launched.
  EXPECT_FALSE(sent.contains("sourceId"));
  EXPECT_FALSE(sent.contains("liveGroupKey"));
  EXPECT_EQ(sent.channelId(), "copy");
  EXPECT_EQ(sent.title(), "Title");
}

TEST(PlayLaunch, LaunchFillsTitleChannelTypeAndLiveIdentity) {
  LaunchFixture f;
  Channel live = channel("c1", "m3u", "http://h/1.ts");
  live.liveGroupKey = "news";
  // The old title and the stale source id are there to be overwritten by launch(), whose title
  // argument and channel take precedence.
  const auto extra = request({{"isLive", true},
                              {"forceNewPlayback", true},
                              {"title", std::string("old")},
                              {"sourceId", std::string("stale")}});
  ASSERT_TRUE(await(PlayLauncher::launch(f.context(), f.services(), live, extra, "News")));
  const PlaybackRequest& sent = f.pushed.at(0);
  EXPECT_EQ(sent.title(), "News");
  EXPECT_EQ(sent.channelId(), "c1");
  EXPECT_EQ(sent.text("playbackContentType"), "live");
  EXPECT_EQ(sent.sourceId(), "m3u");
  EXPECT_EQ(sent.text("liveGroupKey"), "news");
  EXPECT_TRUE(f.persistent.restores.empty());  // forceNewPlayback: always a new player

  // A stated type is kept, even null; a film gets the channel's type.
  RouteExtraMap nullType{{"playbackContentType", std::any()}};
  ASSERT_TRUE(await(PlayLauncher::launch(f.context(), f.services(),
                                         channel("m", "m3u", "http://h/m.mp4", "movie"),
                                         request(nullType), "M")));
  EXPECT_TRUE(f.pushed.at(1).contains("playbackContentType"));
  EXPECT_FALSE(f.pushed.at(1).hasValue("playbackContentType"));
  ASSERT_TRUE(await(PlayLauncher::launch(f.context(), f.services(),
                                         channel("m", "m3u", "http://h/m.mp4", "movie"),
                                         request({{"channelId", std::any()}}), "M")));
  EXPECT_EQ(f.pushed.at(2).text("playbackContentType"), "movie");
  EXPECT_FALSE(f.pushed.at(2).hasValue("channelId"));  // present (null): left as it is
}

TEST(PlayLaunch, MinimisedLivePlayerComesBackUnlessANewOneIsForced) {
  LaunchFixture f;
  // With this answer the restore counts as done, so the launch reports success without pushing a
  // request.
  f.persistent.restoreAnswer = true;
  Channel live = channel("c1", "m3u", "http://h/1.ts");
  live.liveGroupKey = "news";
  const std::vector<Channel> list = {live};
  const auto extra = request({{"isLive", true}, {"liveChannels", list}});

  EXPECT_TRUE(await(PlayLauncher::launch(f.context(), f.services(), live, extra, "News")));
  EXPECT_TRUE(f.pushed.empty());
  ASSERT_EQ(f.persistent.restores.size(), 1u);
  // The selection key is built from the liveChannels list as JSON pairs of source id and channel
  // id, so one channel gives one pair.
  EXPECT_EQ(f.persistent.restores[0],
            std::make_tuple(std::string("c1"), std::optional<std::string>("news"),
                            std::optional<std::string>(R"([["m3u","c1"]])"), std::string("m3u")));

  // Channels of different sources kept apart: no group match is offered.
  f.separate = true;
  EXPECT_TRUE(await(PlayLauncher::restoreLiveChannel(f.services(), live, std::nullopt)));
  EXPECT_EQ(std::get<1>(f.persistent.restores.back()), std::nullopt);
  live.sourceId = "stremio-live:tv";  // add-on live channels always group
  await(PlayLauncher::restoreLiveChannel(f.services(), live, std::nullopt));
  EXPECT_EQ(std::get<1>(f.persistent.restores.back()), "news");

  // A false answer is not a failure of the launch: it goes on, pushes one request and still
  // returns true.
  f.persistent.restoreAnswer = false;  // nothing minimised: a new player opens
  live.sourceId = "m3u";
  EXPECT_TRUE(await(PlayLauncher::launch(f.context(), f.services(), live, extra, "News")));
  EXPECT_EQ(f.pushed.size(), 1u);
}

TEST(PlayLaunch, RefusedSourcesOpenNothingAndCloseThePlayerShowingThem) {
  LaunchFixture f;
  f.blockedSources = {"shared"};
  // The open player shows channel c9, not c1, so the close depends on the source they share and
  // not on the channel.
  f.persistent.open = true;
  f.persistent.identity = LivePlaybackIdentity{"shared", "c9", std::nullopt};
  const Channel c = channel("c1", "shared", "http://h/1.ts");

  EXPECT_FALSE(await(PlayLauncher::launch(f.context(), f.services(), c, request({}), "T")));
  EXPECT_FALSE(await(PlayLauncher::launchWithExtra(f.context(), f.services(), c, request({}))));
  EXPECT_TRUE(f.pushed.empty());
  // Both launches announce the refusal, but the first one already closed the player, so the second
  // has nothing to close.
  EXPECT_EQ(f.announced, (std::vector<std::string>{"shared", "shared"}));
  EXPECT_EQ(f.persistent.closes, 1);
  // True here means the request was dealt with, although nothing was restored; blockExpiredSource
  // answers true for a blocked source in the same way.
  EXPECT_TRUE(await(PlayLauncher::restoreLiveChannel(f.services(), c, std::nullopt)));

  // A player that reopened while its identity was read is left alone, as is
  // one showing another source.
  f.persistent.open = true;
  // The session moves on between the start of the read and its result, so the identity may belong
  // to a player that is gone, and closing now would hit the new one.
  f.persistent.duringIdentityRead = [&] { ++f.persistent.session; };
  EXPECT_TRUE(await(PlayLauncher::blockExpiredSource(f.services(), c)));
  f.persistent.duringIdentityRead = nullptr;
  // The session now stays the same, so only the differing source can keep the player open, and the
  // count of closes remains 1.
  f.persistent.identity->sourceId = "other";
  EXPECT_TRUE(await(PlayLauncher::blockExpiredSource(f.services(), c)));
  EXPECT_EQ(f.persistent.closes, 1);

  // An item without a source id is never refused.
  f.blockedSources.insert("");
  EXPECT_TRUE(await(PlayLauncher::launch(f.context(), f.services(),
                                         channel("tmdb:1", "", "http://h/t.mp4", "movie"),
                                         request({}), "T")));
  EXPECT_EQ(f.pushed.size(), 1u);
}

TEST(PlayLaunch, ARefusedSourceIsAnnouncedByTheShareAccessService) {
  LaunchFixture f;
  auto services = f.services();
  // With no callback set, the launcher announces through the shared SourceShareAccess instance,
  // which the listener below observes.
  services.notifyBlocked = nullptr;  // the process-wide announcement
  std::vector<std::string> heard;
  auto subscription = SourceShareAccess::instance().changes().listen(
      {[&heard](const std::string& id) { heard.push_back(id); }});
  f.blockedSources = {"shared"};
  EXPECT_FALSE(await(PlayLauncher::launch(
      f.context(), services, channel("c1", "shared", "http://h/1.ts"), request({}), "T")));
  // Gives an announcement queued on the event loop the chance to arrive before the subscription
  // ends.
  QCoreApplication::processEvents();
  // The instance outlives this test while the listener refers to a local vector, so the
  // subscription has to end here.
  subscription.cancel();
  EXPECT_EQ(heard, (std::vector<std::string>{"shared"}));
  EXPECT_TRUE(f.pushed.empty());
}

TEST(PlayLaunch, NoUrlShowsTheMessageAndAGoneViewGetsNothing) {
  LaunchFixture f;
  const Channel none = channel("c1", "m3u", "");
  EXPECT_FALSE(await(PlayLauncher::launch(f.context(), f.services(), none, request({}), "T")));
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0].first, unavailableText());
  EXPECT_EQ(f.messages[0].second, std::chrono::milliseconds(3000));
  // An add-on stream without a URL, and a missing row of another id.
  EXPECT_FALSE(await(PlayLauncher::launchWithExtra(
      f.context(), f.services(), channel("a", "", "", "movie"),
      request({{"stremioStream", true}, {"streamUrl", std::string("")}}))));
  // The channel has a usable URL of its own, but the request names another id. Without a row for
  // that id the launch must give up and not play the wrong channel.
  EXPECT_FALSE(
      await(PlayLauncher::launch(f.context(), f.services(), channel("c1", "m3u", "http://h/1.ts"),
                                 request({{"channelId", std::string("gone")}}), "T")));
  EXPECT_EQ(f.messages.size(), 3u);
  EXPECT_TRUE(f.pushed.empty());

  // The view goes away while the launch reads the catalogue: no push, no message.
  f.row("c2", "m3u", "live", "http://h/2.ts");
  // The context is built while the view still exists, and the view is destroyed once the rows are
  // requested, so the launcher has to check it again after the read.
  f.duringRowRead = [&] { f.view.reset(); };
  EXPECT_FALSE(await(PlayLauncher::launch(
      f.context(), f.services(), channel("c2", "m3u", "http://h/2.ts"), request({}), "T")));
  // This launch starts with the view already gone, so even the message for a missing URL is left
  // out and the count stays at 3.
  EXPECT_FALSE(await(PlayLauncher::launch(f.context(), f.services(), none, request({}), "T")));
  EXPECT_TRUE(f.pushed.empty());
  EXPECT_EQ(f.messages.size(), 3u);
}

TEST(PlayLaunch, AddonStreamsAndAddonLiveSourcesKeepTheirUrls) {
  LaunchFixture f;
  // An add-on stream is pushed as given: its own headers stay, nothing is resolved.
  const auto addon = request({{"stremioStream", true},
                              {"streamUrl", std::string("http://addon/s.mkv|x=y")},
                              {"streamHeaders", Headers{{"Cookie", "k"}}},
                              {"channelId", std::string("tt1")}});
  ASSERT_TRUE(await(PlayLauncher::launchWithExtra(f.context(), f.services(),
                                                  channel("tt1", "", "", "movie"), addon)));
  EXPECT_EQ(f.pushed.at(0).streamUrl(), "http://addon/s.mkv|x=y");
  EXPECT_EQ(f.pushed.at(0).streamHeaders(), (Headers{{"Cookie", "k"}}));
  // Validation is skipped as well: an add-on stream does not pass through the steps that look at
  // the catalogue.
  EXPECT_TRUE(f.validated.empty());

  // An add-on live source keeps the pipe part and gets no headers.
  const Channel live = channel("l1", "stremio-live:tv", "http://tv/l1.m3u8|User-Agent=Z");
  ASSERT_TRUE(
      await(PlayLauncher::launch(f.context(), f.services(), live,
                                 request({{"isLive", true}, {"forceNewPlayback", true}}), "L")));
  EXPECT_EQ(f.pushed.at(1).streamUrl(), "http://tv/l1.m3u8|User-Agent=Z");
  // The key must be absent, not just hold an empty map.
  EXPECT_FALSE(f.pushed.at(1).contains("streamHeaders"));
  // launchWithExtra has to treat the source just as launch does, so the same request goes through
  // both.
  ASSERT_TRUE(await(PlayLauncher::launchWithExtra(
      f.context(), f.services(), live, request({{"isLive", true}, {"forceNewPlayback", true}}))));
  EXPECT_EQ(f.pushed.at(2).streamUrl(), "http://tv/l1.m3u8|User-Agent=Z");
  EXPECT_FALSE(f.pushed.at(2).contains("streamHeaders"));
}

}  // namespace
}  // namespace ombrix
