/*
 * Drives the detail page's model without a page: its services are in-memory fakes that record what
 * the model asks for and return what the test has set. Steps the model puts off until after a
 * frame wait in a queue until the test runs it, and gates hold a service midway so that something
 * else can happen meanwhile. A test declares its fakes before the model, since the services point
 * back to them, and awaits settled() so that background work is done before both are destroyed.
 */
#include "app/details/detail_content_model.h"

#include <gtest/gtest.h>

#include <QCoroSignal>

#include "core/downloads/stremio_download.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// A gate a fake service waits at until the test opens it.
QCoro::Task<void> passDetailGate(QObject* gate) {
  // An already open gate is passed at once, because waiting for a signal that has been sent would
  // hang. Setting the same name again sends no signal, so a gate opens only once.
  if (gate->objectName() != "open") co_await qCoro(gate, &QObject::objectNameChanged);
}

// The page's services in memory: frames run when the test says so.
struct DetailPageFakes {
  // Steps the model has put off until after the frame, in the order they were asked for.
  std::vector<std::function<void()>> frames;
  std::vector<PlaybackRequest> launches;
  std::vector<RememberedVersion> remembered;
  // What the store answers for the "all versions" choice; no value means nothing was stored.
  std::optional<std::string> storedAllVersions;
  // Each write in order; an entry without a value is a removal.
  std::vector<std::optional<std::string>> allVersionsWrites;
  DetailVersionMemory memory;
  // Null means the service doesn't wait. A test sets a gate before the model reaches the service
  // and opens it by naming the object "open".
  std::unique_ptr<QObject> memoryGate;
  std::unique_ptr<QObject> pickerGate;
  // Counted when the picker is asked for, so a picker that ends up with nothing to list counts
  // too.
  int pickerOpens = 0;
  size_t pickIndex = 0;
  std::vector<std::tuple<std::string, int64_t, int64_t>> episodeStreamAsks;
  std::vector<DetailPageMessage> messages;
  std::vector<StremioStreamEntry> movieEntries;
  std::optional<EpisodesBySeason> addonEpisodes;
  bool addonEpisodesFail = false;
  std::vector<EpisodeSeason> xtreamSeasons;
  bool xtreamSeasonsFail = false;
  std::optional<DetailCatalogueRow> row;
  std::vector<std::string> allVersionsKeys;
  std::vector<std::pair<std::string, std::string>> downloads;  // channel id, URL

  // Runs until no step is left, including steps queued by other steps.
  void runFrames() {
    while (!frames.empty()) {
      // The batch is taken out first, because a step may queue another, and growing the vector
      // while looping over it would break the loop.
      auto pending = std::move(frames);
      frames.clear();
      for (auto& step : pending) step();
    }
  }

