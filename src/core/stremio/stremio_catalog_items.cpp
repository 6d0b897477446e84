/*
 * Turns add-on catalogue items into channels, cache text and live categories, and hashes those
 * categories for comparison. A title takes one of two paths: stremioPreviewToChannel makes a card
 * under a derived id, while stremioLiveChannel keeps the item's own id and
 * stremioLiveCategoriesFromRails groups such channels by rail. stremioLiveCatalogueSignature then
 * feeds categories of that shape through one ContentHash, where order counts. Nothing is kept
 * between calls except one compiled pattern, and a rating, year or address that cannot be read
 * gives an empty result.
 */
#include "core/stremio/stremio_catalog_items.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string_view>

#include <QUrl>
#include <nlohmann/json.hpp>

#include "base/text/uri_text.h"
#include "models/channel_route_snapshot_text.h"
#include "models/stremio_live_ids.h"

namespace ombrix {

namespace {

// An absent text becomes an explicit null, so the cached object has the same keys for every item.
nlohmann::json optionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// A running 64-bit hash, eight bytes at a time. Every text is preceded by
// its length and every optional value by whether it is there, so that no
// two different sequences of values feed the same words.
class ContentHash {
 public:
  // Each of the three steps can be undone (the multiplier is odd), so from one state two different
  // words never lead to the same next state. The shift brings high bits down, since a
  // multiplication only carries changes upwards. As the state is mixed between words, their order
  // matters.
  void add(uint64_t word) {
    h_ ^= word;
    h_ *= 0xbf58476d1ce4e5b9ULL;
    h_ ^= h_ >> 31;
  }
  void add(int64_t value) { add(static_cast<uint64_t>(value)); }
  // A bare char pointer would pick this overload, not the text one, because pointer to bool is a
  // built-in conversion. Pass texts as std::string or std::string_view.
  void add(bool value) { add(uint64_t{value ? 1u : 0u}); }
  // The bit pattern is hashed, not the numeric value, so 0.0 and -0.0 count as different.
  void add(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    add(bits);
  }
  void add(std::string_view text) {
    add(static_cast<uint64_t>(text.size()));
    const char* p = text.data();
    size_t left = text.size();
    // memcpy reads the words because the text need not be aligned for a uint64_t. The words have
    // the machine's byte order, so the hash depends on it too.
    for (; left >= 8; p += 8, left -= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      add(word);
    }
    if (left > 0) {
      // The last one to seven bytes are padded with zeros: a text of 11 bytes feeds its length,
      // one full word and one word holding 3 bytes. The length fed first keeps "a" apart from "a"
      // followed by a zero byte.
      uint64_t word = 0;
      std::memcpy(&word, p, left);
      add(word);
    }
  }
  void add(const std::string& text) { add(std::string_view(text)); }
  // An absent value feeds only a 0 and a present one feeds a 1 and then itself, so an optional
  // holding 0 differs from an empty one.
  template <typename T>
  void add(const std::optional<T>& value) {
    add(value.has_value());
    if (value) add(*value);
  }
  void add(const std::vector<int64_t>& values) {
    add(static_cast<uint64_t>(values.size()));
    for (const int64_t v : values) add(v);
  }
  void add(const std::map<std::string, std::string>& values) {
    add(static_cast<uint64_t>(values.size()));
    // A std::map is walked in key order, so the order in which the entries were inserted has no
    // effect.
    for (const auto& [key, value] : values) {
      add(key);
      add(value);
    }
  }
  void add(const LocalizedText& text) {
    add(text.base);
    add(text.fr);
    add(text.es);
    add(text.tr);
  }
  // The UTC flag counts as well: the same instant marked UTC and not UTC gives two different
  // hashes.
  void add(const DateTime& time) {
    add(time.microsecondsSinceEpoch());
    add(time.isUtc());
  }
  // The last mixing works on a copy and leaves the state as it is.
  uint64_t value() const { return h_ ^ (h_ >> 29); }

