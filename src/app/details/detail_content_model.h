#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>

#include "core/details/detail_playback.h"
#include "core/details/detail_versions.h"
#include "core/details/series_episode_selection.h"
#include "core/details/series_history_sync.h"
#include "models/channel.h"
#include "models/episode_season.h"
#include "models/quality_variant.h"
#include "models/stremio_stream.h"

namespace ombrix {

class SharedCompletion;

// What the title page's choices remember across visits.
struct DetailVersionMemory {
  std::optional<std::string> lastQuality;
  std::optional<std::string> preferredQuality;
  std::optional<std::string> lastVariantId;
};

// What the local catalogue tells of a title without a TMDB id: the TMDB id
// its row (or a row of the same title) resolves to, and the row's year.
struct DetailCatalogueRow {
  std::optional<int64_t> tmdbId;
  std::optional<int64_t> year;
};

// The messages the page's operations show.
enum class DetailPageMessage { failedToLoadEpisodes, noEpisodesAvailable, playbackUnavailable };

// Yields the streams a picker lists.
using DetailStreamLoader = std::function<QCoro::Task<std::vector<StremioStreamEntry>>()>;

// What the title page's content model reaches beyond itself. Every member is
// required; detailPageServices (detail_page_services.h) wires the app's.
struct DetailPageServices {
  // Runs `step` after the current frame.
  std::function<void(std::function<void()> step)> afterFrame;
  // Hands a request to the launcher without waiting for it.
  std::function<void(Channel title, PlaybackRequest request)> launch;
  // The remembered version of a TMDB title and the preferred quality.
  std::function<QCoro::Task<DetailVersionMemory>(std::optional<int64_t> tmdbId, std::string type)>
      readVersionMemory;
  std::function<QCoro::Task<void>(int64_t tmdbId, std::string type, RememberedVersion version)>
      rememberVersion;
  std::function<QCoro::Task<std::optional<std::string>>()> currentProfileId;
  // The current profile's id as it stands, without waiting (none while it loads).
  std::function<std::optional<std::string>()> currentProfileIdNow;
  std::function<QCoro::Task<std::optional<std::string>>(std::string contentKey,
                                                        std::string profileId)>
      readAllVersionsSource;
  std::function<QCoro::Task<void>(std::string contentKey, std::string profileId,
                                  std::optional<std::string> sourceId)>
      writeAllVersionsSource;
  // Shows the stream picker sheet; none when it was dismissed.
  std::function<QCoro::Task<std::optional<StremioStreamEntry>>(std::string title,
                                                               DetailStreamLoader loader)>
      openStreamPicker;
  // Streams of the chosen add-on for a film (IMDb id) or an episode.
  std::function<QCoro::Task<std::vector<StremioStreamEntry>>(std::string imdbId,
                                                             std::string addonId)>
      movieStreams;
  std::function<QCoro::Task<std::vector<StremioStreamEntry>>(std::string imdbId, int64_t season,
                                                             int64_t episode, std::string addonId)>
      episodeStreams;
  // A series' add-on episodes by TMDB id (none when none is known); throws
  // when they cannot be loaded.
  std::function<QCoro::Task<std::optional<EpisodesBySeason>>(int64_t tmdbId)> addonSeriesEpisodes;
  // The Xtream seasons of a series id; throws when they cannot be loaded.
  std::function<QCoro::Task<std::vector<EpisodeSeason>>(std::string seriesChannelId)> xtreamSeasons;
  // The local catalogue's row of a title id, or none.
  std::function<QCoro::Task<std::optional<DetailCatalogueRow>>(std::string channelId)> catalogueRow;
  // Whether an entry's stream can be downloaded, and the download's start
  // (the download list reports its own failures).
  std::function<QCoro::Task<void>(std::string channelId, StremioStreamEntry entry,
                                  std::string posterUrl, std::string title, std::string type)>
      startStremioDownload;
  // The IMDb id of a TMDB title ("movie" or "series"), or none.
  std::function<QCoro::Task<std::optional<std::string>>(int64_t tmdbId, std::string type)> imdbId;
  // The history service's pointer write: whether it was applied.
  std::function<QCoro::Task<bool>(ResumePointerWrite write)> setResumePointer;
  // The freshness report: whether anything changed; then the cells to read again.
  std::function<QCoro::Task<bool>(std::string profileId, int64_t tmdbId,
                                  std::vector<std::string> keys)>
      catchUpOnDetail;
  std::function<void(const std::string& channelId)> invalidateAfterCatchUp;
  // A uniform index below `count` (count > 0); tests inject a fixed one.
  std::function<size_t(size_t count)> pickIndex;
  // "Failed to load episodes", "This source returned no episodes…" and the
  // unavailable toast.
  std::function<void(DetailPageMessage)> showMessage;
};

// The title page's choices (a version, an all-versions source or an add-on,
// at most one), the values derived from them, and the operations that play,
// remember and report. One per page.
//
// Every automatic choice (first load, redirect to the version watched last,
// default add-on, restored all-versions source) tests `versionChosen` again
// after each wait, so it never overrides the user's. Preference writes of the
// all-versions key run one after the other in call order.
//
// Thread affinity: the UI thread.
class DetailContentModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The title page makes its content model")
  Q_PROPERTY(bool versionChosen READ versionChosen NOTIFY selectionChanged)
  Q_PROPERTY(bool extensionSelected READ extensionSelected NOTIFY selectionChanged)
  Q_PROPERTY(bool streamPickerOpen READ streamPickerOpen NOTIFY selectionChanged)

