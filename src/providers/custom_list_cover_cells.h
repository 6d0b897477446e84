#pragma once

// The cover of a list card: the list's preview image for a profile that is
// not a kids profile, else the image of the first item the profile may see,
// cached per profile, list and kids age with the item count it was found
// for.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/async_mutex.h"
#include "models/channel.h"
#include "models/custom_list.h"
#include "models/profile.h"
#include "runtime/state/state.h"

namespace ombrix {

// A list and the item count its cover belongs to.
struct CustomListCoverKey {
  std::string listId;
  int64_t itemCount = 0;
  bool operator==(const CustomListCoverKey&) const = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::CustomListCoverKey> {
  size_t operator()(const ombrix::CustomListCoverKey& key) const {
    return std::hash<std::string>{}(key.listId) ^ (std::hash<int64_t>{}(key.itemCount) << 1);
  }
};

namespace ombrix {

// "cache:custom_list_cover:<profile>:<list>:" + the kids age of a kids
// profile, else "adult".
std::string customListCoverCacheKey(const std::string& profileId, const std::string& listId,
                                    std::optional<int64_t> kidsAge);

// Whether a profile gets a device cover: not a kids profile, or one with a
// kids age above 0.
bool customListCoverEligible(const Profile& profile);

// The cover cached for the list at this item count, or none (any failure).
extern const state::Family<state::FutureProvider<std::optional<std::string>>, CustomListCoverKey>
    cachedCustomListCoverProvider;

// The one lock every cover probe of the container takes in turn.
extern const state::Provider<std::shared_ptr<AsyncMutex>> customListCoverProbeMutexProvider;

// A probe of the list's first 3 entries (protocol 4, 5 s), one probe at a
// time: the first image the profile may see, stored under the cover key;
// none (nothing stored) when no entry gives one or anything fails. Gives up
// when its card goes, the profile or epoch changes or its kids settings do.
extern const state::Family<state::FutureProvider<std::optional<std::string>>, CustomListCoverKey>
    customListCoverProbeProvider;

// The cover URL of `list` for the view whose build `ref` is: watches what it
// reads, so the view rebuilds when the answer changes. `allowProbe` false
// stops at the cached cover.
std::optional<std::string> watchCustomListCover(state::Ref& ref, const CustomList& list,
                                                bool allowProbe = true);

// The page notifier's cover write after page 1: [total, first image of
// `items` or null] under the key of `profile`, then the cached cover cell of
// (list, total) refreshed; skipped when the scope or the kids settings
// moved on. Never fails.
QCoro::Task<void> cacheCustomListCover(state::ProviderContainer& container, std::string listId,
                                       Profile profile, int64_t epoch, int64_t total,
                                       std::vector<Channel> items);

// An item's cover candidate: its TMDB poster, else its cover, else its logo.
std::optional<std::string> listItemImage(const Channel& channel);

}  // namespace ombrix