  // Each call makes a new set of functions over the same recorded state. Most of them hold a
  // pointer to this object, so it must not be moved or destroyed while a model uses them.
  DetailPageServices services() {
    DetailPageServices s;
    s.afterFrame = [this](std::function<void()> step) { frames.push_back(std::move(step)); };
    s.launch = [this](const Channel&, PlaybackRequest request) {
      launches.push_back(std::move(request));
    };
    // The memory is copied after the gate, so the model sees what it holds when the gate opens.
    s.readVersionMemory = [this](std::optional<int64_t>,
                                 std::string) -> QCoro::Task<DetailVersionMemory> {
      if (memoryGate) co_await passDetailGate(memoryGate.get());
      co_return DetailVersionMemory(memory);
    };
    s.rememberVersion = [this](int64_t, std::string, RememberedVersion v) -> QCoro::Task<void> {
      remembered.push_back(std::move(v));
      co_return;
    };
    s.currentProfileId = []() -> QCoro::Task<std::optional<std::string>> {
      co_return std::string("p1");
    };
    s.currentProfileIdNow = [] { return std::optional<std::string>("p1"); };
    // Reads and writes both log their key in one list, so a test that expects a single key also
    // shows that no other access took place.
    s.readAllVersionsSource = [this](std::string key,
                                     std::string) -> QCoro::Task<std::optional<std::string>> {
      allVersionsKeys.push_back(std::move(key));
      co_return std::optional<std::string>(storedAllVersions);
    };
    s.writeAllVersionsSource = [this](std::string key, std::string,
                                      std::optional<std::string> id) -> QCoro::Task<void> {
      allVersionsKeys.push_back(std::move(key));
      allVersionsWrites.push_back(std::move(id));
      co_return;
    };
    // Loads the entries first, then waits at the gate, then takes the first one as the user's
    // pick. An empty list returns no value, like a dismissed picker. Picking the first makes
    // filtering visible: an entry that should have been dropped would be chosen.
    s.openStreamPicker =
        [this](std::string,
               DetailStreamLoader loader) -> QCoro::Task<std::optional<StremioStreamEntry>> {
      ++pickerOpens;
      const std::vector<StremioStreamEntry> entries = co_await loader();
      if (pickerGate) co_await passDetailGate(pickerGate.get());
      if (entries.empty()) co_return std::nullopt;
      co_return entries.front();
    };
    s.movieStreams = [this](std::string,
                            std::string) -> QCoro::Task<std::vector<StremioStreamEntry>> {
      co_return std::vector<StremioStreamEntry>(movieEntries);
    };
    // The failure is raised inside the coroutine, so the model meets it where it awaits the
    // episodes.
    s.addonSeriesEpisodes = [this](int64_t) -> QCoro::Task<std::optional<EpisodesBySeason>> {
      if (addonEpisodesFail) throw std::runtime_error("add-on episodes failed");
      co_return std::optional<EpisodesBySeason>(addonEpisodes);
    };
    s.xtreamSeasons = [this](std::string) -> QCoro::Task<std::vector<EpisodeSeason>> {
      if (xtreamSeasonsFail) throw std::runtime_error("seasons failed");
      co_return std::vector<EpisodeSeason>(xtreamSeasons);
    };
    s.catalogueRow = [this](std::string) -> QCoro::Task<std::optional<DetailCatalogueRow>> {
      co_return std::optional<DetailCatalogueRow>(row);
    };
    s.startStremioDownload = [this](std::string channelId, StremioStreamEntry entry, std::string,
                                    std::string, std::string) -> QCoro::Task<void> {
      downloads.emplace_back(std::move(channelId), entry.stream.url);
      co_return;
    };
    s.episodeStreams = [this](std::string imdb, int64_t season, int64_t episode,
                              std::string addon) -> QCoro::Task<std::vector<StremioStreamEntry>> {
      // The numbers are recorded as asked, which lets a test check how an episode id was taken
      // apart.
      episodeStreamAsks.emplace_back(imdb, season, episode);
      StremioStreamEntry entry{.addonEntryId = addon, .addonName = "Addon One"};
      entry.stream.url = "http://addon.test/" + imdb + ".mkv";
      co_return std::vector<StremioStreamEntry>{entry};
    };
    // Deliberately different from the "tt1" in the episode ids, so a test can tell an id read from
    // the episode from one looked up here.
    s.imdbId = [](int64_t, std::string) -> QCoro::Task<std::optional<std::string>> {
      co_return std::string("tt9");
    };
    s.setResumePointer = [](ResumePointerWrite) -> QCoro::Task<bool> { co_return true; };
    s.catchUpOnDetail = [](std::string, int64_t, std::vector<std::string>) -> QCoro::Task<bool> {
      co_return false;
    };
    s.invalidateAfterCatchUp = [](const std::string&) {};
    // Replaces the random choice. The index is held within the list: with pickIndex 1, a count of
    // 3 gives 1 and a count of 1 gives 0. The count must be at least one.
    s.pickIndex = [this](size_t count) { return std::min(pickIndex, count - 1); };
    s.showMessage = [this](DetailPageMessage m) { messages.push_back(m); };
    return s;
  }
};

// The page's own title. Its source "src-a" differs from the copies' "src-b", so a copy can't be
// confused with it.
Channel detailModelTitle(std::string type = "movie") {
  Channel c;
  c.id = "own";
  c.sourceId = "src-a";
  c.type = std::move(type);
  c.name = "Title 720p";
  c.streamUrl = "http://own.test/title";
  c.tmdbId = 42;
  return c;
}

QualityVariant detailModelCopy(std::string id, std::string source, std::string name,
                               std::optional<std::string> tag = std::nullopt) {
  QualityVariant v;
  v.channelId = std::move(id);
  v.sourceId = std::move(source);
  v.name = std::move(name);
  v.streamUrl = "http://copy.test/" + v.channelId;
  v.languageTag = std::move(tag);
  return v;
}

