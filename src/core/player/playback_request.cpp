/*
 * Keeps a playback request as an array sorted by key and answers typed questions about it.
 * Lookups, writes and removals share one ordering, which keeps their binary searches valid. Values
 * arriving as std::any pass through unwrap, which decides how they are held, and toExtra turns
 * them back into the route's map. Move assignment, the destructor and setNextEpisode first detach
 * the "nextEpisode" link and then let releaseChain free the nodes nobody else holds.
 */
#include "core/player/playback_request.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

namespace {

constexpr std::string_view kNextEpisode = "nextEpisode";

// The order of std::string, deciding on the first character where it can:
// keys mostly differ there, and requests compare keys on every write.
bool keyLess(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a[0] != b[0]) {
    // std::string compares its characters as unsigned, so a byte such as 0xC3 must sort after 'z'
    // even where char is signed. Otherwise this order would differ from that of the route's map.
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
  }
  return a < b;
}

// Releases a chain whose head we own, node by node: each node's own link is
// cut before the node goes, so no destructor runs into the next one.
void releaseChain(PlaybackRequestLink link, PlaybackRequestLink (*takeNext)(PlaybackRequest&)) {
  // Stops at the first node that has another owner: that owner still needs the node and the tail
  // behind it, so here only our reference is dropped.
  while (link && link.use_count() == 1) {
    // The only owner may change the node: it was made non-const and nothing
    // else can observe it any more.
    auto& node = const_cast<PlaybackRequest&>(*link);
    PlaybackRequestLink after = takeNext(node);
    link = std::move(after);
  }
}

}  // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): see the declaration
PlaybackRequest& PlaybackRequest::operator=(PlaybackRequest&& other) noexcept {
  if (this != &other) {
    // Detached before entries_ is replaced, since the link lives in those entries. The
    // self-assignment test above keeps a request from cutting its own chain here.
    PlaybackRequestLink old = takeNextLink();
    entries_ = std::move(other.entries_);
    releaseChain(std::move(old), [](PlaybackRequest& r) { return r.takeNextLink(); });
  }
  return *this;
}

PlaybackRequest::~PlaybackRequest() {
  releaseChain(takeNextLink(), [](PlaybackRequest& r) { return r.takeNextLink(); });
}

PlaybackRequest::PlaybackRequest(const RouteExtraMap& values) {
  entries_.reserve(values.size());
  // The map is sorted by the same order.
  for (const auto& [key, value] : values) entries_.push_back({key, unwrap(value)});
}

PlaybackRequestLink PlaybackRequest::takeNextLink() {
  // Runs as every request goes: a scan for links beats a search by key.
  for (Entry& e : entries_) {
    auto* link = std::get_if<PlaybackRequestLink>(&e.value);
    if (link && e.key == kNextEpisode) {
      PlaybackRequestLink out = std::move(*link);
      // The key stays present as null, so the array keeps its size and order.
      e.value = std::monostate();
      return out;
    }
  }
  return nullptr;
}

// Gives each type held in place its own variant alternative, because get<T> looks for those types
// only there. Other types, such as int or double, stay inside the std::any, and an empty std::any
// becomes null.
PlaybackRequest::Value PlaybackRequest::unwrap(std::any value) {
  if (!value.has_value()) return std::monostate();
  if (auto* v = std::any_cast<std::string>(&value)) return std::move(*v);
  if (auto* v = std::any_cast<int64_t>(&value)) return *v;
  if (auto* v = std::any_cast<bool>(&value)) return *v;
  if (auto* v = std::any_cast<PlaybackRequestLink>(&value)) return std::move(*v);
  if (auto* v = std::any_cast<EpisodeCatalogRef>(&value)) return std::move(*v);
  return Value(std::in_place_type<std::any>, std::move(value));
}

const PlaybackRequest::Value* PlaybackRequest::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return keyLess(e.key, k); });
  // lower_bound gives the first key not less than the wanted one, so equality must still be
  // checked. The pointer refers into entries_ and must not be used after a later put or erase.
  return it != entries_.end() && it->key == key ? &it->value : nullptr;
}

void PlaybackRequest::put(std::string_view key, Value&& value) {
  // A key greater than the last one can be appended without breaking the order. With "a" and "c"
  // stored, "d" is appended, while "b" takes the search below and is inserted before "c". A key
  // already present has its value replaced, so keys stay unique.
  if (entries_.empty() || keyLess(entries_.back().key, key)) {
    entries_.push_back(Entry{std::string(key), std::move(value)});
    return;
  }
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return keyLess(e.key, k); });
  if (it != entries_.end() && it->key == key) {
    it->value = std::move(value);
  } else {
    entries_.insert(it, Entry{std::string(key), std::move(value)});
  }
}

void PlaybackRequest::erase(std::string_view key) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return keyLess(e.key, k); });
  if (it != entries_.end() && it->key == key) entries_.erase(it);
}

RouteExtraMap PlaybackRequest::toExtra() const {
  RouteExtraMap map;
  for (const Entry& e : entries_) {
    // Null becomes an empty std::any under its key, which the constructor reads back as null, so a
    // present but null key survives the round trip.
    std::any value = std::visit(
        [](const auto& v) -> std::any {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::monostate>) {
            return std::any();
          } else {
            return v;  // a std::any copies as itself
          }
        },
        e.value);
    // Entries come in the map's own order, so the end is the right hint for each insertion.
    map.emplace_hint(map.end(), e.key, std::move(value));
  }
  return map;
}

