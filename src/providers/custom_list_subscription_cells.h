#pragma once

// Lists the profile follows: the followed lists, the public preview of a
// shared list, the items of one followed list resolved against the
// profile's own catalogue, and the sharing and following actions.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/custom_list.h"
#include "models/profile_state_scope.h"
#include "models/resolved_subscription_item.h"
#include "providers/paged_list_notifier.h"
#include "runtime/state/container_handle.h"
#include "runtime/state/state.h"

namespace ombrix {

// GET /profiles/{p}/subscriptions/ ({"subscriptions"}), in reply order;
// kept while the application runs, rebuilt on a profile switch.
extern const state::FutureProvider<ProfileScopedList<CustomListSubscription>> subscriptionsProvider;
// The followed lists as views read them (another scope reads as loading).
extern const state::Provider<state::AsyncValue<ProfileScopedList<CustomListSubscription>>>
    subscriptionsStateProvider;

// The loaded part of one followed list.
struct SubscriptionItemsPage {
  ProfileStateScope loadedFor;
  std::vector<ResolvedSubscriptionItem> items;
  int64_t page = 1;
  bool hasMore = false;
  bool isLoadingMore = false;
  bool loadMoreFailed = false;
  std::optional<std::string> orderToken;  // version 4 replies only

  std::optional<ProfileStateScope> scope() const { return loadedFor; }
};

// One followed list's entries: GET /profiles/{p}/subscriptions/{list}/items
// (limit 50, "v" 4), each entry resolved in turn (add-on live channels, else
// the profile's own catalogue; unresolved ones keep the service's
// `available`), bare TMDB placeholders enriched 4 at a time.
//
// Thread affinity: the container's thread.
class SubscriptionItemsNotifier : public PagedListNotifier<SubscriptionItemsPage> {
 public:
  static constexpr int64_t kPageSize = 50;

  explicit SubscriptionItemsNotifier(std::string sourceListId)
      : sourceListId_(std::move(sourceListId)) {}
  QCoro::Task<SubscriptionItemsPage> build(state::Ref& ref) override;
  // The next page, one at a time; failures go into the state; another order
  // token than page 1's reloads from page 1.
  QCoro::Task<void> loadMore();

 private:
  QCoro::Task<SubscriptionItemsPage> fetchPage(int64_t page);

  std::string sourceListId_;
};

extern const state::Family<state::AsyncNotifierProvider<SubscriptionItemsNotifier>, std::string>
    subscriptionItemsProvider;
extern const state::Family<state::Provider<state::AsyncValue<SubscriptionItemsPage>>, std::string>
    subscriptionItemsStateProvider;

// GET /public/lists/shared/{token} ({"list"}): needs no profile and sends
// no credentials, so it works signed out too.
extern const state::Family<state::FutureProvider<SharedListPreview>, std::string>
    sharedListPreviewProvider;

// Share a list, revoke its share, follow a shared list by its token and
// unfollow it. Each is refused while the backend is degraded
// (OfflineActionException, before any request) and invalidates its cell
// only after the answer.
//
// Thread affinity: the container's thread.
class CollaborativeListActions {
 public:
  explicit CollaborativeListActions(state::ContainerHandle container)
      : container_(std::move(container)) {}

  // POST .../lists/{list}/share; the shared list (its share token set).
  QCoro::Task<CustomList> shareList(std::string listId);
  // DELETE .../lists/{list}/share.
  QCoro::Task<void> revokeShare(std::string listId);
  // POST .../subscriptions/ {"share_token"}.
  QCoro::Task<void> subscribe(std::string shareToken);
  // DELETE .../subscriptions/{source list}.
  QCoro::Task<void> unsubscribe(std::string sourceListId);

 private:
  state::ContainerHandle container_;
};

extern const state::Provider<std::shared_ptr<CollaborativeListActions>>
    collaborativeListActionsProvider;

}  // namespace ombrix
