// The title page's more-actions sheet against the stand-in backend: which
// entries show for which title, marking watched (films, Xtream series),
// not interested, sharing and the download row.
#include <gtest/gtest.h>
#include <fstream>

#include <QVariantMap>

#include "app/details/detail_more_actions_model.h"
#include "backend/routes.h"
#include "base/async/clock.h"
#include "core/api/api_config.h"
#include "core/sources/source_share_access.h"
#include "providers/download_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/series_history_cells.h"
#include "providers/source_status_cells.h"
#include "providers/title_detail_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/share_sheet.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

// Titles start without a tmdbId, and each test sets one where the row it checks depends on it. The
// source is always "src", the same id that the shared-source lease in the last test names.
Channel sheetTitle(std::string id, std::string type) {
  return Channel{.id = std::move(id),
                 .sourceId = "src",
                 .name = "The Matrix",
                 .streamUrl = "http://panel.test/movie/1.mkv",
                 .type = std::move(type),
                 .createdAt = DateTime::local(2024, 1, 1)};
}

// Keeps the rows' order, so comparing the result checks both which entries show and their
// sequence. A row without a "key" would appear as an empty string instead of being skipped.
QStringList keysOf(const QVariantList& rows) {
  QStringList keys;
  for (const QVariant& row : rows) keys << row.toMap().value("key").toString();
  return keys;
}

// Ten episodes of one season, served without the panel.
class TenEpisodes : public EpisodesNotifier {
 public:
  TenEpisodes(std::string id, int count) : EpisodesNotifier(std::move(id)), count_(count) {}
  QCoro::Task<std::vector<EpisodeSeason>> build(state::Ref&) override {
    EpisodeSeason season{.seasonNumber = 1, .episodes = {}};
    // Numbering starts at 1, so a count of 10 gives ids ep1 to ep10. The batch test relies on
    // these ids when it marks ep1 to ep3 and expects ep4 next.
    for (int e = 1; e <= count_; ++e) {
      season.episodes.push_back(EpisodeDetail{.id = "ep" + std::to_string(e),
                                              .title = "",
                                              .episodeNumber = e,
                                              .seasonNumber = 1,
                                              .streamUrl = ""});
    }
    // A count of 0 gives an empty list, not a season with no episodes in it. The provider still
    // finishes loading with a value, which lets a test tell "no episodes" from "still loading".
    co_return count_ > 0 ? std::vector<EpisodeSeason>{season} : std::vector<EpisodeSeason>{};
  }

 private:
  int count_;
};

// Keeps the last text and subject handed over; a second share overwrites the first.
class RecordingShare : public ShareSheet {
 public:
  void share(const QString& t, const QString& s) override {
    text = t;
    subject = s;
  }
  QString text, subject;
};

// Each test calls make() to build the container, then open() for a sheet on top of it. The backend
// and the temporary directory outlast a container, so a test can dispose one, call make() again
// and find the stored state still there.
class DetailMoreActions : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    owner = signUp("sheet@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
  }
  // The sheet goes first because it was given a raw pointer to the container. Disposal is awaited
  // while the backend is still up, and is skipped if make() never ran. The share leases and the
  // web host live outside the fixture, so they are cleared here or they would leak into the next
  // test.
  void TearDown() override {
    sheet.reset();
    if (container) await(container->dispose());
    container.reset();
    SourceShareAccess::instance().reset();
    ApiConfig::setWebHost("");
    BackendTest::TearDown();
  }
  // Replaces any earlier container without disposing it, so a test that calls this twice resets
  // the sheet and awaits dispose() first.
  void make(bool iptv = true, int episodes = 10) {
    std::vector<state::ProviderOverride> o;
    o.push_back(standinClientOverride());
    o.push_back(test::appDatabaseIn(dir.path()));
    o.push_back(hasActiveIptvSourceProvider.overrideWithValue(iptv));
    o.push_back(downloadDocumentsDirectoryProvider.overrideWithValue(dir.path()));
    // Only the id "show" gets the prepared episodes; a series sheet under another id does not use
    // them.
    o.push_back(episodesProvider("show").overrideWith(
        [episodes] { return std::make_shared<TenEpisodes>("show", episodes); }));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    // Waits until the selected profile has loaded, so that sheets and requests made afterwards
    // start with ana in place.
    await(container->read(currentProfileProvider.future()));
  }
  // The returned reference is valid only until the next open() or sheet.reset(), since the fixture
  // owns a single sheet and replaces it. Row maps are copied out by value where a test needs them
  // longer.
  DetailMoreActionsModel& open(DetailMoreActionsInputs inputs, bool tv = false) {
    DetailMoreActionsServices s;
    s.container = container.get();
    s.clock = &clock;
    s.shareSheet = &shared;
    s.tv = tv;
    s.showPageMessage = [this](const QString& m, Millis) { pageMessages << m; };
    sheet = std::make_unique<DetailMoreActionsModel>(std::move(s), std::move(inputs));
    return *sheet;
  }
  // Writes history through the client directly, without any sheet, and returns only once the
  // backend has answered. Called before open(), it makes the progress part of the starting state.
  void postProgress(const std::string& id, int64_t seconds, int64_t duration) {
    await(container->read(backendClientProvider)
              ->post("/profiles/" + ana + "/history/" + id,
                     json{{"progress_seconds", seconds}, {"duration_seconds", duration}}));
  }
  // Runs the event loop until the open sheet shows exactly this text, and returns false if that
  // does not happen in time. Needs an open sheet.
  bool toast(const QString& text) {
    return test::processEventsUntil(
        [&] { return sheet->feedback()->shown() && sheet->feedback()->text() == text; });
  }
  // Matches a part of the path but the whole method name. Calls pile up over the test, including
  // those from setup, so a test that prepares data through the same route must compare with an
  // earlier count.
  std::vector<standin::RecordedCall> callsTo(const std::string& part, const std::string& method) {
    std::vector<standin::RecordedCall> found;
    for (const auto& call : backend->calls()) {
      if (call.method == method && call.path.find(part) != std::string::npos) found.push_back(call);
    }
    return found;
  }

  test::TempDir dir;
  FakeClock clock;
  RecordingShare shared;
  std::unique_ptr<state::ProviderContainer> container;
  // Declared after the container, clock and share sheet it points to, so it is also destroyed
  // before them.
  std::unique_ptr<DetailMoreActionsModel> sheet;
  std::string owner, ana;
  QStringList pageMessages;
};

