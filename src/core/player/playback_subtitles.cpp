/*
 * Turns a played item into an add-on subtitle request and gathers the answers of the add-ons that
 * accept it. playbackSubtitles drives the road: it checks that some add-on lists subtitles, has
 * resolvePlaybackSubtitleRequest work out an IMDb id from the item's ids or through the two
 * lookups, then passes the request to collectStremioSubtitles. That one filters add-ons by
 * manifest, runs a fetchOne task for each and merges the results. No state is kept between calls;
 * the hashes at the end let both request types serve as keys.
 */
#include "core/player/playback_subtitles.h"

#include <regex>
#include <set>

#include <QUrl>

#include "core/stremio/stremio_addon_client.h"
#include "models/catalogue_content_type.h"
#include "models/json_fields.h"

namespace ombrix {
namespace {

using nlohmann::json;

// A value that is not an array holds nothing. An add-on that declares no types therefore matches
// no type, whereas missing prefixes in matchesPrefixes accept every id.
bool containsText(const json& list, const std::string& value) {
  if (!list.is_array()) return false;
  for (const auto& v : list)
    if (v.is_string() && v.get_ref<const std::string&>() == value) return true;
  return false;
}

// An empty array is not the same as a missing one: it accepts no id. With the prefixes ["tt"], the
// id "tt0944947:1:3" passes and "kitsu:1" does not.
bool matchesPrefixes(const json& prefixes, const std::string& id) {
  if (!prefixes.is_array()) return true;  // no prefixes: every id
  for (const auto& p : prefixes)
    if (p.is_string() && id.starts_with(p.get_ref<const std::string&>())) return true;
  return false;
}

// Answers a reference into the object, or to one shared null value when the key or the object is
// missing. The object passed in must outlive the reference, so don't call this on a temporary.
const json& field(const json& o, const char* key) {
  static const json none;
  if (!o.is_object()) return none;
  auto it = o.find(key);
  return it == o.end() ? none : *it;
}

}  // namespace

// Looks at resource names only, without type or id, so playbackSubtitles can ask it before the
// title is resolved.
bool SubtitleAddon::listsSubtitles() const {
  const json& resources = field(manifest, "resources");
  if (!resources.is_array()) return false;
  for (const auto& r : resources) {
    if (r.is_string() && r.get_ref<const std::string&>() == "subtitles") return true;
    if (r.is_object() && textMemberIfAny(r, "name") == "subtitles") return true;
  }
  return false;
}

// A resource is either a bare name or an object with its own limits. An entry that refuses the
// title does not end the search, because a later "subtitles" entry may accept it.
bool SubtitleAddon::providesSubtitles(const std::string& type, const std::string& id) const {
  const json& resources = field(manifest, "resources");
  if (!resources.is_array()) return false;
  for (const auto& r : resources) {
    const bool named = (r.is_string() && r.get_ref<const std::string&>() == "subtitles") ||
                       (r.is_object() && textMemberIfAny(r, "name") == "subtitles");
    if (!named) continue;
    // The types and the prefixes fall back separately: a resource with its own "types" but no
    // "idPrefixes" is checked against its own types and the manifest's prefixes.
    const json& types = r.is_object() && field(r, "types").is_array() ? field(r, "types")
                                                                      : field(manifest, "types");
    const json& prefixes = r.is_object() && field(r, "idPrefixes").is_array()
                               ? field(r, "idPrefixes")
                               : field(manifest, "idPrefixes");
    if (containsText(types, type) && matchesPrefixes(prefixes, id)) return true;
  }
  return false;
}

// A true answer also means that the optional holds a value; collectStremioSubtitles dereferences
// the url on the strength of that.
bool _isHttpSubtitle(const std::optional<std::string>& url) {
  if (!url) return false;
  const QUrl parsed(QString::fromStdString(*url), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  return scheme == "https" || scheme == "http";
}

QCoro::Task<std::optional<StremioSubtitleRequest>> resolvePlaybackSubtitleRequest(
    const PlaybackSubtitleRequest& request, const IdentityLookup& identityLookup,
    const ImdbLookup& imdbLookup) {
  if (request.isLive) co_return std::nullopt;
  // Working copies, because numbers found inside an id replace the ones in the request.
  std::optional<int> season = request.seasonNumber;
  std::optional<int> episode = request.episodeNumber;
  using Kind = CatalogueContentType;
  std::optional<Kind> type;
  // Any sign of an episode makes the item a series. Otherwise the type stays open until an id or
  // the identity settles it.
  if ((request.episodeId && !request.episodeId->empty()) || season || episode) type = Kind::series;

  // "stremio:ep:tt0944947:1:3" gives the id tt0944947, season 1 and episode 3. "imdb:tt0111161"
  // matches with both number groups empty. A bare "tt0111161" does not match and goes through the
  // lookups.
  static const std::regex kImdbForm(R"(^(?:imdb:|stremio:(?:ep:)?)(tt\d+)(?::(\d+):(\d+))?$)");
  std::optional<std::string> imdbId;
  // The episode id comes first, so its numbers win over those a channel id might carry.
  for (const std::optional<std::string>* candidate : {&request.episodeId, &request.channelId}) {
    if (!*candidate) continue;
    std::smatch m;
    if (!std::regex_match(**candidate, m, kImdbForm)) continue;
    imdbId = m[1].str();
    if (m[2].matched && m[3].matched) {
      // A number too large for int makes stoi throw; playbackSubtitles turns that into an empty
      // list.
      season = std::stoi(m[2].str());
      episode = std::stoi(m[3].str());
      type = Kind::series;
    }
    // An episode id without numbers is still a series, and then relies on the season and episode
    // of the request.
    if ((*candidate)->starts_with("stremio:ep:")) type = Kind::series;
    break;
  }

  if (!imdbId) {
    if (!request.channelId || request.channelId->empty()) co_return std::nullopt;
    std::string channelId = *request.channelId;
    std::optional<std::string> typeHint;
    if (type) typeHint = std::string(toName(*type));
    const json identity = co_await identityLookup(channelId, typeHint);
    const json& contentType = field(identity, "content_type");
    // Any other text than the three kinds reads as none, which no request takes.
    const auto identityType = contentType.is_string()
                                  ? catalogueContentTypeFromName(contentType.get<std::string>())
                                  : std::nullopt;
    if (identityType == Kind::live) co_return std::nullopt;
    // A series known from the request stands, whatever the identity says; only an open type is
    // filled in from it.
    if (type != Kind::series && contentType.is_string()) type = identityType;
    const json& tmdb = field(identity, "tmdb_id");
    if (!tmdb.is_number_integer() || tmdb.get<int64_t>() < 1) co_return std::nullopt;
    if (!isMovieOrSeries(type)) co_return std::nullopt;
    // Checked before the second lookup, so that none is made for an episode that cannot be named.
    // Season 0 is allowed, while episodes count from 1.
    if (type == Kind::series && (!season || *season < 0 || !episode || *episode < 1))
      co_return std::nullopt;
    std::string lookupType(toName(*type));
    imdbId = co_await imdbLookup(tmdb.get<int64_t>(), lookupType);
  }

  // The lookup may answer an empty text when it knows no id, and that ends here as no request.
  static const std::regex kImdbId(R"(^tt\d+$)");
  if (!std::regex_match(*imdbId, kImdbId)) co_return std::nullopt;
  // Still open only when an id in the request matched and nothing pointed to an episode.
  if (!type) type = Kind::movie;
  StremioSubtitleRequest out{std::string(toName(*type)), *imdbId, request.filename,
                             request.videoHash, request.videoSize};
  if (*type == Kind::movie) co_return out;
  // Repeats the number check for ids taken straight from the request, which skipped the one in the
  // lookup branch. tt0944947 with season 1 and episode 3 becomes "tt0944947:1:3".
  if (*type == Kind::series && season && *season >= 0 && episode && *episode >= 1) {
    out.id = *imdbId + ":" + std::to_string(*season) + ":" + std::to_string(*episode);
    co_return out;
  }
  co_return std::nullopt;
}

namespace {

// Takes its parameters by value: the copies live in the coroutine's frame for as long as the fetch
// is waiting.
QCoro::Task<std::vector<StremioSubtitle>> fetchOne(AddonSubtitleFetch fetch, SubtitleAddon addon,
                                                   StremioSubtitleRequest request) {
  std::vector<StremioSubtitle> named;
  try {
    const auto answer = co_await fetch(addon, request);
    for (StremioSubtitle s : answer) {
      s.addonName = addon.name;
      named.push_back(std::move(s));
    }
  } catch (...) {
    // A failing add-on contributes nothing; the others still count.
  }
  co_return named;
}

}  // namespace

QCoro::Task<std::vector<StremioSubtitle>> collectStremioSubtitles(
    const std::vector<SubtitleAddon>& addons, const StremioSubtitleRequest& request,
    const AddonSubtitleFetch& fetch) {
  if (request.id.empty()) co_return std::vector<StremioSubtitle>{};
  // Tasks start at once: every add-on is asked at the same time.
  std::vector<QCoro::Task<std::vector<StremioSubtitle>>> running;
  for (const auto& addon : addons)
    if (addon.providesSubtitles(request.type, request.id))
      running.push_back(fetchOne(fetch, addon, request));
  std::vector<StremioSubtitle> kept;
  std::set<std::string> seen;
  // Awaited in the order they were started, so a fast add-on late in the list cannot move ahead of
  // a slow one before it.
  for (auto& task : running) {
    const auto answer = co_await task;
    for (const auto& s : answer) {
      if (!_isHttpSubtitle(s.url)) continue;
      // The zero character keeps url and language apart in the key. A missing language counts as
      // an empty one, and the first add-on to offer a pair keeps it.
      if (!seen.insert(*s.url + '\0' + s.lang.value_or("")).second) continue;
      kept.push_back(s);
    }
  }
  co_return kept;
}

QCoro::Task<std::vector<StremioSubtitle>> playbackSubtitles(
    const PlaybackSubtitleRequest& request, const std::vector<SubtitleAddon>& addons,
    const IdentityLookup& identityLookup, const ImdbLookup& imdbLookup,
    const AddonSubtitleFetch& fetch) {
  if (request.isLive) co_return std::vector<StremioSubtitle>{};
  // Covers the lookups as well as the fetches. The final co_await has to stay inside the block, or
  // a failure while collecting would reach the caller.
  try {
    bool any = false;
    for (const auto& a : addons) any = any || a.listsSubtitles();
    if (!any) co_return std::vector<StremioSubtitle>{};
    const auto resolved =
        co_await resolvePlaybackSubtitleRequest(request, identityLookup, imdbLookup);
    if (!resolved) co_return std::vector<StremioSubtitle>{};
    co_return co_await collectStremioSubtitles(addons, *resolved, fetch);
  } catch (...) {
    co_return std::vector<StremioSubtitle>{};
  }
}

QCoro::Task<std::vector<StremioSubtitle>> fetchAddonSubtitles(
    StremioAddonClient& client, const SubtitleAddon& addon, const StremioSubtitleRequest& request) {
  return client.fetchSubtitles(addon.transportUrl, request.type, request.id, request.filename,
                               request.videoHash, request.videoSize);
}

}  // namespace ombrix

namespace ombrix {
namespace {

// The shifts of the running seed make the order of the fields count, so equal values in swapped
// fields normally give different hashes.
template <typename T>
void combineHash(size_t& seed, const T& value) {
  seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace
}  // namespace ombrix

// Must agree with operator==: a field added to the struct belongs here too, and equal requests
// must always hash alike.
size_t std::hash<ombrix::StremioSubtitleRequest>::operator()(
    const ombrix::StremioSubtitleRequest& r) const noexcept {
  size_t seed = 0;
  ombrix::combineHash(seed, r.type);
  ombrix::combineHash(seed, r.id);
  ombrix::combineHash(seed, r.filename);
  ombrix::combineHash(seed, r.videoHash);
  ombrix::combineHash(seed, r.videoSize);
  return seed;
}

size_t std::hash<ombrix::PlaybackSubtitleRequest>::operator()(
    const ombrix::PlaybackSubtitleRequest& r) const noexcept {
  size_t seed = 0;
  ombrix::combineHash(seed, r.channelId);
  ombrix::combineHash(seed, r.episodeId);
  ombrix::combineHash(seed, r.seasonNumber);
  ombrix::combineHash(seed, r.episodeNumber);
  ombrix::combineHash(seed, r.isLive);
  ombrix::combineHash(seed, r.filename);
  ombrix::combineHash(seed, r.videoHash);
  ombrix::combineHash(seed, r.videoSize);
  return seed;
}
