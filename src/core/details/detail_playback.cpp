/*
 * Builds the playback requests for titles, episodes and add-on streams, and decides when another
 * copy should stand in. Quality, group and name are joined into one upper-case text whose format
 * marks give a compatibility rank, lower being preferred. buildDetailPlayerExtra fills its request
 * first and only then uses those ranks to swap a demanding own row for a better-ranked variant.
 * Successor requests for episodes are linked by buildM3uNextEpisodeChain, while
 * buildAddonStreamRequest combines a version's stream data with the caller's episode data. The
 * functions share constants but no changing state.
 */
#include "core/details/detail_playback.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/player/episode_playback_navigation.h"

namespace ombrix {

namespace {

constexpr std::string_view kDetailAddonEpisodePrefix = "stremio:ep:";
constexpr int64_t kResumeFloorSeconds = 5;

// The cast matters: passing a negative char to isalnum is undefined, and bytes of UTF-8 text can
// be negative.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether `word` stands alone in `text`: no word character on either side.
bool hasStandaloneWord(std::string_view text, std::string_view word) {
  // A failed hit does not end the search: for "HD" in "HDR HD" the first hit is followed by R, the
  // second stands alone.
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !isWordChar(text[at - 1]);
    const size_t end = at + word.size();
    const bool after = end == text.size() || !isWordChar(text[end]);
    if (before && after) return true;
  }
  return false;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> tokens) {
  return std::ranges::any_of(tokens, [&](std::string_view t) { return text.find(t) != text.npos; });
}

// With skipAbsent an absent part leaves no trace; without it, its place stays as an empty part
// between separators. Taking pointers spares copying the optionals into the list.
std::string upperJoined(std::initializer_list<const std::optional<std::string>*> parts,
                        bool skipAbsent) {
  std::string text;
  bool first = true;
  for (const auto* part : parts) {
    if (skipAbsent && !*part) continue;
    if (!first) text += ' ';
    first = false;
    if (*part) text += **part;
  }
  // Upper-casing here is what lets the checks below list their marks in capitals only.
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool hasUhd(std::string_view t) { return containsAny(t, {"4K", "2160P"}); }
bool hasDolbyVision(std::string_view t) {
  // "DV" has to stand alone, or a name such as "ADVENTURE" would count as Dolby Vision.
  return containsAny(t, {"DOLBY VISION", "DOLBY VIS"}) || hasStandaloneWord(t, "DV");
}
bool hasHdr(std::string_view t) { return containsAny(t, {"HDR10+", "HDR10", "HDR"}); }
bool hasHevc(std::string_view t) { return containsAny(t, {"HEVC", "X265", "H.265", "H265"}); }

// The demanding formats are tested first and outweigh the resolution: "1080P HEVC" gives 6, "4K
// HDR" gives 8, "1080P X264" gives 0. Text without any mark gives 5, behind plain SD at 4.
int rankOfText(std::string_view t) {
  const bool uhd = hasUhd(t);
  const bool dv = hasDolbyVision(t);
  const bool hdr = hasHdr(t);
  const bool hevc = hasHevc(t);
  if (dv) return 9;
  if (hdr) return 8;
  if (uhd) return 7;
  if (hevc) return 6;
  const bool fhd = containsAny(t, {"1080P", "FHD"});
  // "HD" must stand alone, since "FHD" and "UHD" contain it.
  const bool hd = t.find("720P") != t.npos || hasStandaloneWord(t, "HD");
  const bool sd = hasStandaloneWord(t, "SD");
  const bool avc = containsAny(t, {"H.264", "H264", "X264", "AVC"});
  if (fhd) return avc ? 0 : 1;
  if (hd) return avc ? 2 : 3;
  if (sd) return 4;
  return 5;
}

// Keeps the key in the request with a null value, where other optional entries are left out
// altogether.
template <typename T>
void setOrNull(PlaybackRequest& request, std::string_view key, const std::optional<T>& value) {
  if (value) {
    request.set(key, *value);
  } else {
    request.setNull(key);
  }
}

std::optional<int64_t> parseWhole(std::string_view text) {
  int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: an empty part, "12a" or a value beyond 64 bits gives none.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

// One demanding mark in any of the three texts is enough. With all of them absent nothing is
// known, and the title counts as not risky.
bool isRiskyMobilePlayback(const std::optional<std::string>& groupTitle,
                           const std::optional<std::string>& name,
                           const std::optional<std::string>& quality) {
  const std::string text = upperJoined({&quality, &groupTitle, &name}, true);
  if (text.empty()) return false;
  return hasUhd(text) || hasDolbyVision(text) || hasHdr(text) || hasHevc(text);
}

// The group's place stays empty for a version, so only its quality and name affect the rank.
int mobileCompatibilityRank(const QualityVariant& version) {
  const std::optional<std::string> quality = version.quality;
  const std::optional<std::string> empty = std::string();
  const std::optional<std::string> name = version.name;
  return rankOfText(upperJoined({&quality, &empty, &name}, false));
}

// The own row is ranked with its group title as well, on the same scale, so both results can be
// compared.
int mobileCompatibilityRank(const Channel& ownRow) {
  const std::optional<std::string> name = ownRow.name;
  return rankOfText(upperJoined({&ownRow.quality, &ownRow.groupTitle, &name}, true));
}

std::optional<QualityVariant> findMobileCompatibleVariant(
    const std::vector<QualityVariant>& variants) {
  std::vector<std::pair<int, const QualityVariant*>> ranked;
  for (const QualityVariant& v : variants) {
    // A version without a stream address could not be launched, so it never enters the ranking.
    if (!v.streamUrl.empty()) ranked.emplace_back(mobileCompatibilityRank(v), &v);
  }
  if (ranked.empty()) return std::nullopt;
  // Equal ranks are ordered by quality text, and versions equal in both keep their order in
  // `variants`.
  std::ranges::stable_sort(ranked, [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->quality < b.second->quality;
  });
  return *ranked.front().second;
}

EpisodeCatalog detailEpisodeCatalog(const EpisodesBySeason* episodes, std::string_view languageCode,
                                    const std::string& seriesChannelId) {
  // No episode map gives an empty catalog rather than a failure.
  if (!episodes) return {};
  return buildChannelEpisodeCatalog(*episodes, languageCode, seriesChannelId);
}

PlaybackRequest buildDetailPlayerExtra(const DetailPlaybackPage& page, const DetailPlayArgs& args) {
  const Channel& channel = page.channel;
  PlaybackRequest request;
  request.reserve(14);
  request.set("streamUrl", args.streamUrl);
  request.set("title", args.title);
  setOrNull(request, "channelId", args.channelId);
  if (args.trackPreferenceScope) request.set("trackPreferenceScope", *args.trackPreferenceScope);
  setOrNull(request, "episodeId", args.episodeId);
  setOrNull(request, "episodeSeason", args.episodeSeason);
  setOrNull(request, "episodeNumber", args.episodeNumber);
  // The runtime is in minutes: 142 becomes 8520 s. It is left out for an episode launch and for a
  // runtime of 0.
  if (!args.episodeId && channel.tmdbRuntime.value_or(0) > 0) {
    request.set("expectedDurationSeconds", *channel.tmdbRuntime * 60);
  }
  // Strictly greater: 5 s starts from the beginning, 6 s is sent.
  if (args.resumeSeconds && *args.resumeSeconds > kResumeFloorSeconds) {
    request.set("resumeSeconds", *args.resumeSeconds);
  }
  if (args.nextEpisode) request.setNextEpisode(args.nextEpisode);
  // A series request carries a catalog even when no episodes are loaded; it is empty then.
  if (channel.type == "series") {
    request.setEpisodeCatalog(std::make_shared<const EpisodeCatalog>(
        detailEpisodeCatalog(page.m3uEpisodes.get(), page.languageCode, channel.id)));
    // The series' item ids are sent only if the launched channel is itself one of them; otherwise
    // the list would not describe what plays.
    if (!args.episodeId && page.m3uEpisodes && channel.tmdbId && args.channelId) {
      std::vector<std::string> ids;
      bool holdsLaunched = false;
      for (const auto& [season, items] : *page.m3uEpisodes) {
        for (const Channel& item : items) {
          ids.push_back(item.id);
          holdsLaunched = holdsLaunched || item.id == *args.channelId;
        }
      }
      if (holdsLaunched) {
        request.set("seriesM3uEpisodeIds", std::move(ids));
        request.set("seriesTmdbId", *channel.tmdbId);
      }
    }
  }

  // The automatic swap is for the default launch off TV; a version picked by the user stays as it
  // is.
  if (page.tvMode || page.allVersionsChosen || page.selectedVariant) return request;
  // Only the title's own stream may be replaced; another address means the caller launches
  // something else.
  const bool own = channel.streamUrl == args.streamUrl;
  if (!own || !isRiskyMobilePlayback(channel.groupTitle, channel.name, channel.quality)) {
    return request;
  }
  const std::optional<QualityVariant> compatible = findMobileCompatibleVariant(page.variants);
  // Only a copy that plays on strictly more devices replaces the own row.
  if (!compatible || mobileCompatibilityRank(*compatible) >= mobileCompatibilityRank(channel)) {
    return request;
  }
  // Address and channel id change together, so the request names the copy that really plays;
  // title, resume position and the other entries stay.
  PlaybackRequest swapped = request;
  swapped.set("streamUrl", compatible->streamUrl);
  swapped.set("channelId", compatible->channelId);
  return swapped;
}

// Maps an episode's id to the request of the episode after it, across season borders. The last
// episode has no entry, and a single episode gives an empty map.
std::unordered_map<std::string, PlaybackRequestLink> buildM3uNextEpisodeChain(
    const EpisodesBySeason& episodes, std::string_view languageCode,
    const std::string& seriesChannelId) {
  std::vector<const Channel*> flat;
  for (const auto& [season, items] : episodes) {  // std::map: seasons ascending
    for (const Channel& item : items) flat.push_back(&item);
  }
  std::unordered_map<std::string, PlaybackRequestLink> chain;
  if (flat.empty()) return chain;
  chain.reserve(flat.size());
  const auto total = static_cast<int64_t>(flat.size());
  PlaybackRequestLink next;
  // Runs backwards because a node needs its successor finished. For E1 and E2, E2 is built first
  // without a successor, then E1 links to it and the map gets E1 to E2. Testing before the
  // decrement keeps the unsigned index from wrapping.
  for (size_t i = flat.size(); i-- > 0;) {
    const Channel& item = *flat[i];
    const bool addon = item.id.starts_with(kDetailAddonEpisodePrefix);
    auto node = std::make_shared<PlaybackRequest>();
    node->reserve(addon ? 8 : 4);
    // An add-on episode plays under the series' channel id and is told apart by "episodeId"; other
    // items are channels of their own.
    node->set("channelId", addon ? seriesChannelId : item.id);
    if (addon) {
      node->set("episodeId", item.id);
      if (item.episodeNumber) node->set("episodeNumber", *item.episodeNumber);
      if (item.seasonNumber) node->set("episodeSeason", *item.seasonNumber);
    }
    if (next) {
      node->setNextEpisode(next);
      chain[item.id] = next;
    }
    if (addon) node->set("seriesTotalEpisodeCount", total);
    node->set("streamUrl", item.streamUrl);
    node->set("title", item.localizedTitle(languageCode));
    // Passed on only once filled, since the preceding node and the map entry share this one
    // object.
    next = std::move(node);
  }
  return chain;
}

// "stremio:ep:tt1:2:5" gives id "tt1", season 2, episode 5. Parts after the fifth are ignored. A
// season or episode that is not a whole number is left unset, so callers must check both even when
// a result comes back.
std::optional<AddonEpisodeId> parseAddonEpisodeId(std::string_view id) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t colon = id.find(':', start);
    parts.push_back(id.substr(start, colon == id.npos ? id.npos : colon - start));
    if (colon == id.npos) break;
    start = colon + 1;
  }
  if (parts.size() < 5 || parts[0] != "stremio" || parts[1] != "ep") return std::nullopt;
  return AddonEpisodeId{.imdbId = std::string(parts[2]),
                        .season = parseWhole(parts[3]),
                        .episode = parseWhole(parts[4])};
}

// Either mark is enough to rule the version out, the one on the version or the one on its stream.
bool isPlayableAddonVersion(const QualityVariant& version) {
  const bool debrid =
      version.needsDebrid || (version.stremioStream && version.stremioStream->needsDebrid());
  return !debrid && !version.streamUrl.empty();
}

// Stream address, headers and subtitles come from the version; title, ids and episode data come
// from `args`. Absent values are omitted here, not set to null as in buildDetailPlayerExtra.
PlaybackRequest buildAddonStreamRequest(const QualityVariant& version, const AddonPlayArgs& args) {
  PlaybackRequest request;
  request.reserve(20);
  request.set("streamUrl", version.streamUrl);
  request.set("title", args.title);
  request.set("channelId", args.channelId);
  if (args.trackPreferenceScope) request.set("trackPreferenceScope", *args.trackPreferenceScope);
  request.set("stremioStream", true);
  request.set("stremioAddonName", version.sourceName);
  if (version.stremioStream) {
    const StremioBehaviorHints& hints = version.stremioStream->behaviorHints;
    if (hints.filename) request.set("stremioFilename", *hints.filename);
    if (hints.videoHash) request.set("stremioVideoHash", *hints.videoHash);
    if (hints.videoSize) request.set("stremioVideoSize", *hints.videoSize);
  }
  if (args.resumeSeconds && *args.resumeSeconds > kResumeFloorSeconds) {
    request.set("resumeSeconds", *args.resumeSeconds);
  }
  if (!version.headers.empty()) request.set("streamHeaders", version.headers);
  if (!version.stremioSubtitles.empty()) request.set("stremioSubtitles", version.stremioSubtitles);
  if (args.episodeId) request.set("episodeId", *args.episodeId);
  if (args.episodeSeason) request.set("episodeSeason", *args.episodeSeason);
  if (args.episodeNumber) request.set("episodeNumber", *args.episodeNumber);
  if (args.seriesTotalEpisodeCount) {
    request.set("seriesTotalEpisodeCount", *args.seriesTotalEpisodeCount);
  }
  if (args.seriesEpisodeKeys) request.set("seriesEpisodeKeys", *args.seriesEpisodeKeys);
  if (args.nextEpisode) request.setNextEpisode(args.nextEpisode);
  // An episode request always has a catalog, an empty one if the caller gave none; without an
  // episode id, a given catalog is not passed on.
  if (args.episodeId) {
    request.setEpisodeCatalog(args.episodeCatalog ? args.episodeCatalog
                                                  : std::make_shared<const EpisodeCatalog>());
  }
  return request;
}

}  // namespace ombrix
