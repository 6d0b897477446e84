#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/player/player_enums.h"
#include "core/router/route_extra.h"
#include "models/channel.h"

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
// Values are stored as the route's map expects them: texts std::string,
// flags bool, whole numbers int64_t, headers std::map<std::string,
// std::string>, "liveChannels" std::vector<Channel>, "seriesEpisodeKeys"
// and "seriesM3uEpisodeIds" std::vector<std::string>. "previousEpisode" and
// "nextEpisode" hold a PlaybackRequestLink, "episodeCatalog" an
// EpisodeCatalogRef. A key holding an empty value is present but null
// ("nextEpisode" null ends a chain).
//
// Copying a request copies its own map only: the chain and the catalog are
// shared. Destroying the last owner of a long chain frees it node by node,
// without recursion. Not thread-safe: a request and its chain belong to the
// UI thread.
class PlaybackRequest {
 public:
  PlaybackRequest() = default;
  explicit PlaybackRequest(RouteExtraMap values) : values_(std::move(values)) {}
  PlaybackRequest(const PlaybackRequest&) = default;
  PlaybackRequest(PlaybackRequest&&) noexcept = default;
  PlaybackRequest& operator=(const PlaybackRequest&) = default;
  PlaybackRequest& operator=(PlaybackRequest&&) noexcept;
  ~PlaybackRequest();

  // The request carried by a route's extra; none when it is not a map.
  static std::optional<PlaybackRequest> fromExtra(const std::any& extra);

  const RouteExtraMap& values() const { return values_; }
  // The map to push with the route.
  RouteExtraMap toExtra() const { return values_; }

  bool contains(const std::string& key) const { return values_.contains(key); }
  // Present with a value (not absent, not null).
  bool hasValue(const std::string& key) const;
  // The value when it is of type T.
  template <typename T>
  const T* get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  void set(const std::string& key, std::any value) { values_[key] = std::move(value); }
  void setNull(const std::string& key) { values_[key] = std::any(); }
  void erase(const std::string& key) { values_.erase(key); }

  // ---- Typed readers (a value of another type reads as absent) ----
  std::optional<std::string> text(const std::string& key) const;
  // Any number, truncated to a whole number.
  std::optional<int64_t> integer(const std::string& key) const;
  std::optional<bool> flag(const std::string& key) const;
  bool isTrue(const std::string& key) const { return flag(key).value_or(false); }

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
  std::vector<std::string> textList(const std::string& key) const;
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
  PlaybackRequestLink takeNextLink();

  RouteExtraMap values_;
};

}  // namespace ombrix