TEST_F(DetailMoreActions, EntriesFollowTheKindOfTitleAndTheTvFlag) {
  make();
  Channel live = sheetTitle("tv-1", "live");
  // The live channel carries a TMDB id on purpose: its second group stays empty all the same,
  // which shows that the type decides here and not a lacking id.
  live.tmdbId = 77;
  Channel film = sheetTitle("film-1", "movie");
  film.tmdbId = 603;
  film.tmdbYear = 1999;
  Channel series = sheetTitle("series-1", "series");
  series.tmdbId = 1399;
  // Without a TMDB id the film loses share and notInterested but keeps download, which does not
  // depend on that id.
  Channel untitled = sheetTitle("film-2", "movie");
  struct Case {
    const char* what;
    Channel title;
    bool tv;
    QString subtitle;
    QStringList main;
    QStringList second;
  };
  const Case cases[] = {
      {"live channel", live, false, "Live", {"watched", "lists"}, {}},
      {"film of 1999",
       film,
       false,
       "1999 · Movies",
       {"watched", "lists"},
       {"download", "share", "notInterested"}},
      {"film on TV",
       film,
       true,
       "1999 · Movies",
       {"watched", "lists"},
       {"download", "notInterested"}},
      {"series",
       series,
       false,
       "Series",
       {"watched", "random", "lists"},
       {"share", "notInterested"}},
      {"film without TMDB id", untitled, false, "Movies", {"watched", "lists"}, {"download"}},
  };
  for (const Case& c : cases) {
    DetailMoreActionsModel& m = open({.title = c.title}, c.tv);
    EXPECT_EQ(m.subtitle(), c.subtitle) << c.what;
    EXPECT_EQ(keysOf(m.mainRows()), c.main) << c.what;
    EXPECT_EQ(keysOf(m.secondRows()), c.second) << c.what;
  }
  // Without an active IPTV source the download row goes, unless an add-on
  // stream is selected; that one closes the sheet before it runs.
  sheet.reset();
  await(container->dispose());
  make(false);
  EXPECT_EQ(keysOf(open({.title = film}).secondRows()), (QStringList{"share", "notInterested"}));
  bool ran = false;
  DetailMoreActionsModel& m = open({.title = film, .addonDownload = [&] { ran = true; }});
  ASSERT_EQ(keysOf(m.secondRows()).first(), "download");
  m.activate("download");
  EXPECT_TRUE(ran);
  EXPECT_TRUE(m.closed());
}

