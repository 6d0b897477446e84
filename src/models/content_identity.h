#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "models/batch_progress_entry.h"
#include "models/profile_state_scope.h"

namespace ombrix {

struct Channel;

// Who a catalogue item is, independently of its local row id, so that the
// backend recognises it across syncs and devices: a TMDB identity (id and
// type) for films and series that have one, and a source identity (source id
// and the item's reference inside that source) for what comes from a source.
struct ContentIdentity {
  std::optional<int64_t> tmdbId{};  // never set for live items by the builders
  std::optional<std::string> sourceId{};
  std::optional<std::string> sourceLocalRef{};
  std::optional<std::string> channelName{};
  std::string contentType;  // "live", "movie" or "series", as stored

  // A local catalogue row (`LocalChannel`): the TMDB id unless live, the
  // source pair only when both halves are non-empty, the cleaned name.
  template <typename Row>
  static ContentIdentity fromLocalChannel(const Row& row) {
    ContentIdentity identity;
    if (row.type != "live") identity.tmdbId = row.tmdbId;
    if (!row.sourceId.empty() && !row.sourceLocalRef.empty()) {
      identity.sourceId = row.sourceId;
      identity.sourceLocalRef = row.sourceLocalRef;
    }
    identity.channelName = row.cleanedName;
    identity.contentType = row.type;
    return identity;
  }
  static ContentIdentity fromChannel(const Channel& channel);

  // A TMDB id of at least 1 for a film or series.
  bool hasTmdb() const;
  // Both halves of the source pair, non-empty.
  bool hasSourceRef() const;

  // The body sent to the backend, in this order: "tmdb_id" and
  // "content_type" with a TMDB identity, else "channel_name" when named;
  // then "source_id" and "source_local_ref" with a source identity. Empty
  // when nothing applies.
  nlohmann::ordered_json toIdentityBody() const;

  friend bool operator==(const ContentIdentity&, const ContentIdentity&) = default;
};

// The reference of a channel inside its source, or none: none without a
// source; the stored reference when given; else a live item's Xtream id,
// stream URL or guide id, another item's guide id, Xtream id or stream URL
// (the first present and non-empty).
std::optional<std::string> channelSourceLocalRef(const Channel& channel);

// The completed-card keys of one profile: whether a poster card is shown as
// watched.
struct WatchedCardIdentityKeys {
  ProfileStateScope scope;
  std::set<std::string> ids;
  std::set<std::string> tmdbKeys;    // "<tmdb id>:<content type>"
  std::set<std::string> sourceKeys;  // "<source id>:<source-local ref>"
  // Figures by (source id, source-local ref); none after a failed load.
  std::optional<std::map<std::pair<std::string, std::string>, BatchProgressEntry>> progress;
  // The load failure; the sets are empty then.
  std::exception_ptr error;

  // By the card's id, else its TMDB key, else its source key.
  bool contains(const Channel& channel) const;

  friend bool operator==(const WatchedCardIdentityKeys&, const WatchedCardIdentityKeys&) = default;
};

}  // namespace ombrix
