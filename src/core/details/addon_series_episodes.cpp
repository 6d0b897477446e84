/*
 * Builds per-season episode lists from add-on videos and enriches them with TMDB season data.
 * Videos are grouped and sorted into channels first; a season's TMDB JSON can then be laid over
 * such a list, matched by episode number, or be turned into videos itself. The JSON helpers return
 * none for absent or unsuitable members, so the add-on's own values remain wherever TMDB has
 * nothing usable.
 */
#include "core/details/addon_series_episodes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "base/text/ascii_text.h"

namespace ombrix {

namespace {

using nlohmann::json;

// The id is built from the series, season and episode, so it is the same on each load:
// "stremio:ep:tt1:2:5" for season 2, episode 5 of "tt1". Stream URL and source stay empty.
Channel addonEpisodeOf(const StremioVideo& video, int64_t tmdbId, const std::string& imdbId) {
  return Channel{
      .id = "stremio:ep:" + imdbId + ":" + std::to_string(video.season) + ":" +
            std::to_string(video.episode),
      .sourceId = "",
      .name = video.title,
      .streamUrl = "",
      .type = "series",
      .tmdbId = tmdbId,
      .tmdbTitle = LocalizedText{.base = video.title},
      .tmdbPosterUrl = LocalizedText{.base = video.thumbnail},
      .seasonNumber = video.season,
      .episodeNumber = video.episode,
      .releaseDate = video.released,
      .runtime = video.runtime,
      .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
      .plot = video.overview,
      .isFromServerJson = true,
  };
}

// A number written as 3.0 is a float in JSON terms and gives none, so it cannot match an episode.
std::optional<int64_t> addonIntegerOf(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int64_t>();
}

// A member that is there with a value of another kind than a number.
bool addonNotANumber(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && !it->is_null() && !it->is_number();
}

// A text that is not blank after trimming, or none.
std::optional<std::string> addonUsableText(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  std::string value = it->get<std::string>();
  if (trimmedAscii(value).empty()) return std::nullopt;
  return value;
}

std::optional<double> addonNumberOf(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Writes the base and the three language texts together, so none of the four keeps an earlier
// value.
void setAllVariants(LocalizedText& text, const std::string& value) {
  text.base = value;
  text.fr = value;
  text.es = value;
  text.tr = value;
}

// Takes the episode by value and changes the copy, so the caller's list stays intact and can still
// be returned whole.
Channel addonOverlaid(Channel episode, const json& t, std::string_view imageBase) {
  if (auto name = addonUsableText(t, "name")) {
    episode.name = *name;
    setAllVariants(episode.tmdbTitle, *name);
  }
  if (auto overview = addonUsableText(t, "overview"))
    setAllVariants(episode.tmdbOverview, *overview);
  if (auto still = addonUsableText(t, "still_path")) {
    setAllVariants(episode.tmdbPosterUrl, std::string(imageBase) + "/t/p/w780" + *still);
  }
  if (auto rating = addonNumberOf(t, "vote_average")) episode.tmdbRating = *rating;
  if (auto airDate = addonUsableText(t, "air_date")) episode.releaseDate = *airDate;
  // The fraction is cut off: 42.7 is stored as 42 and shown as "42 min". A runtime of 0 counts as
  // unknown and keeps the add-on's text.
  if (auto runtime = addonNumberOf(t, "runtime"); runtime && *runtime >= 1) {
    const auto minutes = static_cast<int64_t>(*runtime);
    episode.tmdbRuntime = minutes;
    episode.runtime = std::to_string(minutes) + " min";
  }
  return episode;
}

}  // namespace

AddonSeriesEpisodes addonVideosToEpisodes(const std::vector<StremioVideo>& videos, int64_t tmdbId,
                                          const std::string& imdbId) {
  AddonSeriesEpisodes out;
  for (const StremioVideo& video : videos) {
    // Numbering starts at 1, so season 0 and episode 0 entries are left out.
    if (video.season < 1 || video.episode < 1) continue;
    auto [it, added] = out.bySeason.try_emplace(video.season);
    // seasonOrder records seasons as they first appear in the input, independently of how bySeason
    // arranges its keys.
    if (added) out.seasonOrder.push_back(video.season);
    it->second.push_back(addonEpisodeOf(video, tmdbId, imdbId));
  }
  for (auto& [season, episodes] : out.bySeason) {
    // The sort is stable, so videos sharing an episode number keep their input order.
    std::stable_sort(episodes.begin(), episodes.end(), [](const Channel& a, const Channel& b) {
      return a.episodeNumber < b.episodeNumber;
    });
  }
  return out;
}

std::vector<StremioVideo> tmdbSeasonVideos(const json& tmdbSeason, int64_t season) {
  std::vector<StremioVideo> out;
  if (!tmdbSeason.is_object()) return out;
  auto list = tmdbSeason.find("episodes");
  if (list == tmdbSeason.end() || !list->is_array()) return out;
  for (const json& e : *list) {
    // A malformed entry ends the reading and keeps the episodes gathered so far, while an entry
    // with an unsuitable number is merely skipped below.
    if (!e.is_object()) break;
    auto name = e.find("name");
    if (name != e.end() && !name->is_string() && !name->is_null()) break;
    const std::optional<int64_t> number = addonIntegerOf(e, "episode_number");
    // A missing season_number is an empty optional, which never equals season, so such entries are
    // skipped too.
    if (!number || *number < 1 || addonIntegerOf(e, "season_number") != season) continue;
    out.push_back(StremioVideo{
        .title = name != e.end() && name->is_string() ? name->get<std::string>() : std::string(),
        .season = season,
        .episode = *number});
  }
  return out;
}

std::vector<Channel> overlayTmdbEpisodes(const std::vector<Channel>& episodes,
                                         const json& tmdbSeason, int64_t season,
                                         std::string_view imageBase) {
  if (!tmdbSeason.is_object()) return episodes;
  auto list = tmdbSeason.find("episodes");
  if (list == tmdbSeason.end() || !list->is_array()) return episodes;
  // Points into tmdbSeason, which outlives the map. If a number repeats, the later entry wins.
  std::map<int64_t, const json*> byNumber;
  for (const json& e : *list) {
    if (!e.is_object()) continue;
    const std::optional<int64_t> number = addonIntegerOf(e, "episode_number");
    if (!number || addonIntegerOf(e, "season_number") != season) continue;
    byNumber[*number] = &e;
  }
  std::vector<Channel> out;
  out.reserve(episodes.size());
  for (const Channel& episode : episodes) {
    // Episodes without a number or a TMDB match pass through unchanged, so the result keeps the
    // input's length and order.
    auto match = episode.episodeNumber ? byNumber.find(*episode.episodeNumber) : byNumber.end();
    if (match == byNumber.end()) {
      out.push_back(episode);
      continue;
    }
    // Only entries matching an episode are checked, and an absent or null value passes. Returning
    // the input discards the overlays already made, so a season is never half enriched because of
    // a bad value.
    const json& t = *match->second;
    // A rating or runtime of another kind spoils the whole season.
    if (addonNotANumber(t, "vote_average") || addonNotANumber(t, "runtime")) return episodes;
    out.push_back(addonOverlaid(episode, t, imageBase));
  }
  return out;
}

}  // namespace ombrix
