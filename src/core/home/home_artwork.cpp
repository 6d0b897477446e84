/*
 * Groups the items of a home row into fixed batches, names each batch by the artwork keys in it,
 * and fills gaps in an item from a metadata record. The batch key is a plain string that
 * homeArtworkPairs splits back into type and id pairs, so the "type:id" form and the comma
 * separator must stay the same on both sides. Enrichment works on a copy and leaves texts the item
 * already has alone, and realHomeBackdrop then picks the backdrop to show from the fields of an
 * item.
 */
#include "core/home/home_artwork.h"

#include <algorithm>
#include <charconv>

namespace ombrix {

namespace {

bool isEmptyArtworkField(const std::optional<std::string>& value) {
  return !value || value->empty();
}

// Fills `field` from `metadata[key]` when the field is empty and the value
// a non-empty text.
void fillArtworkText(std::optional<std::string>& field, const nlohmann::json& metadata,
                     const char* key) {
  if (!isEmptyArtworkField(field)) return;
  const auto it = metadata.find(key);
  if (it == metadata.end() || !it->is_string()) return;
  const auto& text = it->get_ref<const std::string&>();
  if (!text.empty()) field = text;
}

}  // namespace

std::optional<std::string> homeArtworkKey(const Channel& item) {
  if (item.type != "movie" && item.type != "series") return std::nullopt;
  if (!item.tmdbId || *item.tmdbId < 1) return std::nullopt;
  return item.type + ":" + std::to_string(*item.tmdbId);
}

std::string homeArtworkBatchKey(const std::vector<Channel>& items, size_t index) {
  // Rounds down to the start of the batch: index 27 gives 27 - 7 = 20, so the batch covers 20 to
  // 39, cut at the end of the list. An index beyond the last batch leaves the loop nothing to
  // visit and gives an empty key.
  const size_t start = index - index % kHomeArtworkBatchSize;
  const size_t end = std::min(items.size(), start + kHomeArtworkBatchSize);
  std::vector<std::string> keys;
  for (size_t i = start; i < end; ++i) {
    if (auto key = homeArtworkKey(items[i])) keys.push_back(std::move(*key));
  }
  // Sorting makes the key independent of the order within the batch, and it has to come before
  // unique, which drops only neighbouring repeats. The order is textual, so "movie:1000" precedes
  // "movie:603".
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::string out;
  for (const std::string& key : keys) {
    if (!out.empty()) out += ',';
    out += key;
  }
  return out;
}

std::vector<DetailCacheKey> homeArtworkPairs(const std::string& batchKey) {
  std::vector<DetailCacheKey> out;
  size_t start = 0;
  while (start < batchKey.size()) {
    size_t end = batchKey.find(',', start);
    if (end == std::string::npos) end = batchKey.size();
    const std::string_view part(batchKey.data() + start, end - start);
    // Moved on before the checks below, because their continue would otherwise read the same part
    // forever.
    start = end + 1;
    const size_t colon = part.find(':');
    if (colon == std::string_view::npos) continue;
    int64_t id = 0;
    const std::string_view digits = part.substr(colon + 1);
    const auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The number must fill the whole rest of the part: "movie:603" gives ("movie", 603), while
    // "movie:60x" is skipped instead of being read as 60.
    if (error != std::errc() || ptr != digits.data() + digits.size()) continue;
    out.emplace_back(std::string(part.substr(0, colon)), id);
  }
  return out;
}

bool hasHomeArtworkBackdrop(const nlohmann::json& metadata) {
  for (const char* key : {"backdrop_url", "backdrop_url_fr"}) {
    const auto it = metadata.find(key);
    if (it != metadata.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
      return true;
  }
  return false;
}

Channel enrichHomeArtwork(const Channel& item, const nlohmann::json* metadata) {
  if (!metadata || !metadata->is_object()) return item;
  Channel out = item;
  fillArtworkText(out.tmdbBackdropUrl.base, *metadata, "backdrop_url");
  fillArtworkText(out.tmdbBackdropUrl.fr, *metadata, "backdrop_url_fr");
  fillArtworkText(out.tmdbBackdropUrl.es, *metadata, "backdrop_url_es");
  fillArtworkText(out.tmdbBackdropUrl.tr, *metadata, "backdrop_url_tr");
  fillArtworkText(out.tmdbOverview.base, *metadata, "overview");
  fillArtworkText(out.tmdbOverview.fr, *metadata, "overview_fr");
  fillArtworkText(out.tmdbOverview.es, *metadata, "overview_es");
  fillArtworkText(out.tmdbOverview.tr, *metadata, "overview_tr");
  // Tests for a missing list, not an empty one: an item whose genre list is present but empty
  // keeps it. Entries that are not integers are passed over.
  if (!out.tmdbGenres) {
    const auto it = metadata->find("genres");
    if (it != metadata->end() && it->is_array()) {
      std::vector<int64_t> genres;
      for (const auto& genre : *it) {
        if (genre.is_number_integer()) genres.push_back(genre.get<int64_t>());
      }
      out.tmdbGenres = std::move(genres);
    }
  }
  return out;
}

std::optional<std::string> realHomeBackdrop(const Channel& channel, std::string_view languageCode) {
  if (languageCode == "fr" || languageCode == "es" || languageCode == "tr") {
    // Three things can be absent here: the variant itself, its value, or any text in it. Each of
    // them leads to the default backdrop below.
    if (const auto* variant = channel.tmdbBackdropUrl.variant(languageCode);
        variant && *variant && !(*variant)->empty()) {
      return **variant;
    }
  }
  const auto& base = channel.tmdbBackdropUrl.base;
  if (base && !base->empty()) return base;
  return std::nullopt;
}

}  // namespace ombrix
