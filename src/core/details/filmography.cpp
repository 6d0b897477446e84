/*
 * Reads a person's titles out of a JSON answer and turns them into channel items.
 * filmographyEntries picks out the usable entries; filmographyIdsByType groups their ids for a
 * lookup, and filmographyKey names each title in the map of copies found. From the same entries,
 * ownedFilmography builds items for titles in that map and unownedFilmography builds one for every
 * entry. The entries hold pointers into the answer, so it must stay alive and unchanged until the
 * items are built.
 */
#include "core/details/filmography.h"

#include <set>

#include "core/details/related_titles.h"

namespace ombrix {

using nlohmann::json;

namespace {

// A missing or non-array "genres" gives none, while an empty array gives an empty list. Elements
// that are not integers are dropped: [18, "x", 35] gives 18 and 35.
std::optional<std::vector<int64_t>> filmographyGenres(const json& item) {
  auto it = item.find("genres");
  if (it == item.end() || !it->is_array()) return std::nullopt;
  std::vector<int64_t> ids;
  for (const json& genre : *it) {
    if (genre.is_number_integer()) ids.push_back(genre.get<int64_t>());
  }
  return ids;
}

// The fields every filmography item carries over from its entry.
Channel filmographyBase(const FilmographyEntry& entry) {
  const json& item = *entry.item;
  // The id, name, title, poster, year and rating are left to the two callers, which fill them by
  // different fallbacks. An entry carries no time of adding, so createdAt is the epoch.
  return Channel{
      .sourceId = "",
      .streamUrl = "",
      .type = entry.type,
      .tmdbId = entry.tmdbId,
      .tmdbBackdropUrl = {.base = relatedText(item, "backdrop_url")},
      .tmdbOverview = {.base = relatedText(item, "overview")},
      .tmdbGenres = filmographyGenres(item),
      .tmdbCertificationAge = relatedInteger(item, "certification_age"),
      .tmdbIsKidsSafe = relatedBoolean(item, "is_kids_safe"),
      .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
  };
}

}  // namespace

// The type is part of the key because a movie and a series can have the same TMDB number:
// "movie:42" and "series:42" are different titles.
std::string filmographyKey(const std::string& type, int64_t tmdbId) {
  return type + ":" + std::to_string(tmdbId);
}

std::vector<FilmographyEntry> filmographyEntries(const json& answer) {
  std::vector<FilmographyEntry> out;
  if (!answer.is_object()) return out;
  auto items = answer.find("filmography_items");
  if (items == answer.end() || !items->is_array()) return out;
  for (const json& item : *items) {
    if (!item.is_object()) continue;
    auto id = item.find("tmdb_id");
    if (id == item.end() || !id->is_number()) continue;
    // An id written as a real number loses its fraction: 42.0 gives 42, and 0.5 gives 0, which the
    // next check skips.
    const int64_t tmdbId =
        id->is_number_integer() ? id->get<int64_t>() : static_cast<int64_t>(id->get<double>());
    if (tmdbId < 1) continue;
    auto type = item.find("media_type");
    // Only a missing or null "media_type" falls back to "type". One holding a number or an unknown
    // word gets the entry skipped, even if "type" would be valid.
    if (type == item.end() || type->is_null()) type = item.find("type");
    if (type == item.end() || !type->is_string()) continue;
    const std::string text = type->get<std::string>();
    if (text != "movie" && text != "series") continue;
    out.push_back(FilmographyEntry{tmdbId, text, &item});
  }
  return out;
}

std::vector<std::pair<std::string, std::vector<int64_t>>> filmographyIdsByType(
    const std::vector<FilmographyEntry>& entries) {
  std::vector<std::pair<std::string, std::vector<int64_t>>> out;
  for (const FilmographyEntry& entry : entries) {
    // A linear search in a vector keeps the types in the order first met, which a map would lose.
    // Series 5, movie 7, series 9 gives series with 5 and 9, then movie with 7.
    auto it = std::find_if(out.begin(), out.end(),
                           [&](const auto& group) { return group.first == entry.type; });
    if (it == out.end()) {
      out.emplace_back(entry.type, std::vector<int64_t>{});
      // Taken again because emplace_back may move the groups and invalidate the old iterator.
      it = std::prev(out.end());
    }
    it->second.push_back(entry.tmdbId);
  }
  return out;
}

std::vector<Channel> ownedFilmography(const std::vector<FilmographyEntry>& entries,
                                      const std::map<std::string, BrowseChannelRow>& owned) {
  std::vector<Channel> out;
  std::set<std::string> met;
  for (const FilmographyEntry& entry : entries) {
    const std::string key = filmographyKey(entry.type, entry.tmdbId);
    // Marked as met before the lookup, so a repeated title is passed over whether or not a copy is
    // owned.
    if (!met.insert(key).second) continue;
    auto row = owned.find(key);
    if (row == owned.end()) continue;
    const json& item = *entry.item;
    Channel channel = filmographyBase(entry);
    // The id and type are those of the owned copy, so the item refers to the user's own row; the
    // type replaces the one the base took from the entry.
    channel.id = row->second.id;
    channel.type = row->second.type;
    // Tried in order: "title", "title_fr", then the copy's title. The winner is used both as the
    // name and as the base title, so the French text gets no field of its own here.
    const std::string title =
        relatedText(item, "title")
            .value_or(relatedText(item, "title_fr").value_or(row->second.title));
    channel.name = title;
    channel.tmdbTitle = {.base = title};
    std::optional<std::string> poster = relatedText(item, "poster_url");
    if (!poster) poster = relatedText(item, "poster_url_fr");
    channel.tmdbPosterUrl = {.base = poster ? poster : row->second.posterUrl};
    const std::optional<int64_t> year = relatedInteger(item, "year");
    channel.tmdbYear = year ? year : row->second.year;
    const std::optional<double> rating = relatedReal(item, "rating");
    channel.tmdbRating = rating ? rating : row->second.rating;
    out.push_back(std::move(channel));
  }
  return out;
}

std::vector<Channel> unownedFilmography(const std::vector<FilmographyEntry>& entries) {
  std::vector<Channel> out;
  out.reserve(entries.size());
  for (const FilmographyEntry& entry : entries) {
    const json& item = *entry.item;
    Channel channel = filmographyBase(entry);
    // Repeated entries get the same id, as it is built from type and number alone:
    // "tmdb:movie:42".
    channel.id = "tmdb:" + entry.type + ":" + std::to_string(entry.tmdbId);
    const std::optional<std::string> title = relatedText(item, "title");
    const std::optional<std::string> titleFr = relatedText(item, "title_fr");
    // The name always gets a text, at worst "TMDB 42", while the titles below stay none where the
    // entry has none. Base and French texts are kept apart here, unlike for owned titles.
    channel.name = title ? *title : titleFr ? *titleFr : "TMDB " + std::to_string(entry.tmdbId);
    channel.tmdbTitle = {.base = title, .fr = titleFr};
    channel.tmdbPosterUrl = {.base = relatedText(item, "poster_url"),
                             .fr = relatedText(item, "poster_url_fr")};
    channel.tmdbYear = relatedInteger(item, "year");
    channel.tmdbRating = relatedReal(item, "rating");
    channel.isFromServerJson = true;
    out.push_back(std::move(channel));
  }
  return out;
}

}  // namespace ombrix