std::optional<PlaybackRequest> PlaybackRequest::fromExtra(const std::any& extra) {
  // The pointer form of any_cast gives null for another type or an empty extra instead of
  // throwing. An extra may also hold a PlaybackRequest directly; its copy shares the chain and the
  // catalog.
  if (const auto* map = std::any_cast<RouteExtraMap>(&extra)) return PlaybackRequest(*map);
  if (const auto* request = std::any_cast<PlaybackRequest>(&extra)) return *request;
  return std::nullopt;
}

bool PlaybackRequest::hasValue(std::string_view key) const {
  const Value* value = find(key);
  return value && !std::holds_alternative<std::monostate>(*value);
}

std::optional<std::string> PlaybackRequest::text(std::string_view key) const {
  if (const auto* v = get<std::string>(key)) return *v;
  return std::nullopt;
}

std::optional<int64_t> PlaybackRequest::integer(std::string_view key) const {
  if (const auto* v = get<int64_t>(key)) return *v;
  if (const auto* v = get<int>(key)) return *v;
  if (const auto* v = get<double>(key)) {
    // Converting a double outside the int64_t range is undefined, so NaN, infinities and
    // magnitudes from 9.2e18, just below 2^63, read as none. Within the range the fraction is
    // dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(*v) || std::abs(*v) >= 9.2e18) return std::nullopt;
    return static_cast<int64_t>(std::trunc(*v));
  }
  return std::nullopt;
}

std::optional<bool> PlaybackRequest::flag(std::string_view key) const {
  if (const auto* v = get<bool>(key)) return *v;
  return std::nullopt;
}

PlaybackContentType PlaybackRequest::contentType() const {
  if (auto stated = text("playbackContentType")) {
    if (*stated == "live") return PlaybackContentType::live;
    if (*stated == "movie") return PlaybackContentType::movie;
    if (*stated == "series") return PlaybackContentType::series;
    if (*stated == "replay") return PlaybackContentType::replay;
  }
  if (isLive()) return PlaybackContentType::live;
  // A null "episodeId" counts as absent, so such a request is a movie unless it is live or states
  // its type.
  if (hasValue("episodeId")) return PlaybackContentType::series;
  return PlaybackContentType::movie;
}

std::optional<std::string> PlaybackRequest::trackPreferenceScope() const {
  if (auto scope = text("trackPreferenceScope")) return scope;
  if (isLive()) {
    // A pointer to the stored list, which avoids copying all channels just to read one id.
    const auto channels = get<std::vector<Channel>>("liveChannels");
    const auto index = integer("liveInitialIndex");
    // The sign is tested before the cast, as a negative index would become a huge size_t. With
    // three channels, index 2 gives the third one's id, while index 3 falls back to the channel
    // id.
    if (channels && index && *index >= 0 && static_cast<size_t>(*index) < channels->size()) {
      return (*channels)[static_cast<size_t>(*index)].id;
    }
  }
  return channelId();
}

std::map<std::string, std::string> PlaybackRequest::streamHeaders() const {
  if (const auto* v = get<std::map<std::string, std::string>>("streamHeaders")) return *v;
  return {};
}

std::vector<Channel> PlaybackRequest::liveChannels() const {
  if (const auto* v = get<std::vector<Channel>>("liveChannels")) return *v;
  return {};
}

std::vector<std::string> PlaybackRequest::textList(std::string_view key) const {
  if (const auto* v = get<std::vector<std::string>>(key)) return *v;
  return {};
}

PlaybackRequestLink PlaybackRequest::previousEpisode() const {
  if (const auto* v = get<PlaybackRequestLink>("previousEpisode")) return *v;
  return nullptr;
}

PlaybackRequestLink PlaybackRequest::nextEpisode() const {
  if (const auto* v = get<PlaybackRequestLink>(kNextEpisode)) return *v;
  return nullptr;
}

EpisodeCatalogRef PlaybackRequest::episodeCatalog() const {
  if (const auto* v = get<EpisodeCatalogRef>("episodeCatalog")) return *v;
  return nullptr;
}

void PlaybackRequest::setPreviousEpisode(PlaybackRequestLink previous) {
  put("previousEpisode", std::move(previous));
}

void PlaybackRequest::setNextEpisode(PlaybackRequestLink next) {
  PlaybackRequestLink old = takeNextLink();
  if (next) {
    put(kNextEpisode, std::move(next));
  } else {
    put(kNextEpisode, std::monostate());
  }
  // Released only after the new link is stored. If the new link is a later node of the old chain,
  // the entry now owns it too, so the release frees the nodes before it and stops there.
  releaseChain(std::move(old), [](PlaybackRequest& r) { return r.takeNextLink(); });
}

void PlaybackRequest::setEpisodeCatalog(EpisodeCatalogRef catalog) {
  put("episodeCatalog", std::move(catalog));
}

size_t PlaybackRequest::chainLength() const {
  size_t n = 0;
  // Walks the whole chain, so the cost grows with its length, and the chain must not loop. For
  // three linked episodes the first gives 2 and the last gives 0.
  for (PlaybackRequestLink link = nextEpisode(); link; link = link->nextEpisode()) ++n;
  return n;
}

}  // namespace ombrix