// A followed series' sheet offers to stop following it, between share and
// not interested; films and unfollowed series have no follow row.
TEST_F(DetailMoreActions, AFollowedSeriesOffersToStopFollowingIt) {
  // Stored before make(), so the container's first read of the followed series already finds it.
  // The id 1399 is the one the series title gets below.
  standin::followSeriesForTests(backend->db(), ana, 1399, "Coast Road", std::nullopt);
  make();
  Channel film = sheetTitle("film-1", "movie");
  film.tmdbId = 603;
  DetailMoreActionsModel& filmSheet = open({.title = film});
  EXPECT_FALSE(filmSheet.tracking()->shown());
  // The keys are split in two so that the follow row can sit between them: download and share come
  // before it, notInterested after.
  EXPECT_EQ(filmSheet.secondKeys(), (QStringList{"download", "share"}));
  EXPECT_EQ(filmSheet.closingKeys(), (QStringList{"notInterested"}));

  Channel series = sheetTitle("series-1", "series");
  series.tmdbId = 1399;
  DetailMoreActionsModel& m = open({.title = series});
  // The follow state arrives asynchronously, so the row is awaited rather than checked right after
  // opening.
  ASSERT_TRUE(test::processEventsUntil([&] { return m.tracking()->shown(); }));
  EXPECT_EQ(m.tracking()->label(), AppLocalizations::instance().stopFollowingSeries());
  m.tracking()->toggle();
  // Waits for the request and for the end of the busy state. The PUT is recorded before its answer
  // is handled, so the label could still be the old one at that moment.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return !callsTo("/series-freshness/1399/ignored", "PUT").empty() && !m.tracking()->busy();
  }));
  EXPECT_EQ(m.tracking()->label(), AppLocalizations::instance().resumeFollowingSeries());
}

TEST_F(DetailMoreActions, AFilmAt92PercentIsWatchedAndPressingDeletesItsHistory) {
  make();
  // 92 of 100 seconds is 92 percent: the film counts as watched without having been played to the
  // end.
  postProgress("film-1", 92, 100);
  DetailMoreActionsModel& m = open({.title = sheetTitle("film-1", "movie")});
  ASSERT_TRUE(test::processEventsUntil([&] { return m.watched(); }));
  EXPECT_TRUE(m.rowData("watched").value("success").toBool());
  m.activate("watched");
  ASSERT_TRUE(toast("Marked as unwatched"));
  EXPECT_EQ(callsTo("/history/film-1", "DELETE").size(), 1u);
  // The toast and the watched state are awaited separately, so the test does not depend on which
  // of them changes first.
  EXPECT_TRUE(test::processEventsUntil([&] { return !m.watched(); }));
}

TEST_F(DetailMoreActions, AnXtreamSeriesSendsOneBatchOfTheMissingEpisodes) {
  make();
  Channel show = sheetTitle("show", "series");
  show.xtreamId = 42;
  std::vector<json> first;
  for (int e = 1; e <= 3; ++e) {
    first.push_back({{"episode_id", "ep" + std::to_string(e)}, {"season", 1}, {"episode_num", e}});
  }
  await(container->read(watchedEpisodesProvider("show").notifier()).markBatch(first));
  // Counted after the first three episodes were marked, so only requests sent by the sheet raise
  // the number.
  const size_t before = callsTo("mark-watched-batch", "POST").size();

  DetailMoreActionsModel& m =
      open({.title = show, .episodesChannelId = "show", .isXtreamSeries = true});
  // Both lists must be loaded before pressing: the missing episodes are the ten known ones less
  // the three watched.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return container->read(episodesProvider("show")).hasValue() &&
           container->read(watchedEpisodesStateProvider("show")).hasValue();
  }));
  // Three of ten episodes do not make the series watched, so pressing marks the rest instead of
  // clearing.
  EXPECT_FALSE(m.watched());
  m.activate("watched");
  ASSERT_TRUE(toast("Marked as watched"));
  const auto batches = callsTo("mark-watched-batch", "POST");
  ASSERT_EQ(batches.size(), before + 1);
  const json body = json::parse(batches.back().body);
  // 10 episodes less ep1 to ep3 leaves 7, starting at ep4. Episodes already watched are not sent
  // again.
  ASSERT_EQ(body["episodes"].size(), 7u);
  EXPECT_EQ(body["episodes"][0]["episode_id"], "ep4");
  EXPECT_TRUE(test::processEventsUntil([&] { return m.watched(); }));
}

TEST_F(DetailMoreActions, AnXtreamSeriesWithoutEpisodesFailsInsteadOfClaimingSuccess) {
  make(true, 0);
  Channel show = sheetTitle("show", "series");
  show.xtreamId = 42;
  DetailMoreActionsModel& m =
      open({.title = show, .episodesChannelId = "show", .isXtreamSeries = true});
  // The empty episode list counts as a value, so the failure below comes from having nothing to
  // mark and not from pressing too early.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return container->read(episodesProvider("show")).hasValue() &&
           container->read(watchedEpisodesStateProvider("show")).hasValue();
  }));
  m.activate("watched");
  ASSERT_TRUE(toast("Failed to mark as watched"));
  EXPECT_TRUE(sheet->feedback()->isError());
  // Not even an empty batch may go out. Nothing was marked beforehand, so the whole record must be
  // free of such calls.
  EXPECT_TRUE(callsTo("mark-watched-batch", "POST").empty());
}