 public:
  struct Inputs {
    Channel channel;
    // Shared with the page's detail, never copied.
    std::shared_ptr<const EpisodesBySeason> m3uEpisodes;
    bool fromQuality = false;
    bool tvMode = false;
    std::string languageCode = "en";
  };

  DetailContentModel(DetailPageServices services, Inputs inputs, QObject* parent = nullptr);
  ~DetailContentModel() override;

  // ---- Choices ----
  bool versionChosen() const { return versionChosen_; }
  bool extensionSelected() const { return selectedExtensionId_.has_value(); }
  bool streamPickerOpen() const { return streamPickerOpen_; }
  bool nextEpisodeSeasonApplied() const { return nextEpisodeSeasonApplied_; }
  const std::optional<QualityVariant>& selectedVariant() const { return selectedVariant_; }
  const std::optional<std::string>& allVersionsSourceId() const { return allVersionsSourceId_; }
  const std::optional<std::string>& selectedExtensionId() const { return selectedExtensionId_; }

  // Each sets `versionChosen`, its own choice (none allowed), clears the two
  // others and the applied next-episode season.
  void selectQualityVariant(std::optional<QualityVariant> version, bool persistPreference = false);
  void selectAllVersions(std::optional<std::string> sourceId, bool persistPreference = false);
  void selectExtension(std::string addonId);

  // ---- What the cells report ----
  // The versions cell's value; its first value schedules the first-load
  // choice after the frame.
  void setVersions(const std::vector<QualityVariant>& variants,
                   const std::optional<std::string>& ownRawName,
                   std::vector<std::string> ownCategoryNames);
  // The profile's sources in priority order, once loaded.
  void setSourceOrder(std::vector<std::string> sourceIds) { sourceOrder_ = std::move(sourceIds); }
  // The add-on episodes of the series, once they have a value.
  void setAddonEpisodes(std::optional<EpisodesBySeason> episodes) {
    addonEpisodes_ = std::move(episodes);
  }
  void setHistoryIds(std::vector<std::string> channelIds) { historyIds_ = std::move(channelIds); }
  void setSourcePriorities(std::map<std::string, int64_t> priorities) {
    sourcePriorities_ = std::move(priorities);
  }
  void setAddonPriorities(std::map<std::string, int64_t> priorities) {
    addonPriorities_ = std::move(priorities);
  }
  // The enabled add-ons that stream the title's type, in priority order, and
  // whether the profile's loaded source list is empty: such a profile gets
  // the first add-on once, after the frame.
  void selectDefaultExtensionForExtensionOnlyProfile(
      const std::vector<std::pair<std::string, std::string>>& addons, bool noIptvSource);

  // ---- Season shown ----
  const std::optional<int64_t>& selectedSeason() const { return selectedSeason_; }
  void setSelectedSeason(int64_t season) { selectedSeason_ = season; }
  // For a series held as items: keeps the shown season one of `episodes`
  // (else the smallest), then, once per source, opens the season of the next
  // episode when the progress has loaded (`progress` null while it loads).
  void applySeasonShown(const EpisodesBySeason& episodes,
                        const std::map<std::string, BatchProgressEntry>* progress);

  // ---- Derived ----
  // The title's TMDB id, else the number after "tmdb:" in its id.
  std::optional<int64_t> titleTmdbId() const { return seriesTmdbId(); }
  const TitleVersions& versions() const { return versions_; }
  std::optional<QualityVariant> activeVariant() const;
  std::string activeChannelId() const;
  std::string filmStreamUrl() const;
  std::vector<std::string> allVersionsSources() const;

