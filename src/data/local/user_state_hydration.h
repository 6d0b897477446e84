#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "data/local/app_database.h"
#include "models/channel.h"

namespace ombrix {

// The item that stands for one stored favourite, list or history entry.
struct HydratedChannel {
  Channel channel;
};

// What a stored user-state entry knows of its item. A TMDB id of 0 or less and
// an empty content type mean none.
struct UserStateEntry {
  std::optional<std::string> sourceId;
  std::optional<std::set<std::string>> activeSourceIds;  // null: unavailable
  std::optional<std::string> sourceLocalRef;
  int64_t tmdbId = 0;
  std::string contentType;
  std::optional<std::string> channelName;
};

// Turns a stored entry back into a `Channel`, in this order: the exact local
// row (source id + reference, on an active source, TMDB id agreeing); for a
// film or series with a TMDB id, a local copy on an active source, else an item
// from the fresh cached title details (30 days), else a bare TMDB item; for a
// live entry, the visible live row whose group key, search name or lower-cased
// cleaned name equals the folded channel name. Null when nothing matches.
// Reads only (one read job); errors of the database and malformed cached
// details (a key of the wrong kind) fail the call.
QCoro::Task<std::optional<Channel>> resolveVirtualUserStateChannel(AppDatabase& db,
                                                                   UserStateEntry entry,
                                                                   Clock& clock = Clock::system());

// The same for many entries in one read job, in entry order.
QCoro::Task<std::vector<std::optional<Channel>>> resolveVirtualUserStateChannels(
    AppDatabase& db, std::vector<UserStateEntry> entries, Clock& clock = Clock::system());

// A title known by its TMDB id as an item: id "tmdb:<id>", no source, the
// name "TMDB <id>" unless `details` (a title-detail object) give a title
// (the French one first), with the details' artwork, overview, rating and
// year. Throws TypeError for a detail key of the wrong kind.
Channel tmdbTitleChannel(int64_t tmdbId, const std::string& type,
                         const std::optional<nlohmann::json>& details, const DateTime& createdAt);

// The list form used by the favourites decoder: each item wrapped unchanged.
QCoro::Task<std::vector<std::optional<HydratedChannel>>> hydrateUserStateChannels(
    std::vector<Channel> items);

}  // namespace ombrix
