#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/local/repositories/local_detail_cache_repository.h"
#include "models/channel.h"

namespace ombrix {

// Home cards look their missing artwork up in batches of this many items of
// a row: one lookup per batch.
inline constexpr size_t kHomeArtworkBatchSize = 20;

// "movie:603": the content type and TMDB id of a film or series with a TMDB
// id of at least 1; none for any other item.
std::optional<std::string> homeArtworkKey(const Channel& item);

// The key of the batch holding position `index` of `items` (the 20 items
// from the largest multiple of 20 not above it): the artwork keys of its
// items without repeats, sorted, joined with ","; empty when none has one.
std::string homeArtworkBatchKey(const std::vector<Channel>& items, size_t index);

// The (content type, TMDB id) pairs of a batch key, in key order; parts that
// do not read as such are skipped.
std::vector<DetailCacheKey> homeArtworkPairs(const std::string& batchKey);

// Whether a cached detail record already carries a backdrop ("backdrop_url"
// or "backdrop_url_fr" a non-empty text).
bool hasHomeArtworkBackdrop(const nlohmann::json& metadata);

// `item` with its empty backdrops and overviews (all four languages) filled
// from the metadata's non-empty texts, and its genre ids when it has no
// genre list at all; unchanged without metadata.
Channel enrichHomeArtwork(const Channel& item, const nlohmann::json* metadata);

// The landscape TMDB backdrop of a home card: for "fr", "es" and "tr" the
// backdrop of that language when set, else the default backdrop when set;
// never a poster or cover.
std::optional<std::string> realHomeBackdrop(const Channel& channel, std::string_view languageCode);

}  // namespace ombrix
