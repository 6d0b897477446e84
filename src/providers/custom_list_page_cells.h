#pragma once

// The items of one custom list, page by page, and the hydration of list
// entries into playable items that the followed lists, the covers and the
// reorder snapshot share.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "models/channel.h"
#include "models/profile.h"
#include "models/profile_state_scope.h"
#include "models/resolved_subscription_item.h"
#include "providers/paged_list_notifier.h"
#include "providers/stremio_live_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// The loaded part of one list.
struct CustomListPage {
  ProfileStateScope loadedFor;
  std::vector<Channel> items;  // what to show, in list order, kids-filtered
  int64_t page = 1;            // the last page loaded
  bool hasMore = false;
  bool isLoadingMore = false;
  bool loadMoreFailed = false;
  // The hydrated entries of every loaded page, resolved or not (protocol 4
  // only).
  std::vector<ResolvedSubscriptionItem> entries;
  std::optional<std::string> orderToken;  // protocol 4 only

  std::optional<ProfileStateScope> scope() const { return loadedFor; }
};

// One list's items: GET /profiles/{p}/lists/{list}/items?limit=50&page=&v=,
// protocol 4 first ("v" 4); a build answered in an older protocol asks its
// later pages with "v" 3 at once, and a page-1 protocol-3 answer without
// "virtual_total" is asked again as protocol 2. Rebuilt at page 1 on a
// profile switch, a change of the profile's kids age or of the catalogue
// readiness, an item write, a reorder and an order conflict of `loadMore`.
//
// Thread affinity: the container's thread.
class CustomListPageNotifier : public PagedListNotifier<CustomListPage> {
 public:
  static constexpr int64_t kPageSize = 50;

  explicit CustomListPageNotifier(std::string listId) : listId_(std::move(listId)) {}
  QCoro::Task<CustomListPage> build(state::Ref& ref) override;

  // The next page, one at a time; a failure marks `loadMoreFailed` and keeps
  // what was loaded; another order token than page 1's reloads from page 1.
  // Never fails.
  QCoro::Task<void> loadMore();

 private:
  QCoro::Task<CustomListPage> fetchPage(int64_t page);
  QCoro::Task<CustomListPage> fetchLegacy(int64_t page, nlohmann::json answer, Profile profile,
                                          int64_t epoch, uint64_t generation);
  void startCoverWrite(const Profile& profile, int64_t epoch, int64_t total,
                       const std::vector<Channel>& items);

  std::string listId_;
  bool protocolFour_ = true;
};

extern const state::Family<state::AsyncNotifierProvider<CustomListPageNotifier>, std::string>
    customListPageProvider;

// The page as the detail screen reads it: a page of a scope that is no
// longer current reads as loading.
extern const state::Family<state::Provider<state::AsyncValue<CustomListPage>>, std::string>
    customListPageStateProvider;

// Fills in the entries' channels, same length and order: add-on live
// entries from the add-on live channels, the others without a channel from
// the local catalogue and the detail cache (the source reference only when
// its source is active), then the bare TMDB placeholders from backend
// detail. With `watcher`, the add-on map and the database are watched by
// that cell. Failures of the local lookups fail the call.
QCoro::Task<std::vector<ResolvedSubscriptionItem>> hydrateCustomListEntries(
    state::ProviderContainer& container, std::vector<ResolvedSubscriptionItem> entries,
    state::Ref* watcher = nullptr);

// Replaces the bare TMDB placeholders among `channels` with the title's
// backend detail (GET /profiles/{p}/detail/{type}/{id}, 8 s, stored in the
// detail cache), in batches of 4 requests started together; a failed one
// leaves its placeholder. Gives `channels` as they are when none is bare.
QCoro::Task<std::vector<Channel>> enrichBareTmdbChannels(state::ProviderContainer& container,
                                                         std::vector<Channel> channels,
                                                         std::optional<CancelToken> cancel = {});

// The add-on live channels by identity; empty when they cannot be read.
QCoro::Task<StremioLiveChannelsRef> extensionListChannels(state::ProviderContainer& container,
                                                          state::Ref* watcher = nullptr);

// The channels the current profile may see (the favourites' kids rule).
std::vector<Channel> applyListKidsFilter(state::ProviderContainer& container,
                                         std::vector<Channel> channels);

// The current profile's kids age: none for a profile that is not a kids
// profile (read, never watched).
std::optional<int64_t> listKidsAge(state::ProviderContainer& container);

}  // namespace ombrix