TEST_F(DetailMoreActions, NotInterestedTurnsIntoUndo) {
  make();
  Channel film = sheetTitle("film-1", "movie");
  film.tmdbId = 603;
  DetailMoreActionsModel& m = open({.title = film});
  m.activate("notInterested");
  ASSERT_TRUE(toast("Dismissed from recommendations"));
  EXPECT_EQ(m.rowData("notInterested").value("title").toString(), "Undo");
  EXPECT_EQ(callsTo("/recommendations/dismiss", "POST").size(), 1u);
  // The same key is pressed again: the row keeps its key and changes only its title and effect.
  m.activate("notInterested");
  ASSERT_TRUE(toast("Back in recommendations"));
  EXPECT_EQ(m.rowData("notInterested").value("title").toString(), "Not interested");
}

TEST_F(DetailMoreActions, ShareHandsTheMessageWithTheConfiguredWebHost) {
  make();
  ApiConfig::setWebHost("watch.ombrix.test");
  Channel film = sheetTitle("film-1", "movie");
  film.tmdbId = 603;
  // Differs from the channel's name "The Matrix", so the expected message shows that the TMDB
  // title takes precedence.
  film.tmdbTitle = LocalizedText{.base = "Matrix"};
  open({.title = film}).activate("share");
  EXPECT_EQ(shared.text, "Check out Matrix on Ombrix:\nhttps://watch.ombrix.test/detail/movie/603");
  EXPECT_EQ(shared.subject, "Matrix");

  // The desktop's form: the clipboard and the "Link copied" toast.
  MemoryClipboard clipboard;
  QStringList toasts;
  ClipboardShareSheet desktop(clipboard,
                              [&] { toasts << AppLocalizations::instance().linkCopied(); });
  desktop.share(shared.text, shared.subject);
  EXPECT_EQ(clipboard.text(), shared.text);
  EXPECT_EQ(toasts, QStringList{"Link copied to clipboard"});
}

TEST_F(DetailMoreActions, TheDownloadRowFollowsTheChosenVersionAndRefusesSharedSources) {
  make();
  Channel film = sheetTitle("film-1", "movie");
  DownloadNotifier& downloads = container->read(downloadProvider.notifier());
  await(downloads.startDownload("film-1", "The Matrix", "src", film.streamUrl, "", "movie"));
  // Started: active, with a ring at 0 (no bytes known); pressing cancels.
  DetailMoreActionsModel& m = open({.title = film});
  EXPECT_EQ(m.rowData("download").value("progress").toDouble(), 0.0);
  m.activate("download");
  // Cancelling removes the entry altogether; it does not stay in the list with another status.
  EXPECT_TRUE(test::processEventsUntil([&] { return container->read(downloadProvider).empty(); }));

  // Completed in one version (restored from the manifest): inactive there,
  // a new download in another.
  sheet.reset();
  await(container->dispose());
  const std::filesystem::path file = dir.path() / "film-1.mkv";
  std::ofstream(file) << "film";
  // The manifest has to be stored before make(), because the new container's download notifier
  // restores from it.
  await(TokenStorage::setPref(
      DownloadNotifier::kManifestKey,
      DownloadManifest::encode({DownloadItem{.channelId = "film-1",
                                             .title = "The Matrix",
                                             .streamUrl = film.streamUrl,
                                             .type = "movie",
                                             .localPath = file.string(),
                                             .status = DownloadStatus::completed}})));
  make();
  // Without this wait the sheet could open before the completed item is back in the list.
  await(container->read(downloadProvider.notifier()).restored());
  EXPECT_FALSE(open({.title = film}).rowData("download").value("enabled").toBool());
  // Same source but another channel id, so the completed "film-1" does not apply to this version.
  // The row is enabled, and its progress of -1 sets it apart from a download that has just started
  // at 0.
  QualityVariant other;
  other.channelId = "film-1-4k";
  other.sourceId = "src";
  const QVariantMap row = open({.title = film, .chosenVersion = other}).rowData("download");
  EXPECT_TRUE(row.value("enabled").toBool());
  EXPECT_EQ(row.value("progress").toDouble(), -1.0);

  // A shared source: the inactive row with the restriction text.
  SourceShareAccess::instance().updateLease(
      "src", SourceShareLease{"lease", DateTime::systemNow().add(std::chrono::hours(1))});
  const QVariantMap shared = open({.title = film}).rowData("download");
  EXPECT_FALSE(shared.value("enabled").toBool());
  // The completed film's row was inactive already, so it is the title that shows the restriction
  // has taken over.
  EXPECT_EQ(shared.value("title").toString(),
            "Downloads, casting and external players are unavailable for shared sources.");
}

}  // namespace
}  // namespace ombrix
