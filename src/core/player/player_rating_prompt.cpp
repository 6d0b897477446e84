#include "core/player/player_rating_prompt.h"

#include <set>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/play_launcher.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_progress.h"
#include "core/ratings/ombrix_point.h"

namespace ombrix {

namespace {

bool noDuplicates(const std::vector<std::string>& ids) {
  return std::set<std::string>(ids.begin(), ids.end()).size() == ids.size();
}

}  // namespace

QCoro::Task<std::optional<RatingInvitation>> PlayerRatingPrompt::prepare() {
  try {
    auto preparing = prepareUnguarded();
    co_return co_await std::move(preparing);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<RatingInvitation>> PlayerRatingPrompt::prepareUnguarded() {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  const PlayerSeriesServices& services = s->services().series;
  auto owns = [&] { return guard && s->facets().progress->ownsPlaybackProfile(); };
  // Only a title of the playback profile, not live, with a backend to ask.
  const PlayerContent c = s->content();
  if (!owns() || s->screen().isLive || !c.channelId || !services.backendGet) co_return std::nullopt;
  const std::string channelId = *c.channelId;
  // An M3U series plays its episodes as titles of their own.
  const bool m3uSeries = !c.episodeId && c.playbackContentType == std::string("series");
  const std::string type = c.episodeId || m3uSeries ? "series" : "movie";
  std::optional<int64_t> tmdbId;
  if (c.episodeId) {
    // Every episode of the series watched.
    const std::vector<std::string> keys = s->facets().episodeSwitch->seriesEpisodeKeys();
    if (keys.empty() ||
        static_cast<int64_t>(keys.size()) != c.seriesTotalEpisodeCount.value_or(-1) ||
        !services.watchedEpisodeKeys) {
      co_return std::nullopt;
    }
    std::set<std::string> watched;
    {
      auto reading = services.watchedEpisodeKeys(channelId, true);
      watched = co_await std::move(reading);
    }
    if (!guard || !allSeriesEpisodesWatched(keys, watched)) co_return std::nullopt;
  } else if (m3uSeries) {
    // Every episode item watched, this one counting as watched.
    const std::vector<std::string> ids = s->facets().episodeSwitch->seriesM3uEpisodeIds();
    const std::optional<int64_t> seriesTmdb = s->facets().episodeSwitch->seriesTmdbId();
    if (ids.empty() || std::find(ids.begin(), ids.end(), channelId) == ids.end() ||
        !noDuplicates(ids) || !seriesTmdb || *seriesTmdb <= 0 || !services.batchProgress) {
      co_return std::nullopt;
    }
    std::set<std::string> watched{channelId};
    for (size_t at = 0; at < ids.size(); at += 500) {
      const std::vector<std::string> chunk(
          ids.begin() + static_cast<std::ptrdiff_t>(at),
          ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), at + 500)));
      std::map<std::string, BatchProgressEntry> entries;
      {
        auto reading = services.batchProgress(chunk, true);
        entries = co_await std::move(reading);
      }
      if (!guard) co_return std::nullopt;
      for (const auto& [id, entry] : entries) {
        if (entry.isCompleted()) watched.insert(id);
      }
    }
    if (!allSeriesEpisodesWatched(ids, watched)) co_return std::nullopt;
    tmdbId = seriesTmdb;
  }
  // The TMDB id from the identity when the series did not give it.
  if (!tmdbId && services.identity) {
    auto identifying = services.identity(channelId, type);
    const nlohmann::json identity = co_await std::move(identifying);
    if (!guard) co_return std::nullopt;
    if (identity.is_object() && identity.contains("tmdb_id") &&
        identity["tmdb_id"].is_number_integer()) {
      tmdbId = identity["tmdb_id"].get<int64_t>();
    }
  }
  if (!tmdbId || *tmdbId < 1) co_return std::nullopt;
  // The rating state of the title for the current profile.
  if (!owns() || !s->services().currentProfileId) co_return std::nullopt;
  std::optional<std::string> profileId;
  {
    auto reading = s->services().currentProfileId();
    profileId = co_await std::move(reading);
  }
  if (!owns() || !profileId) co_return std::nullopt;
  nlohmann::json state;
  {
    const std::string path = ombrixPointBase(*profileId, OmbrixPointKey{*tmdbId, type});
    auto reading = withTimeout(services.backendGet(path), kLimit, "rating state", s->clock());
    state = co_await std::move(reading);
  }
  if (!owns()) co_return std::nullopt;
  // Invited only to rate what is unrated and was never offered.
  if (!state.is_object()) co_return std::nullopt;
  const bool unrated = !state.contains("my_rating") || state["my_rating"].is_null();
  const bool unseen = state.contains("prompt_seen") && state["prompt_seen"].is_boolean() &&
                      !state["prompt_seen"].get<bool>();
  if (!unrated || !unseen) co_return std::nullopt;
  co_return RatingInvitation{*profileId, *tmdbId, type};
}

QCoro::Task<void> PlayerRatingPrompt::prepareAndSchedule() {
  QPointer<PlayerSession> guard(&s_);
  std::optional<RatingInvitation> invitation;
  try {
    auto preparing = withTimeout(prepare(), kLimit, "rating prompt", s_.clock());
    invitation = co_await std::move(preparing);
  } catch (...) {
    invitation.reset();  // a time-out asks nothing
  }
  if (!guard || !invitation || !s_.services().series.showRatingPromptAfterExit) co_return;
  const std::string title = invitation->type == "movie" ? s_.content().title : std::string();
  s_.services().series.showRatingPromptAfterExit(*invitation, title);
}

}  // namespace ombrix
