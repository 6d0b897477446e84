/*
 * Builds season lists from an Xtream series answer and lays TMDB details over them.
 * parseXtreamSeriesEpisodes splits the answer into groups and hands each to buildSeason, which
 * reads the fields leniently, composes the stream addresses and sorts the episodes.
 * overlayPersonalTmdbSeason works on a copy of one such season and matches episodes by season and
 * episode number. Both paths share formatEpisodeDuration for the label. An odd field costs only
 * that field; parsing fails as a whole when "episodes" is absent or null.
 */
#include "core/details/series_episodes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <utility>

#include "base/errors/errors.h"
#include "base/text/percent_encoding.h"

namespace ombrix {

namespace {

using nlohmann::json;

// Brings texts and numbers to one form, so that an id of 7 and one of "7" read alike. Booleans,
// nulls, arrays and objects give an empty text, which the callers treat as no value.
std::string textOf(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  if (value.is_number()) return value.dump();
  return {};
}

std::optional<int64_t> integerOf(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  const std::string text = textOf(*it);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one integer in range: "12" gives 12, while "12a", " 3", "1.0", an empty
  // text and an overflowing number give none.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> optionalText(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<EpisodeSeason> buildSeason(const json& group, int64_t defaultSeason,
                                         const std::string& host, const std::string& user,
                                         const std::string& password) {
  EpisodeSeason season;
  for (const json& e : group) {
    if (!e.is_object()) continue;
    // The shared empty object gives the reference below something to bind to that outlives the
    // loop pass when an episode has no usable info.
    static const json kNoInfo = json::object();
    const auto infoAt = e.find("info");
    // Read in place: a copy of every episode's info object cost more than
    // the rest of the episode.
    const json& info = infoAt != e.end() && infoAt->is_object() ? *infoAt : kNoInfo;
    EpisodeDetail d;
    d.id = e.contains("id") ? textOf(e["id"]) : std::string();
    d.title = optionalText(e, "title").value_or(std::string());
    d.episodeNumber = integerOf(e, "episode_num").value_or(0);
    d.seasonNumber = integerOf(e, "season").value_or(defaultSeason);
    std::optional<int64_t> seconds = integerOf(info, "duration_secs");
    // Second try for durations that are not plain integers: "2700.4" rounds to 2700. stod throws
    // on text without a number, such as "n/a", and the catch turns that into none, so the episode
    // itself survives.
    if (!seconds && info.contains("duration_secs")) {
      try {
        seconds = static_cast<int64_t>(std::llround(std::stod(textOf(info.at("duration_secs")))));
      } catch (...) {
        seconds.reset();
      }
    }
    // Zero and negative durations are not stored; the label needs no such check because
    // formatEpisodeDuration rejects them itself.
    if (seconds && *seconds >= 1) d.durationSeconds = seconds;
    d.durationLabel = formatEpisodeDuration(seconds);
    if (info.contains("rating")) {
      try {
        d.rating = std::stod(textOf(info.at("rating")));
      } catch (...) {
        d.rating.reset();
      }
    }
    d.plot = optionalText(info, "plot");
    d.releaseDate = optionalText(info, "release_date");
    d.movieImage = optionalText(info, "movie_image");
    // An episode without an id stays in the list, but no address is composed for it. Only the user
    // and password are encoded; the id and extension are appended as they come, so id 91 with
    // "mkv" ends in "/91.mkv" and without an extension in "/91".
    if (!d.id.empty()) {
      d.streamUrl =
          host + "/series/" + percentEncode(user) + "/" + percentEncode(password) + "/" + d.id;
      if (auto ext = optionalText(e, "container_extension"); ext && !ext->empty()) {
        d.streamUrl += "." + *ext;
      }
    }
    season.episodes.push_back(std::move(d));
  }
  if (season.episodes.empty()) return std::nullopt;
  // Stable, so episodes with equal numbers keep the order of the answer; those without a usable
  // number count as 0 and come before the positive ones.
  std::stable_sort(season.episodes.begin(), season.episodes.end(),
                   [](const auto& a, const auto& b) { return a.episodeNumber < b.episodeNumber; });
  // Must follow the sort, since the lowest-numbered episode names the season. A group under key
  // "2" whose first episode says season 3 becomes season 3.
  season.seasonNumber = season.episodes.front().seasonNumber;
  return season;
}

// A text that is not blank, as written.
std::optional<std::string> usableText(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  const std::string& text = it->get_ref<const std::string&>();
  if (text.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return std::nullopt;
  return text;
}

std::optional<double> positiveFinite(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> formatEpisodeDuration(std::optional<int64_t> seconds) {
  if (!seconds || *seconds <= 0) return std::nullopt;
  const int64_t h = *seconds / 3600;
  const int64_t m = (*seconds % 3600) / 60;
  const int64_t s = *seconds % 60;
  auto twoDigits = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // From an hour on the seconds are dropped, not rounded: 3959 s gives "1h 05min".
  if (h > 0) return std::to_string(h) + "h " + twoDigits(m) + "min";
  if (m < 1) return std::to_string(s) + "s";
  return std::to_string(m) + "min " + twoDigits(s) + "s";
}

EpisodeSeason overlayPersonalTmdbSeason(const EpisodeSeason& season, const json& tmdbSeason,
                                        std::string_view imageBase) {
  if (!tmdbSeason.is_object()) return season;
  auto number = tmdbSeason.find("season_number");
  // The season number must be a JSON integer equal to this season's; a text such as "2" does not
  // match and leaves the season unchanged.
  if (number == tmdbSeason.end() || !number->is_number_integer() ||
      number->get<int64_t>() != season.seasonNumber) {
    return season;
  }
  auto list = tmdbSeason.find("episodes");
  if (list == tmdbSeason.end() || !list->is_array()) return season;
  // The map points into tmdbSeason instead of copying its episodes, which holds because the
  // argument outlives this call. When two entries share a key, the later one wins.
  std::map<std::pair<int64_t, int64_t>, const json*> byKey;
  for (const json& t : *list) {
    if (!t.is_object()) continue;
    auto s = t.find("season_number");
    auto e = t.find("episode_number");
    if (s == t.end() || e == t.end() || !s->is_number_integer() || !e->is_number_integer()) {
      continue;
    }
    byKey[{s->get<int64_t>(), e->get<int64_t>()}] = &t;
  }
  EpisodeSeason out = season;
  if (auto name = usableText(tmdbSeason, "name")) out.name = name;
  if (auto airDate = usableText(tmdbSeason, "air_date")) out.airDate = airDate;
  for (EpisodeDetail& d : out.episodes) {
    auto found = byKey.find({d.seasonNumber, d.episodeNumber});
    if (found == byKey.end()) continue;
    const json& t = *found->second;
    if (auto title = usableText(t, "name")) d.title = *title;
    if (auto plot = usableText(t, "overview")) d.plot = plot;
    std::optional<int64_t> runtimeSeconds;
    if (auto minutes = positiveFinite(t, "runtime")) {
      runtimeSeconds = static_cast<int64_t>(std::llround(*minutes * 60));
    }
    if (auto label = formatEpisodeDuration(runtimeSeconds)) d.durationLabel = label;
    // TMDB's runtime replaces the label but only fills in missing seconds. With 2600 s stored and
    // a runtime of 45, the label becomes "45min 00s" and the seconds stay 2600; with none stored
    // they become 2700.
    if (!d.durationSeconds || *d.durationSeconds < 1) d.durationSeconds = runtimeSeconds;
    if (auto airDate = usableText(t, "air_date")) d.releaseDate = airDate;
    // The path is appended straight after the size segment, so only one that starts with a slash
    // gives a well-formed address.
    if (auto still = usableText(t, "still_path"); still && still->starts_with('/')) {
      d.movieImage = std::string(imageBase) + "/t/p/w780" + *still;
    }
    if (auto rating = positiveFinite(t, "vote_average")) d.rating = rating;
  }
  return out;
}

std::vector<EpisodeSeason> parseXtreamSeriesEpisodes(const json& answer, const std::string& rawHost,
                                                     const std::string& username,
                                                     const std::string& password) {
  // The key is checked before the indexing because operator[] on a const object requires the key
  // to exist.
  if (!answer.is_object() || !answer.contains("episodes") || answer["episodes"].is_null()) {
    throw FormatException("series info without episodes");
  }
  // Drops one trailing slash so that the appended "/series/" does not start with a double one.
  const std::string host =
      !rawHost.empty() && rawHost.back() == '/' ? rawHost.substr(0, rawHost.size() - 1) : rawHost;
  std::vector<EpisodeSeason> seasons;
  const json& episodes = answer["episodes"];
  if (episodes.is_object()) {
    std::vector<std::pair<int64_t, const json*>> groups;
    for (const auto& [key, value] : episodes.items()) {
      int64_t number = 0;
      const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
      // A key that is not wholly a number becomes 0. That places its group before the positive
      // seasons and is also the season given to its episodes that name none.
      if (ec != std::errc() || end != key.data() + key.size()) number = 0;
      groups.emplace_back(number, &value);
    }
    // The object iterates its keys in text order ("1", "10", "2"), so the numeric order has to be
    // restored here.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, group] : groups) {
      if (!group->is_array()) continue;
      if (auto season = buildSeason(*group, number, host, username, password)) {
        seasons.push_back(std::move(*season));
      }
    }
  } else if (episodes.is_array()) {
    int64_t position = 0;
    for (const json& group : episodes) {
      // Counted before the array check, so a skipped entry still uses up its position: in a list
      // of null and one season list, the latter defaults to season 2.
      ++position;
      if (!group.is_array()) continue;
      if (auto season = buildSeason(group, position, host, username, password)) {
        seasons.push_back(std::move(*season));
      }
    }
  }
  return seasons;
}

}  // namespace ombrix