  // ---- Playback ----
  // Builds the request, remembers the launched version and launches.
  void play(const DetailPlayArgs& args);
  // Launches a request built elsewhere (an Xtream episode) through the
  // launcher, which checks the source's share as for every launch.
  void launchPrepared(PlaybackRequest request) {
    services_.launch(inputs_.channel, std::move(request));
  }
  // A random episode: of the page's item series (non-empty stream URL unless
  // an add-on is chosen; with an add-on and no items, the add-on's
  // episodes), else of the Xtream series `seriesChannelId`.
  QCoro::Task<void> playRandomEpisode(std::string seriesChannelId,
                                      std::optional<EpisodesBySeason> episodes);
  // The chosen add-on's downloadable streams of a film or an add-on episode
  // (`channel`), in a picker; the picked one starts downloading.
  QCoro::Task<void> downloadExtension(Channel channel);
  // The chosen add-on's streams for the film, in a picker.
  QCoro::Task<void> playExtensionMovie(std::optional<int64_t> resumeSeconds);
  // An episode: the add-on's streams when one is chosen, else `play`.
  QCoro::Task<void> playStremioEpisode(DetailPlayArgs args);
  // None while a picker is up or the page is gone.
  QCoro::Task<std::optional<StremioStreamEntry>> openExtensionStreamPicker(
      DetailStreamLoader loader);
  std::vector<StremioStreamEntry> streamsForSelectedExtension(
      const std::vector<StremioStreamEntry>& entries) const;
  QCoro::Task<std::vector<StremioStreamEntry>> loadMovieExtensionStreams();
  QCoro::Task<std::vector<StremioStreamEntry>> loadEpisodeExtensionStreams(
      int64_t episode, int64_t season, std::optional<std::string> imdbId);

  // ---- Memory ----
  QCoro::Task<void> restoreAllVersionsSelection(std::vector<std::string> allVersions);
  QCoro::Task<void> redirectToWatchedQuality();
  QCoro::Task<void> persistAllVersionsSelection(std::optional<std::string> sourceId);
  void persistActiveSeriesVariant();
  // "series_42"; without a TMDB id of its own, the one the catalogue row
  // resolves, else the cleaned name and the row's year.
  QCoro::Task<std::string> allVersionsContentKey();

  // ---- Series history ----
  void maybeSyncResumePointer(const ResumePointerDecisionInputs& inputs);
  void catchUpFromOpenedDetail(int64_t tmdbId, std::vector<std::string> episodeKeys);
  // The push log shared by every page of the run.
  static ResumePointerPushLog& resumePointerPushLog();

  // Completes when every step started so far (first-load choice, writes,
  // pushes) has finished; for tests and the page's teardown.
  QCoro::Task<void> settled();

 signals:
  void selectionChanged();
  void stepFinished();

 private:
  QCoro::Task<void> firstLoadVersionChoice();
  // Completes at the next finished step; false once the model is gone.
  QCoro::Task<bool> nextStep();
  void finishStep();
  QCoro::Task<std::vector<StremioStreamEntry>> loadDownloadableStreams(
      std::optional<AddonEpisodeId> episode);
  void track(QCoro::Task<void> task, const char* tag);
  std::optional<int64_t> seriesTmdbId() const;
  void persistLastWatchedQuality(const std::optional<QualityVariant>& version);
  void persistLaunchQuality(const std::string& streamUrl, const std::string& channelId);
  void remember(const RememberedVersion& version);
  DetailPlaybackPage playbackPage() const;
  void playAddonVersion(const QualityVariant& version, const AddonPlayArgs& args);
  QCoro::Task<void> pushResumePointer(ResumePointerDecision decision);
  QCoro::Task<void> sendCatchUp(std::string profileId, int64_t tmdbId,
                                std::vector<std::string> keys, std::string signature);

  DetailPageServices services_;
  Inputs inputs_;
  TitleVersions versions_;
  bool versionsFirstValueHandled_ = false;
  bool versionChosen_ = false;
  bool nextEpisodeSeasonApplied_ = false;
  bool defaultExtensionApplied_ = false;
  bool streamPickerOpen_ = false;
  std::optional<QualityVariant> selectedVariant_;
  std::optional<std::string> allVersionsSourceId_;
  std::optional<std::string> selectedExtensionId_;
  std::vector<std::string> sourceOrder_;
  std::vector<std::string> historyIds_;
  std::map<std::string, int64_t> sourcePriorities_;
  std::map<std::string, int64_t> addonPriorities_;
  std::vector<std::pair<std::string, std::string>> streamAddons_;
  std::optional<EpisodesBySeason> addonEpisodes_;
  std::optional<std::string> lastCatchUpSignature_;
  std::optional<int64_t> selectedSeason_;
  // The all-versions writes: tickets handed out and finished, in order.
  int64_t persistTickets_ = 0;
  int64_t persistFinished_ = 0;
  int running_ = 0;
  // Opened (and replaced) at every finished step.
  std::shared_ptr<SharedCompletion> stepGate_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
