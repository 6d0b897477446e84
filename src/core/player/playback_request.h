#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/player/player_enums.h"
#include "models/channel.h"
#include "runtime/router/route_extra.h"

namespace ombrix {

class PlaybackRequest;

// One episode or programme of a chain. Nodes are immutable once linked, so
// every request of a chain shares the tail after it.
using PlaybackRequestLink = std::shared_ptr<const PlaybackRequest>;
// A series' episode catalog: one flat request per episode, in play order.
using EpisodeCatalog = std::vector<PlaybackRequest>;
using EpisodeCatalogRef = std::shared_ptr<const EpisodeCatalog>;

// The playback request of the route "/player": the route's extra map with
// typed readers for its keys.
//
// Values are kept as the route's map expects them: texts std::string,
// flags bool, whole numbers int64_t, headers std::map<std::string,
// std::string>, "liveChannels" std::vector<Channel>, "seriesEpisodeKeys"
// and "seriesM3uEpisodeIds" std::vector<std::string>. "previousEpisode" and
// "nextEpisode" hold a PlaybackRequestLink, "episodeCatalog" an
// EpisodeCatalogRef. A key holding an empty value is present but null
// ("nextEpisode" null ends a chain). `get<T>` finds a value only when it was
// stored as exactly T, as std::any_cast does on the route's map.
//
// A request is a small sorted array of keys: texts, numbers, flags and links
// sit in place, other types in a std::any. Series build thousands of them,
// so a request costs one allocation plus its long texts, and keys set in
// ascending order cost no search.
//
// Copying a request copies its own values only: the chain and the catalog
// are shared. Destroying the last owner of a long chain frees it node by
// node, without recursion. Not thread-safe: a request and its chain belong
// to one thread at a time.
class PlaybackRequest {
 public:
  PlaybackRequest() = default;
  explicit PlaybackRequest(const RouteExtraMap& values);
  PlaybackRequest(const PlaybackRequest&) = default;
  PlaybackRequest(PlaybackRequest&&) noexcept = default;
  PlaybackRequest& operator=(const PlaybackRequest&) = default;
  // Releasing the old chain only moves links and compares keys.
  PlaybackRequest& operator=(PlaybackRequest&&) noexcept;  // NOLINT(bugprone-exception-escape)
  ~PlaybackRequest();

  // The request carried by a route's extra; none when it is not a map.
  static std::optional<PlaybackRequest> fromExtra(const std::any& extra);

  // The map to push with the route.
  RouteExtraMap toExtra() const;

  // Room for `count` keys without growing.
  void reserve(size_t count) { entries_.reserve(count); }
  size_t size() const { return entries_.size(); }

  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Present with a value (not absent, not null).
  bool hasValue(std::string_view key) const;
  // The value when it is of type T.
  template <typename T>
  const T* get(std::string_view key) const {
    const Value* value = find(key);
    if (!value) return nullptr;
    if constexpr (kHeldInPlace<T>) {
      return std::get_if<T>(value);
    } else {
      const auto* other = std::get_if<std::any>(value);
      return other ? std::any_cast<T>(other) : nullptr;
    }
  }
  // Stores `value` as its decayed type (a std::any is unwrapped first).
  template <typename T>
  void set(std::string_view key, T&& value) {
    put(key, toValue(std::forward<T>(value)));
  }
  void setNull(std::string_view key) { put(key, std::monostate()); }
  void erase(std::string_view key);

  // ---- Typed readers (a value of another type reads as absent) ----
  std::optional<std::string> text(std::string_view key) const;
  // Any number, truncated to a whole number.
  std::optional<int64_t> integer(std::string_view key) const;
  std::optional<bool> flag(std::string_view key) const;
  bool isTrue(std::string_view key) const { return flag(key).value_or(false); }

  std::string streamUrl() const { return text("streamUrl").value_or(std::string()); }
  std::string title() const { return text("title").value_or(std::string()); }
  std::optional<std::string> channelId() const { return text("channelId"); }
  std::optional<std::string> sourceId() const { return text("sourceId"); }
  bool isLive() const { return isTrue("isLive"); }
  // The stated type; any other text or none derives it from "isLive" and
  // "episodeId".
  PlaybackContentType contentType() const;
  // "trackPreferenceScope", else the channel shown of a live list, else
  // "channelId".
  std::optional<std::string> trackPreferenceScope() const;
  std::map<std::string, std::string> streamHeaders() const;
  std::vector<Channel> liveChannels() const;
  std::vector<std::string> textList(std::string_view key) const;
  int64_t catchupCorrectionSeconds() const {
    return integer("catchupCorrectionSeconds").value_or(0);
  }

  // ---- Neighbours and catalog ----
  PlaybackRequestLink previousEpisode() const;
  PlaybackRequestLink nextEpisode() const;
  EpisodeCatalogRef episodeCatalog() const;
  void setPreviousEpisode(PlaybackRequestLink previous);
  // A null link stores "nextEpisode" as null (the key stays present).
  void setNextEpisode(PlaybackRequestLink next);
  void setEpisodeCatalog(EpisodeCatalogRef catalog);
  // The number of requests reachable through "nextEpisode", this one excluded.
  size_t chainLength() const;

 private:
  // Null, the common types in place, anything else in a std::any (never
  // empty, never holding one of the types in place).
  using Value = std::variant<std::monostate, std::string, int64_t, bool, PlaybackRequestLink,
                             EpisodeCatalogRef, std::any>;
  template <typename T>
  static constexpr bool kHeldInPlace =
      std::is_same_v<T, std::string> || std::is_same_v<T, int64_t> || std::is_same_v<T, bool> ||
      std::is_same_v<T, PlaybackRequestLink> || std::is_same_v<T, EpisodeCatalogRef>;
  struct Entry {
    std::string key;
    Value value;
  };

  template <typename T>
  static Value toValue(T&& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, std::any>) {
      return unwrap(std::any(std::forward<T>(value)));
    } else if constexpr (std::is_same_v<D, std::monostate> || kHeldInPlace<D>) {
      return Value(std::in_place_type<D>, std::forward<T>(value));
    } else {
      return Value(std::in_place_type<std::any>, std::forward<T>(value));
    }
  }
  static Value unwrap(std::any value);
  const Value* find(std::string_view key) const;
  // Stores `value` under `key`. Keys set in ascending order only append.
  void put(std::string_view key, Value&& value);
  PlaybackRequestLink takeNextLink();

  std::vector<Entry> entries_;  // sorted by key, keys unique
};

}  // namespace ombrix