// The variant, the "all versions" source and the extension exclude each other. Choosing one must
// clear the others and allow the next episode's season to be worked out again for the new source.
TEST(DetailContentModel, EachSelectionKeepsOneChoiceAndResetsTheNextEpisodeSeason) {
  DetailPageFakes fakes;
  DetailContentModel model(fakes.services(), {.channel = detailModelTitle("series")});
  const QualityVariant copy = detailModelCopy("c1", "src-b", "Title 1080p");
  const std::function<void()> operations[] = {
      [&] { model.selectQualityVariant(copy); }, [&] { model.selectAllVersions("src-b"); },
      [&] { model.selectExtension("addon-1"); }, [&] { model.selectQualityVariant(std::nullopt); }};
  for (size_t i = 0; i < std::size(operations); ++i) {
    // Puts other choices in place first, so that each operation has something to displace.
    model.selectAllVersions("src-x");
    model.selectExtension("addon-x");
    const std::map<std::string, BatchProgressEntry> none;
    // Marks the season as applied, which the operation must then undo. The progress is empty but
    // present; a null pointer would mean it is still loading.
    model.applySeasonShown({{1, {detailModelTitle("series")}}}, &none);
    ASSERT_TRUE(model.nextEpisodeSeasonApplied()) << i;
    operations[i]();
    // True also for the last operation: going back to the page's own version is a choice, although
    // it leaves all three fields empty.
    EXPECT_TRUE(model.versionChosen()) << i;
    EXPECT_FALSE(model.nextEpisodeSeasonApplied()) << i;
    const int set = int(model.selectedVariant().has_value()) +
                    int(model.allVersionsSourceId().has_value()) +
                    int(model.selectedExtensionId().has_value());
    EXPECT_EQ(set, i == 3 ? 0 : 1) << i;
  }
  // Waits for the background writes started by the selections, which use the fakes.
  await(model.settled());
}

TEST(DetailContentModel, AVersionPickedWhileTheRedirectReadsStaysChosen) {
  DetailPageFakes fakes;
  // The remembered version is the second copy, so it differs from both the user's pick and the
  // first in the list.
  fakes.memory.lastVariantId = "c2";
  fakes.memoryGate = std::make_unique<QObject>();
  DetailContentModel model(fakes.services(), {.channel = detailModelTitle()});
  const std::vector<QualityVariant> copies = {detailModelCopy("c1", "src-b", "Title 1080p"),
                                              detailModelCopy("c2", "src-b", "Title 4K")};
  model.setVersions(copies, std::nullopt, {});
  fakes.runFrames();  // the first-load choice waits for the remembered version
  // The pick lands while the memory read is held at the gate. When the read ends with "c2", the
  // model has to notice the choice and keep "c1".
  model.selectQualityVariant(copies[0], true);
  fakes.memoryGate->setObjectName("open");
  await(model.settled());
  ASSERT_TRUE(model.selectedVariant());
  EXPECT_EQ(model.selectedVariant()->channelId, "c1");

  // Without a user's choice the redirect picks the remembered version.
  DetailPageFakes again;
  again.memory.lastVariantId = "c2";
  // The same set-up with no gate and no pick shows that the redirect works, so the result above is
  // due to the pick.
  DetailContentModel redirected(again.services(), {.channel = detailModelTitle()});
  redirected.setVersions(copies, std::nullopt, {});
  again.runFrames();
  await(redirected.settled());
  ASSERT_TRUE(redirected.selectedVariant());
  EXPECT_EQ(redirected.selectedVariant()->channelId, "c2");
  EXPECT_TRUE(again.remembered.empty());  // automatic choices store nothing
}