 private:
  // The start must not be zero: from a zero state, leading zero words would leave the state at
  // zero and their number would be lost.
  uint64_t h_ = 0x9e3779b97f4a7c15ULL;
};

// Every field of the channel's route snapshot, read straight from the
// channel; a channel with a guide window (never an add-on live channel)
// feeds its snapshot text instead.
void addChannelContent(ContentHash& hash, const Channel& c, std::string& scratch) {
  // This flag goes first so that the two forms, snapshot text and single fields, cannot be taken
  // for each other.
  hash.add(c.epg.has_value());
  if (c.epg) {
    // The buffer is shared by all channels of one signature to save allocations; it is emptied so
    // that only this channel's text is hashed.
    scratch.clear();
    appendChannelRouteSnapshotText(scratch, c);
    hash.add(scratch);
    return;
  }
  // A field added to the route snapshot has to be added here too, otherwise a change in that field
  // alone leaves the signature as it was.
  hash.add(c.id);
  hash.add(c.sourceId);
  hash.add(c.sourceLocalRef);
  hash.add(c.name);
  hash.add(c.streamUrl);
  hash.add(c.logoUrl);
  hash.add(c.groupTitle);
  hash.add(c.type);
  hash.add(c.tvgId);
  hash.add(c.tmdbId);
  hash.add(c.tmdbTitle);
  hash.add(c.tmdbPosterUrl);
  hash.add(c.tmdbBackdropUrl);
  hash.add(c.tmdbLogoUrl);
  hash.add(c.tmdbOverview);
  hash.add(c.tmdbRating);
  hash.add(c.tmdbSortTitle);
  hash.add(c.tmdbSortRating);
  hash.add(c.tmdbPopularity);
  hash.add(c.tmdbVoteCount);
  hash.add(c.tmdbReleaseDate);
  hash.add(c.tmdbGenres);
  hash.add(c.tmdbYear);
  hash.add(c.tmdbCertification);
  hash.add(c.tmdbCertificationAge);
  hash.add(c.tmdbIsKidsSafe);
  hash.add(c.tmdbMatchedAt);
  hash.add(c.seriesName);
  hash.add(c.seasonNumber);
  hash.add(c.episodeNumber);
  hash.add(c.releaseDate);
  hash.add(c.runtime);
  hash.add(c.createdAt);
  hash.add(c.xtreamId);
  hash.add(c.containerExtension);
  hash.add(c.coverUrl);
  hash.add(c.plot);
  hash.add(c.ratingValue);
  hash.add(c.quality);
  hash.add(c.tmdbRuntime);
  hash.add(c.tvArchive);
  hash.add(c.tvArchiveDuration);
  hash.add(c.catchupUrlTemplate);
  hash.add(c.catchupCorrectionSeconds);
  hash.add(c.streamHeaders);
  hash.add(c.liveGroupKey);
  hash.add(c.userRename);
  hash.add(c.qualityVariantCount);
  hash.add(c.useRawLiveName);
  hash.add(c.isFromServerJson);
  hash.add(c.favoritePosition);
  hash.add(c.virtualFavoriteId);
}

// The first display order of the add-on live categories, after every IPTV one.
constexpr int64_t kStremioLiveFirstDisplayOrder = 1'000'000;

}  // namespace

// The first two forms leave out the add-on, so a title offered by two add-ons gets one id, for
// example "tmdb:603". The last form carries the add-on id because an item id means something only
// within its add-on. A TMDB id of 0 or below is passed over.
std::string stremioCatalogItemId(const StremioMetaPreview& item, const std::string& addonId) {
  if (item.tmdbId && *item.tmdbId >= 1) return "tmdb:" + std::to_string(*item.tmdbId);
  if (const std::optional<std::string> imdb = item.imdbId()) return "imdb:" + *imdb;
  return "stremio:" + addonId + ":" + item.id;
}

std::optional<double> stremioItemRating(const std::optional<std::string>& imdbRating) {
  if (!imdbRating) return std::nullopt;
  const std::string_view text = trimAscii(*imdbRating);
  if (text.empty()) return std::nullopt;
  try {
    size_t used = 0;
    const double value = std::stod(std::string(text), &used);
    // The whole text must be used up: for "7.5/10" std::stod stops after 3 of 6 characters, so
    // there is no rating. It also accepts "inf" and "nan", which the second test drops. Text with
    // no number, or one out of range, throws and ends in the catch below.
    if (used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<int64_t> stremioItemYear(const std::optional<std::string>& releaseInfo) {
  if (!releaseInfo) return std::nullopt;
  const std::optional<long long> year = parseInteger(*releaseInfo);
  if (!year) return std::nullopt;
  return static_cast<int64_t>(*year);
}

Channel stremioPreviewToChannel(const StremioMetaPreview& item, const std::string& addonId,
                                const std::string& type) {
  // The fixed creation time makes equal items give equal channels, whenever they are converted.
  Channel c{.id = stremioCatalogItemId(item, addonId),
            .sourceId = "",
            .name = item.name,
            .streamUrl = "",
            .type = type,
            .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
  // The tmdb fields are filled from the add-on's own item here; nothing is looked up.
  c.tmdbTitle.base = item.name;
  c.tmdbPosterUrl.base = item.poster;
  c.tmdbRating = stremioItemRating(item.imdbRating);
  c.tmdbYear = stremioItemYear(item.releaseInfo);
  c.tmdbId = item.tmdbId;
  c.qualityVariantCount = 1;
  c.useRawLiveName = false;
  c.isFromServerJson = true;
  return c;
}

std::string stremioCatalogCacheText(const std::vector<StremioMetaPreview>& items) {
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  nlohmann::json metas = nlohmann::json::array();
  for (const StremioMetaPreview& item : items) {
    // The braces become an object because every element is a pair that starts with a string.
    metas.push_back({
        {"id", item.id},
        {"type", item.type},
        {"name", item.name},
        {"poster", optionalText(item.poster)},
        {"background", optionalText(item.background)},
        {"logo", optionalText(item.logo)},
        {"posterShape", optionalText(item.posterShape)},
        {"description", optionalText(item.description)},
        {"releaseInfo", optionalText(item.releaseInfo)},
        {"imdbRating", optionalText(item.imdbRating)},
        {"genres", item.genres ? nlohmann::json(*item.genres) : nlohmann::json(nullptr)},
        {"_tmdbId", item.tmdbId ? nlohmann::json(*item.tmdbId) : nlohmann::json(nullptr)},
    });
  }
  // dump() throws json::type_error if a text is not valid UTF-8.
  return nlohmann::json{{"metas", std::move(metas)}}.dump();
}

Channel stremioLiveChannel(const StremioMetaPreview& item, const StremioCatalogRail& rail) {
  Channel c{.id = item.id,
            .sourceId = stremioLiveSourceId(rail.addonId),
            .name = item.name,
            .streamUrl = "",
            .type = "live",
            .createdAt = DateTime::fromMillisecondsSinceEpoch(0)};
  // Logo and cover stand in for each other, so an item with only a poster shows it in both places.
  // Presence decides, not whether the text is empty.
  c.logoUrl = item.logo ? item.logo : item.poster;
  c.coverUrl = item.poster ? item.poster : item.logo;
  c.groupTitle = rail.title;
  c.tvgId = item.id;
  c.qualityVariantCount = 1;
  c.useRawLiveName = false;
  c.isFromServerJson = true;
  return c;
}

std::vector<CategoryWithChannels> stremioLiveCategoriesFromRails(
    const std::vector<StremioCatalogRail>& rails) {
  std::vector<CategoryWithChannels> categories;
  int64_t displayOrder = kStremioLiveFirstDisplayOrder;
  for (const StremioCatalogRail& rail : rails) {
    std::vector<ChannelRef> channels;
    for (const StremioMetaPreview& item : rail.previews) {
      if (item.id.empty()) continue;
      channels.push_back(std::make_shared<const Channel>(stremioLiveChannel(item, rail)));
    }
    // Skipping before an order is taken leaves no gaps: of three rails whose second gives no
    // channels, the others get 1,000,000 and 1,000,001.
    if (channels.empty()) continue;
    CategoryWithChannels category;
    category.id = stremioLiveSourceId(rail.addonId) + ":" + rail.type + ":" + rail.catalogId;
    category.name = rail.title;
    category.type = "live";
    category.displayOrder = displayOrder++;
    // The count has to be read before the list is moved away on the next line.
    category.channelCount = static_cast<int64_t>(channels.size());
    category.channels = std::move(channels);
    categories.push_back(std::move(category));
  }
  return categories;
}

uint64_t stremioLiveCatalogueSignature(const std::vector<CategoryWithChannels>& categories) {
  ContentHash hash;
  hash.add(static_cast<uint64_t>(categories.size()));
  std::string scratch;
  for (const CategoryWithChannels& category : categories) {
    hash.add(category.id);
    hash.add(category.name);
    hash.add(category.type);
    hash.add(category.displayOrder);
    // An absent count hashes like 0; the real list size follows as its own word and marks where
    // the channels end.
    hash.add(category.channelCount.value_or(0));
    hash.add(static_cast<uint64_t>(category.channels.size()));
    // Every channel pointer must be non-null, as it is dereferenced unchecked.
    for (const ChannelRef& channel : category.channels) addChannelContent(hash, *channel, scratch);
  }
  return hash.value();
}

std::string stremioConfigureUrl(const std::string& transportUrl) {
  QUrl url(QString::fromStdString(transportUrl), QUrl::StrictMode);
  // A relative address can parse as valid, so a missing scheme is tested separately.
  if (!url.isValid() || url.scheme().isEmpty()) return {};
  static const std::regex kManifestTail("/manifest\\.json/?$|/$");
  // The path is handled in its encoded form, so an encoded slash inside a segment stays encoded:
  // "/a%2Fb/manifest.json" becomes "/a%2Fb/configure".
  const std::string path = url.path(QUrl::FullyEncoded).toStdString();
  std::smatch match;
  std::string trimmed = path;
  if (std::regex_search(path, match, kManifestTail)) {
    // The search finds the leftmost match, so "/a/manifest.json/" is cut at the slash before
    // "manifest" and not at the final one. An empty path has no match and becomes "/configure".
    trimmed = path.substr(0, static_cast<size_t>(match.position(0)));
  }
  // TolerantMode takes the existing percent codes as they are; the default DecodedMode would
  // encode each "%" again.
  url.setPath(QString::fromStdString(trimmed + "/configure"), QUrl::TolerantMode);
  return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace ombrix
