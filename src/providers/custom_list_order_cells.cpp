/*
 * Loads the order of the profile's lists, or of one list's items, and writes a changed order back.
 * A load returns a snapshot of the profile id, the rows and the backend's order token; save sends
 * that token with the new ids and turns a 409 answer into CustomListOrderConflict. Loads call
 * checkProfile after they wait, so a profile switch ends them with an error, and save compares the
 * profile id before it sends. A successful save invalidates the cells that depend on the order.
 */
#include "providers/custom_list_order_cells.h"

#include <unordered_set>

#include "base/errors/errors.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/lists/list_order.h"
#include "models/custom_list.h"
#include "models/rules/kids_filter.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/boot_sync_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/custom_list_cover_cells.h"
#include "providers/custom_list_page_cells.h"
#include "providers/custom_list_subscription_cells.h"
#include "providers/profile_cells.h"
#include "runtime/http/ordered_json_body.h"

namespace ombrix {

const state::Provider<std::shared_ptr<CustomListOrderActions>> customListOrderActionsProvider(
    [](state::Ref& ref) {
      return std::make_shared<CustomListOrderActions>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("customListOrderActionsProvider"));

namespace {

using nlohmann::json;

// An order token from the HTTP cache could be older than the order the backend holds and make the
// later save conflict. The request is marked before it is moved into send.
QCoro::Task<json> readUncached(std::shared_ptr<BackendClient> client, http::HttpRequest request) {
  CacheService::noCache(request);
  auto sending = client->send(std::move(request));
  http::HttpResponse response = co_await std::move(sending);
  auto decoding = BackendClient::json(std::move(response));
  co_return co_await std::move(decoding);
}

std::string orderListsPath(const std::string& profileId) {
  return "/profiles/" + encodePathSegment(profileId) + "/lists/";
}

bool isVersionFour(const json& answer) {
  const auto it = answer.find("version");
  return it != answer.end() && it->is_number() && it->get<double>() == 4;
}

// Reads the future once instead of watching it, since the actions are not a cell that gets
// rebuilt; a profile that is still loading is waited for.
QCoro::Task<Profile> awaitProfile(state::ProviderContainer& container) {
  auto reading = container.read(currentProfileProvider.future());
  co_return co_await std::move(reading);
}

}  // namespace

// Compares the kids settings as well as the id because loadItems marks rows by them: an age
// changed from 7 to 12 under the same id must fail the load. A container that has gone counts as a
// changed profile.
QCoro::Task<void> CustomListOrderActions::checkProfile(Profile profile) {
  const state::ContainerHandle handle = container_;
  if (!handle.isAlive()) throw StateError("profile_changed");
  auto reading = awaitProfile(handle.get());
  const Profile now = co_await std::move(reading);
  if (now.id != profile.id || now.isKids != profile.isKids || now.kidsAge != profile.kidsAge) {
    throw StateError("profile_changed");
  }
}

QCoro::Task<CustomListOrderSnapshot> CustomListOrderActions::loadLists() {
  const state::ContainerHandle handle = container_;
  Profile profile;
  {
    auto reading = awaitProfile(handle.get());
    profile = co_await std::move(reading);
  }
  json answer;
  {
    auto reading = readUncached(handle.get().read(backendClientProvider),
                                http::HttpRequest::get(orderListsPath(profile.id)));
    answer = co_await std::move(reading);
  }
  {
    // Comes before the answer is judged, so a profile switched during the request is reported as
    // that and not as a backend without ordering.
    auto checking = checkProfile(profile);
    co_await std::move(checking);
  }
  if (!answer.is_object()) throw TypeError("lists order: not an object");
  const auto supported = answer.find("reorder_supported");
  const auto token = answer.find("order_token");
  // Both the value true and a string token are needed; without a token, save would have nothing to
  // send as "order_token".
  if (supported == answer.end() || !supported->is_boolean() || !supported->get<bool>() ||
      token == answer.end() || !token->is_string()) {
    throw CustomListOrderUnsupported();
  }
  CustomListOrderSnapshot snapshot;
  snapshot.profileId = profile.id;
  snapshot.orderToken = token->get<std::string>();
  for (const CustomList& list : decodeCustomLists(answer)) {
    snapshot.entries.push_back(CustomListOrderEntry{.id = list.id,
                                                    .title = list.name,
                                                    .imageUrl = list.previewImageUrl,
                                                    .available = true,
                                                    .channel = std::nullopt});
  }
  co_return snapshot;
}

// Gathers all pages, checks them as a whole, then hydrates and labels the rows. Part of a list
// would not do, since save checks the new ids against the full snapshot.
QCoro::Task<CustomListOrderSnapshot> CustomListOrderActions::loadItems(std::string listId) {
  const state::ContainerHandle handle = container_;
  Profile profile;
  {
    auto reading = awaitProfile(handle.get());
    profile = co_await std::move(reading);
  }
  if (!handle.get().read(bootSyncCompletedProvider)) {
    auto waiting = handle.get().read(bootSyncTriggerProvider.future());
    co_await std::move(waiting);
  }
  {
    auto checking = checkProfile(profile);
    co_await std::move(checking);
  }
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  const std::string path = orderListsPath(profile.id) + encodePathSegment(listId) + "/items";
  std::vector<ResolvedSubscriptionItem> entries;
  std::optional<std::string> token;
  for (int64_t page = 1;; ++page) {
    json answer;
    {
      auto reading =
          readUncached(client, http::HttpRequest::get(path, {{"v", "4"},
                                                             {"limit", std::to_string(kPageSize)},
                                                             {"page", std::to_string(page)}}));
      answer = co_await std::move(reading);
    }
    {
      auto checking = checkProfile(profile);
      co_await std::move(checking);
    }
    if (!answer.is_object() || !isVersionFour(answer) || !answer.contains("order_token") ||
        !answer["order_token"].is_string()) {
      throw CustomListOrderUnsupported();
    }
    // Each page must carry the token of the first. A different one means the order changed between
    // two requests, so the pages no longer fit together.
    const std::string pageToken = answer["order_token"].get<std::string>();
    if (token && *token != pageToken) throw CustomListOrderConflict();
    token = pageToken;
    if (!answer.contains("items") || !answer["items"].is_array()) {
      throw TypeError("list order: \"items\" must be a list");
    }
    if (!answer.contains("total") || !answer["total"].is_number()) {
      throw TypeError("list order: \"total\" must be a number");
    }
    const auto total = static_cast<size_t>(answer["total"].get<double>());
    const json& items = answer["items"];
    for (const json& item : items) entries.push_back(ResolvedSubscriptionItem::fromJson(item));
    // With a total of 5, pages of 3 and 2 items end the loop after the second; an empty list with
    // total 0 ends it after the first. An empty page short of the total would otherwise keep the
    // loop asking forever.
    if (entries.size() == total) break;
    if (items.empty() || entries.size() > total) throw CustomListOrderConflict();
  }
  // The count can match even when one item came twice and another was missed, so the ids are
  // checked for duplicates too.
  std::unordered_set<std::string> seen;
  for (const ResolvedSubscriptionItem& entry : entries) {
    if (!seen.insert(entry.itemId).second) throw CustomListOrderConflict();
  }
  {
    auto hydrating = hydrateCustomListEntries(handle.get(), std::move(entries));
    entries = co_await std::move(hydrating);
  }
  {
    auto checking = checkProfile(profile);
    co_await std::move(checking);
  }
  // A kids profile without an age is judged by kDefaultKidsAge; for other profiles the age stays
  // none and no row is filtered.
  const std::optional<int64_t> kidsAge =
      profile.isKids ? std::optional<int64_t>(profile.kidsAge.value_or(kDefaultKidsAge))
                     : std::nullopt;
  CustomListOrderSnapshot snapshot;
  snapshot.profileId = profile.id;
  snapshot.orderToken = token.value_or("");
  snapshot.entries.reserve(entries.size());
  for (ResolvedSubscriptionItem& entry : entries) {
    CustomListOrderEntry row;
    row.id = entry.itemId;
    if (!kidsAge || *kidsAge < 1) {
      row.available = true;
    } else {
      // An entry that still has no channel after hydration cannot be judged and counts as not
      // available. Its row is kept all the same, so the ids sent back can cover the whole list.
      row.available = entry.channel && channelPassesKidsFilter(*entry.channel, kidsAge);
    }
    if (entry.channel) {
      row.title = entry.channel->name;
      row.imageUrl = listItemImage(*entry.channel);
    } else if (!entry.channelName.empty()) {
      row.title = entry.channelName;
    } else if (entry.tmdbId) {
      // An entry without any name is shown by its id, for example "TMDB 603".
      row.title = "TMDB " + std::to_string(*entry.tmdbId);
    }
    // Moved last, because the availability, title and image above read the channel.
    row.channel = std::move(entry.channel);
    snapshot.entries.push_back(std::move(row));
  }
  co_return snapshot;
}

// Backend health, the profile and the ids are checked in that order before anything is sent.
// `listId` selects the order of that list's items; without it, the order of the lists themselves
// is saved.
QCoro::Task<void> CustomListOrderActions::save(CustomListOrderSnapshot snapshot,
                                               std::vector<std::string> orderedIds,
                                               std::optional<std::string> listId) {
  const state::ContainerHandle handle = container_;
  assertApiHealthy(handle.get());
  {
    auto reading = awaitProfile(handle.get());
    const Profile profile = co_await std::move(reading);
    if (profile.id != snapshot.profileId) throw StateError("profile_changed");
  }
  requireFullPermutation(snapshot, orderedIds);
  nlohmann::ordered_json body;
  std::string path = orderListsPath(snapshot.profileId);
  if (listId) {
    path += encodePathSegment(*listId) + "/items/reorder";
    body["item_ids"] = orderedIds;
  } else {
    path += "reorder";
    body["list_ids"] = orderedIds;
  }
  body["order_token"] = snapshot.orderToken;
  http::HttpRequest request = http::HttpRequest::get(path);
  request.method = "PUT";
  request.body = http::orderedJsonBody(body);
  CacheService::noCache(request);
  try {
    auto sending = handle.get().read(backendClientProvider)->send(std::move(request));
    co_await std::move(sending);
  } catch (const http::HttpException& error) {
    // Gives the same error as a load whose pages disagree, so a caller can treat both alike; other
    // statuses pass through unchanged.
    if (error.status() == 409) throw CustomListOrderConflict();
    throw;
  }
  // The write has already succeeded, so a container that has gone is not a failure; there are just
  // no cells left to refresh.
  if (!handle.isAlive()) co_return;
  state::ProviderContainer& container = handle.get();
  // customListReorderSupportedProvider watches this cell, so it is worked out again as well.
  container.invalidate(customListsProvider);
  if (listId) {
    container.invalidate(customListPageProvider(*listId));
    container.invalidate(subscriptionItemsProvider(*listId));
  }
}

// The flag is carried by the list records, so a profile without lists gets false whatever the
// backend supports.
const state::FutureProvider<bool> customListReorderSupportedProvider = state::FutureProvider<bool>(
    [](state::Ref& ref) -> QCoro::Task<bool> {
      auto reading = ref.watch(customListsProvider.future());
      const CustomListsRef lists = co_await std::move(reading);
      if (!lists) co_return false;
      for (const CustomList& list : *lists) {
        if (list.reorderSupported) co_return true;
      }
      co_return false;
    },
    state::ProviderOptions{}.named("customListReorderSupportedProvider"));

}  // namespace ombrix
