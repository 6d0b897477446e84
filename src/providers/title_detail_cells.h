#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "core/details/addon_series_episodes.h"
#include "core/details/m3u_series_episodes.h"
#include "data/local/tables/local_channels.h"
#include "models/channel.h"
#include "models/detail_key.h"
#include "models/episode_season.h"
#include "models/stremio_requests.h"
#include "runtime/state/state.h"

namespace ombrix {

// A title's own item and, for series whose episodes are items of their own,
// its episodes by season.
struct ChannelDetail {
  Channel channel;
  std::optional<EpisodesBySeason> episodesBySeason;
};
// Cells hold details by reference (items have no equality).
using ChannelDetailRef = std::shared_ptr<const ChannelDetail>;
using EpisodesBySeasonRef = std::shared_ptr<const EpisodesBySeason>;

// The seasons of one series cell of `episodesProvider`: an Xtream series row
// asked from its panel, or the merged list of every version of a series in
// one source (an id of `allVersionsEpisodesChannelId`).
//
// A row that is missing, not a series or without an Xtream id has no
// seasons. A load that fails is retried on the container's clock
// (`episodeLoadRetryDelay`); the error reaching the state is the last one.
// A loaded cell stays for the container's life (until it is invalidated); a
// rate-limited failure keeps it for the provider's Retry-After time; any
// other failure goes with the cell's last listener.
// After a load of a single series, the personal TMDB seasons are laid over
// the list by two workers, the prioritised season first; a change of the
// personal client or of the TMDB language starts again from the loaded list.
// Work that finds the generation moved (rebuild, disposal, a newer pass)
// drops its results.
class EpisodesNotifier : public state::AsyncNotifier<std::vector<EpisodeSeason>>,
                         public std::enable_shared_from_this<EpisodesNotifier> {
 public:
  explicit EpisodesNotifier(std::string seriesId) : seriesId_(std::move(seriesId)) {}

  QCoro::Task<std::vector<EpisodeSeason>> build(state::Ref& ref) override;
  // One load without retries or enrichment.
  QCoro::Task<std::vector<EpisodeSeason>> loadEpisodes();
  // Enriches `season` before the others, here and in every merged version.
  void prioritizeSeason(int64_t season);
  // The series row's TMDB id (its own, else one of a row of the same title).
  QCoro::Task<std::optional<int64_t>> resolveTmdbId();

 private:
  QCoro::Task<std::vector<EpisodeSeason>> loadSeries();
  QCoro::Task<std::vector<EpisodeSeason>> buildAllVersions(std::string sourceId, std::string rowId);
  void startEnrichment(const std::vector<EpisodeSeason>& loaded);
  // Keeps the cell alive (after a load, and while a rate limit is waited
  // out), or lets it go with its last listener after `wait`.
  void hold(state::Ref& ref);
  void releaseAfter(Clock& clock, Millis wait);
  QCoro::Task<void> enrichSeasons(std::vector<EpisodeSeason> loaded, uint64_t generation);
  bool current(uint64_t generation) const { return mounted() && generation_ == generation; }

  std::string seriesId_;
  uint64_t generation_ = 0;
  std::optional<int64_t> prioritySeason_;
  std::vector<std::string> memberChannelIds_;
  std::unique_ptr<ClockTimer> enrichTimer_;
  // The cell's own keep-alive, and the timer that ends it.
  state::KeepAliveLink held_;
  uint64_t holdGeneration_ = 0;
  std::unique_ptr<ClockTimer> releaseTimer_;
};

extern const state::Family<state::AsyncNotifierProvider<EpisodesNotifier>, std::string>
    episodesProvider;

// A title's item from its local catalogue row, with its TMDB id resolved and,
// for an M3U series, its episodes. Fails like a backend "not found" (404 for
// "/channels/" + id) when the row is missing or its source is not an active
// source of the current profile.
QCoro::Task<ChannelDetailRef> loadChannelDetail(state::Ref& ref, std::string channelId);

extern const state::Family<state::FutureProvider<ChannelDetailRef>, std::string>
    channelDetailProvider;

// The TMDB id of a catalogue row: its own, else that of a row of the same
// type, cleaned name and year in any source, else (films and series only) the
// backend's resolution, stored on the row. None when nothing knows it.
QCoro::Task<std::optional<int64_t>> resolveRowTmdbId(state::Ref& ref, LocalChannel row);

// The backend's detail record of a TMDB title, stored in the local detail
// cache; the cached copy (30 days at most) stands in when the backend cannot
// be reached or errs. A 404 deletes the copy and fails.
QCoro::Task<nlohmann::json> loadOmbrixDetail(state::Ref& ref, DetailKey key);

extern const state::Family<state::FutureProvider<nlohmann::json>, DetailKey> ombrixDetailProvider;

// A title's detail record: the personal TMDB one when there is a personal
// credential and it answers, else the backend's (`ombrixDetailProvider`).
QCoro::Task<nlohmann::json> loadTitleDetail(state::Ref& ref, DetailKey key);

extern const state::Family<state::FutureProvider<nlohmann::json>, DetailKey> detailProvider;

// The item of a title known by its TMDB id: a local copy of the profile's
// sources (by TMDB id, else by name), else one built from the detail record
// with, for a series, its add-on episodes.
QCoro::Task<ChannelDetailRef> loadTmdbDetail(state::Ref& ref, DetailKey key);

extern const state::Family<state::FutureProvider<ChannelDetailRef>, DetailKey> tmdbDetailProvider;

using AddonSeriesEpisodesRef = std::shared_ptr<const AddonSeriesEpisodes>;

// The episodes of a series known by its TMDB id, as its add-on metadata lists
// them (found through its IMDb id), or, when the add-ons list none and there
// is a personal TMDB credential, as TMDB's seasons list them; laid over with
// the personal TMDB seasons when there is a credential. None (null) when no
// episode is known. Add-on and TMDB season failures count as no data; the
// cell fails only with the personal client, or with the personal detail
// when TMDB's seasons are its only source.
QCoro::Task<AddonSeriesEpisodesRef> loadStremioSeriesEpisodes(state::Ref& ref, int64_t tmdbId);

extern const state::Family<state::FutureProvider<AddonSeriesEpisodesRef>,
                           StremioSeriesEpisodesRequest>
    stremioSeriesEpisodesProvider;

// The selected profile's spoiler protection of episode cards (off until
// the user turns it on). Loads again on every change of the selected
// profile and after a pull that changed synced preferences.
class EpisodeSpoilerProtectionNotifier : public state::AsyncNotifier<bool> {
 public:
  QCoro::Task<bool> build(state::Ref& ref) override;
  // Stores `enabled`, then shows it, only while the selected profile is
  // still the one it was stored for; a failing write throws and changes
  // nothing.
  QCoro::Task<void> setEnabled(bool enabled);

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const state::AsyncNotifierProvider<EpisodeSpoilerProtectionNotifier>
    episodeSpoilerProtectionProvider;

}  // namespace ombrix
