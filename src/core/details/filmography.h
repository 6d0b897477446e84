#pragma once

// A person's titles as the backend's person answer lists them
// ("filmography_items"), turned into items the profile can open.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "models/channel.h"

namespace ombrix {

// One entry that names a title: an object of "filmography_items" with a
// "tmdb_id" of at least 1 and a "media_type" (else "type") of "movie" or
// "series". Other entries are skipped.
struct FilmographyEntry {
  int64_t tmdbId = 0;
  std::string type;
  const nlohmann::json* item = nullptr;  // into the answer, which outlives the entry
};
std::vector<FilmographyEntry> filmographyEntries(const nlohmann::json& answer);

// The TMDB ids to look up, per type in the order first met, in entry order
// (repeats kept).
std::vector<std::pair<std::string, std::vector<int64_t>>> filmographyIdsByType(
    const std::vector<FilmographyEntry>& entries);

// "type:tmdb id" of a title.
std::string filmographyKey(const std::string& type, int64_t tmdbId);

// The entries the user's sources hold, the first occurrence of each title
// only, as items of their representative copy (`owned` by filmographyKey):
// the entry's texts first, the copy's where the entry has none.
std::vector<Channel> ownedFilmography(const std::vector<FilmographyEntry>& entries,
                                      const std::map<std::string, BrowseChannelRow>& owned);

// Every entry (repeats kept) as a title only add-ons can play: id
// "tmdb:<type>:<id>", opening its TMDB detail page.
std::vector<Channel> unownedFilmography(const std::vector<FilmographyEntry>& entries);

}  // namespace ombrix