TEST(DetailContentModel, FromQualityRestoresAllVersionsButNeverRedirects) {
  const std::vector<QualityVariant> copies = {detailModelCopy("c1", "src-b", "Show 1080p"),
                                              detailModelCopy("c2", "src-b", "Show 4K")};
  {
    DetailPageFakes fakes;
    // Without fromQuality this memory would lead to "c2", as in the test before; with it the page
    // must stay on the version it was opened for.
    fakes.memory.lastVariantId = "c2";
    DetailContentModel model(fakes.services(),
                             {.channel = detailModelTitle(), .fromQuality = true});
    model.setVersions(copies, std::nullopt, {});
    fakes.runFrames();
    await(model.settled());
    EXPECT_FALSE(model.versionChosen());
  }
  DetailPageFakes fakes;
  // Both copies come from "src-b", so the stored source still holds several versions and can be
  // restored.
  fakes.storedAllVersions = "src-b";
  DetailContentModel model(fakes.services(),
                           {.channel = detailModelTitle("series"), .fromQuality = true});
  model.setVersions(copies, std::nullopt, {});
  fakes.runFrames();
  await(model.settled());
  EXPECT_EQ(model.allVersionsSourceId(), "src-b");
  // With all versions of a source chosen, its first copy stands for the page: "c1", and not the
  // page's own id.
  EXPECT_EQ(model.activeChannelId(), "c1");

  // A stored source that no longer holds several versions is removed.
  DetailPageFakes stale;
  stale.storedAllVersions = "src-gone";
  DetailContentModel cleaned(stale.services(),
                             {.channel = detailModelTitle("series"), .fromQuality = true});
  cleaned.setVersions(copies, std::nullopt, {});
  stale.runFrames();
  await(cleaned.settled());
  EXPECT_FALSE(cleaned.versionChosen());
  // Exactly one write, without a value: the stale entry is removed and not replaced by another
  // source.
  EXPECT_EQ(stale.allVersionsWrites, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST(DetailContentModel, LaunchingAVersionRemembersItOnlyWithATmdbId) {
  DetailPageFakes fakes;
  DetailContentModel model(fakes.services(), {.channel = detailModelTitle()});
  const QualityVariant copy = detailModelCopy("c1", "src-b", "Title 1080p", "VF");
  model.setVersions({copy}, std::nullopt, {});
  // The request names the copy's channel id, which lets the model find the version being launched.
  model.play({.streamUrl = copy.streamUrl, .title = "Title", .channelId = copy.channelId});
  await(model.settled());
  ASSERT_EQ(fakes.launches.size(), 1U);
  // The label is put together from the quality in the name, "1080p", and the language tag "VF",
  // with a middle dot between them.
  EXPECT_EQ(fakes.remembered, (std::vector<RememberedVersion>{{"c1", "1080p \u00B7 VF"}}));

  DetailPageFakes untitled;
  Channel noTmdb = detailModelTitle();
  // Versions are remembered under the TMDB number. Without one there is no key, so the title plays
  // but nothing is stored.
  noTmdb.tmdbId.reset();
  DetailContentModel other(untitled.services(), {.channel = noTmdb});
  other.setVersions({copy}, std::nullopt, {});
  other.play({.streamUrl = copy.streamUrl, .title = "Title", .channelId = copy.channelId});
  await(other.settled());
  EXPECT_EQ(untitled.launches.size(), 1U);
  EXPECT_TRUE(untitled.remembered.empty());
}

TEST(DetailContentModel, AProfileWithoutSourcesGetsTheFirstAddonOnceAfterTheFrame) {
  DetailPageFakes fakes;
  DetailContentModel model(fakes.services(), {.channel = detailModelTitle()});
  const std::vector<std::pair<std::string, std::string>> addons = {{"a1", "One"}, {"a2", "Two"}};
  // Called twice before the frame, as two builds in a row would do; nothing may be selected until
  // the frame is over.
  model.selectDefaultExtensionForExtensionOnlyProfile(addons, true);
  model.selectDefaultExtensionForExtensionOnlyProfile(addons, true);
  EXPECT_FALSE(model.extensionSelected());
  fakes.runFrames();
  EXPECT_EQ(model.selectedExtensionId(), "a1");
  EXPECT_EQ(fakes.pickerOpens, 0);  // never a stream
  // Another add-on chosen by the user is kept on later builds.
  model.selectExtension("a2");
  model.selectDefaultExtensionForExtensionOnlyProfile(addons, true);
  // Runs anything the repeated call may have queued. If the default were applied again, "a1" would
  // replace the user's "a2" here.
  fakes.runFrames();
  EXPECT_EQ(model.selectedExtensionId(), "a2");

  DetailPageFakes withSources;
  DetailContentModel iptv(withSources.services(), {.channel = detailModelTitle()});
  // False stands for a profile that has sources, and it gets no add-on by itself.
  iptv.selectDefaultExtensionForExtensionOnlyProfile(addons, false);
  withSources.runFrames();
  EXPECT_FALSE(iptv.extensionSelected());
  await(model.settled());
}

TEST(DetailContentModel, AddonEpisodesOpenOnePickerForTheirSeasonAndEpisode) {
  DetailPageFakes fakes;
  // The gate keeps the first picker up, so that a second press can happen while it is open.
  fakes.pickerGate = std::make_unique<QObject>();
  DetailContentModel model(fakes.services(), {.channel = detailModelTitle("series")});
  model.selectExtension("a1");
  auto first =
      model.playStremioEpisode({.title = "Pilot", .channelId = std::string("stremio:ep:tt1:2:5")});
  // A second press while the picker is up opens nothing.
  const auto second = await(model.openExtensionStreamPicker(
      [] { return []() -> QCoro::Task<std::vector<StremioStreamEntry>> { co_return {}; }(); }));
  // The refused call returns without a value straight away. The counter staying at 1 shows that
  // the picker service wasn't reached again.
  EXPECT_FALSE(second);
  EXPECT_EQ(fakes.pickerOpens, 1);
  EXPECT_TRUE(model.streamPickerOpen());
  fakes.pickerGate->setObjectName("open");
  // The task started above has to be awaited to its end, because only then is the launch recorded
  // and the picker marked closed.
  await(std::move(first));
  EXPECT_FALSE(model.streamPickerOpen());
  // The id "stremio:ep:tt1:2:5" is taken apart into the title "tt1", season 2 and episode 5.
  EXPECT_EQ(fakes.episodeStreamAsks,
            (std::vector<std::tuple<std::string, int64_t, int64_t>>{{"tt1", 2, 5}}));
  ASSERT_EQ(fakes.launches.size(), 1U);
  const PlaybackRequest& request = fakes.launches.front();
  // The request carries two ids: the episode's for the stream, and the page's own "own" as the
  // channel.
  EXPECT_EQ(request.text("episodeId"), "stremio:ep:tt1:2:5");
  EXPECT_EQ(request.channelId(), "own");
  EXPECT_TRUE(request.isTrue("stremioStream"));
  await(model.settled());
}

TEST(DetailContentModel, TheNextEpisodeSeasonIsAppliedAgainForANewSource) {
  DetailPageFakes fakes;
  Channel first;
  first.id = "s1e1";
  first.seasonNumber = 1;
  first.episodeNumber = 1;
  // Copied from the first, so only the id and the season differ; both are episode 1 of their
  // season.
  Channel later = first;
  later.id = "s3e1";
  later.seasonNumber = 3;
  const EpisodesBySeason episodes = {{1, {first}}, {3, {later}}};
  DetailContentModel model(fakes.services(),
                           {.channel = detailModelTitle("series"),
                            .m3uEpisodes = std::make_shared<const EpisodesBySeason>(episodes)});
  EXPECT_EQ(model.selectedSeason(), 1);
  // The only episode of season 1 is watched, so the next one to watch is in season 3.
  const std::map<std::string, BatchProgressEntry> progress = {
      {"s1e1", BatchProgressEntry{.manuallyWatched = true}}};
  // A null pointer must neither move the season nor use up the single application, or the call
  // with real progress would do nothing.
  model.applySeasonShown(episodes, nullptr);  // progress still loading
  EXPECT_EQ(model.selectedSeason(), 1);
  model.applySeasonShown(episodes, &progress);
  EXPECT_EQ(model.selectedSeason(), 3);
  // A season picked by hand stays: the same source has had its automatic season.
  model.setSelectedSeason(1);
  model.applySeasonShown(episodes, &progress);
  EXPECT_EQ(model.selectedSeason(), 1);  // once per source
  // A new source makes the season due again, so the same episodes and progress lead to season 3
  // once more.
  model.selectAllVersions("src-b");
  model.applySeasonShown(episodes, &progress);
  EXPECT_EQ(model.selectedSeason(), 3);
  await(model.settled());
}

TEST(DetailContentModel, RandomEpisodeNeedsAPlayableItem) {
  DetailPageFakes fakes;
  DetailContentModel model(fakes.services(), {.channel = detailModelTitle("series")});
  // An item without a stream URL can't be played, so a season holding only this one has no
  // candidates.
  Channel silent;
  silent.id = "e1";
  silent.type = "series";
  EpisodesBySeason episodes = {{1, {silent}}};
  await(model.playRandomEpisode("own", episodes));
  EXPECT_EQ(fakes.messages, std::vector<DetailPageMessage>{DetailPageMessage::noEpisodesAvailable});
  EXPECT_TRUE(fakes.launches.empty());
  // The same item with a URL becomes the only candidate, which shows that the missing URL caused
  // the message.
  episodes[1].front().streamUrl = "http://ep.test/e1";
  await(model.playRandomEpisode("own", episodes));
  ASSERT_EQ(fakes.launches.size(), 1U);
  // The launch is for the episode found, not for the page's own id passed in.
  EXPECT_EQ(fakes.launches.front().channelId(), "e1");
  await(model.settled());
}

// An empty URL makes an episode that is listed but has no stream.
EpisodeDetail xtreamEpisode(std::string id, int64_t season, int64_t number, std::string url) {
  EpisodeDetail e;
  e.id = std::move(id);
  e.seasonNumber = season;
  e.episodeNumber = number;
  e.streamUrl = std::move(url);
  return e;
}

TEST(DetailContentModel, RandomEpisodeOfAnXtreamSeriesPlaysOnlyEpisodesWithAStream) {
  DetailPageFakes fakes;
  fakes.pickIndex = 1;
  DetailContentModel model(fakes.services(), {.channel = detailModelTitle("series")});
  fakes.xtreamSeasonsFail = true;
  // The page passes no episodes, so the model has to load the seasons itself, and this load fails.
  await(model.playRandomEpisode("own", std::nullopt));
  EXPECT_EQ(fakes.messages,
            std::vector<DetailPageMessage>{DetailPageMessage::failedToLoadEpisodes});
  fakes.xtreamSeasonsFail = false;
  // Emptied so that the last check proves the second attempt showed no message.
  fakes.messages.clear();
  fakes.xtreamSeasons = {
      EpisodeSeason{.seasonNumber = 1,
                    .episodes = {xtreamEpisode("x1", 1, 1, ""),
                                 xtreamEpisode("x2", 1, 2, "http://x.test/2")}},
      EpisodeSeason{.seasonNumber = 2, .episodes = {xtreamEpisode("x3", 2, 1, "http://x.test/3")}}};
  await(model.playRandomEpisode("own", std::nullopt));
  ASSERT_EQ(fakes.launches.size(), 1U);
  // Candidates are x2 and x3; index 1 is x3.
  EXPECT_EQ(fakes.launches.front().text("streamUrl"), "http://x.test/3");
  EXPECT_TRUE(fakes.messages.empty());
  await(model.settled());
}

TEST(DetailContentModel, RandomEpisodeThroughAnAddonLoadsItsEpisodesWhenThePageHasNone) {
  DetailPageFakes fakes;
  // With an extension chosen, the episodes come from the add-on service, and the random pick goes
  // through the stream picker.
  DetailContentModel model(fakes.services(), {.channel = detailModelTitle("series")});
  model.selectExtension("a1");
  fakes.addonEpisodesFail = true;
  await(model.playRandomEpisode("own", std::nullopt));
  EXPECT_EQ(fakes.messages,
            std::vector<DetailPageMessage>{DetailPageMessage::failedToLoadEpisodes});
  // A failed load ends with the message; a picker without an episode would have nothing to ask
  // for.
  EXPECT_EQ(fakes.pickerOpens, 0);
  fakes.addonEpisodesFail = false;
  Channel episode;
  episode.id = "stremio:ep:tt1:3:4";  // no stream URL: an add-on candidate all the same
  episode.type = "series";
  episode.seasonNumber = 3;
  episode.episodeNumber = 4;
  fakes.addonEpisodes = EpisodesBySeason{{3, {episode}}};
  // An empty map counts as having no episodes and triggers the load, just as no value did above.
  await(model.playRandomEpisode("own", EpisodesBySeason{}));
  EXPECT_EQ(fakes.episodeStreamAsks,
            (std::vector<std::tuple<std::string, int64_t, int64_t>>{{"tt1", 3, 4}}));
  ASSERT_EQ(fakes.launches.size(), 1U);
  EXPECT_EQ(fakes.launches.front().text("episodeId"), "stremio:ep:tt1:3:4");
  await(model.settled());
}

TEST(DetailContentModel, TheAllVersionsKeyWithoutATmdbIdAsksTheCatalogueRow) {
  struct Case {
    std::optional<DetailCatalogueRow> row;
    std::string key;
  };
  // The row's TMDB number comes first. Otherwise the key is the trimmed, lower-cased and
  // percent-encoded name with the row's year: "  The Show " becomes "the%20show". Without a row
  // the year stays empty, but its underscore remains.
  const Case cases[] = {
      {DetailCatalogueRow{.tmdbId = 77, .year = 2004}, "series_77"},
      {DetailCatalogueRow{.year = 2004}, "series_the%20show_2004"},
      {std::nullopt, "series_the%20show_"},
  };
  for (const Case& c : cases) {
    DetailPageFakes fakes;
    fakes.row = c.row;
    Channel title = detailModelTitle("series");
    // A title with its own number would not need the row at all.
    title.tmdbId.reset();
    title.name = "  The Show ";
    title.tmdbYear = 1999;  // the title's own year is not the row's
    DetailContentModel model(fakes.services(), {.channel = title});
    await(model.persistAllVersionsSelection(std::string("src-b")));
    ASSERT_EQ(fakes.allVersionsKeys.size(), 1U);
    EXPECT_EQ(fakes.allVersionsKeys.front(), c.key);
    await(model.settled());
  }
}

TEST(DetailContentModel, AddonDownloadsOfferOnlyFileStreams) {
  DetailPageFakes fakes;
  Channel film = detailModelTitle();
  DetailContentModel model(fakes.services(), {.channel = film});
  model.selectExtension("a1");
  StremioStreamEntry hls{.addonEntryId = "a1", .addonName = "One"};
  // The upper-case ending is deliberate: the check for playlists has to ignore case.
  hls.stream.url = "https://cdn.test/film/master.M3U8";
  fakes.movieEntries = {hls};
  await(model.downloadExtension(film));
  EXPECT_TRUE(fakes.downloads.empty());  // the picker listed nothing
  StremioStreamEntry file = hls;
  file.stream.url = "https://cdn.test/film.mp4";
  // The playlist comes first, and the fake picker takes the first entry it is given. Getting the
  // file shows that the playlist was dropped before the picker opened.
  fakes.movieEntries = {hls, file};
  await(model.downloadExtension(film));
  EXPECT_EQ(
      fakes.downloads,
      (std::vector<std::pair<std::string, std::string>>{{"own", "https://cdn.test/film.mp4"}}));
  // An episode id without a readable season: the unavailable message.
  Channel episode = film;
  // The "x" stands where the season number belongs, so the id can't be taken apart.
  episode.id = "stremio:ep:tt1:x:2";
  await(model.downloadExtension(episode));
  EXPECT_EQ(fakes.messages, std::vector<DetailPageMessage>{DetailPageMessage::playbackUnavailable});
  await(model.settled());
}

TEST(DetailContentModel, TheStreamFilterKeepsTheChosenAddonsExplainedStreams) {
  DetailPageFakes fakes;
  DetailContentModel model(fakes.services(), {.channel = detailModelTitle()});
  model.selectExtension("a1");
  // One entry for each reason to stay: a URL, a torrent hash, or a description that tells the user
  // something. The silent one has none of these, and the last is playable but belongs to another
  // add-on.
  StremioStreamEntry playable{.addonEntryId = "a1"};
  playable.stream.url = "http://a.test/1";
  StremioStreamEntry torrent{.addonEntryId = "a1"};
  torrent.stream.infoHash = "abc";
  StremioStreamEntry explained{.addonEntryId = "a1"};
  explained.stream.description = "Sign in to watch";
  StremioStreamEntry silent{.addonEntryId = "a1"};
  StremioStreamEntry other = playable;
  other.addonEntryId = "a2";
  const auto kept =
      model.streamsForSelectedExtension({playable, torrent, explained, silent, other});
  // The kept entries stay in the order they came in.
  EXPECT_EQ(kept, (std::vector<StremioStreamEntry>{playable, torrent, explained}));
}

TEST(CanDownloadStremioStream, TakesWebFilesOnly) {
  // The ending is read from the path, so "?t=1" does no harm, and case is ignored, so ".MPD" is
  // refused like ".m3u8". Schemes other than http and https are refused, and so is a URL without a
  // host.
  const std::pair<const char*, bool> cases[] = {
      {"https://h.test/film.mp4", true},
      {"http://h.test/film.mkv?t=1", true},
      {"https://h.test/live.m3u8", false},
      {"https://h.test/a/manifest.MPD", false},
      {"ftp://h.test/film.mp4", false},
      {"https:///film.mp4", false},
      {"", false},
      {"magnet:?xt=urn:btih:abc", false},
  };
  for (const auto& [url, expected] : cases) {
    StremioStream stream;
    stream.url = url;
    EXPECT_EQ(canDownloadStremioStream(stream), expected) << url;
  }
}

}  // namespace
}  // namespace ombrix
