/*
 * Finds an image for a list card and keeps it in the app-meta table. watchCustomListCover tries
 * the preview URL on the list record, then the stored row, then a network probe, which starts only
 * once the stored row has been read without giving a cover. The probe and cacheCustomListCover
 * both write rows through storeCover, as a JSON pair of item count and URL. Work that waits takes
 * the profile and epoch first and compares them again afterwards, so a cover picked for one
 * profile is not handed to the next.
 */
#include "providers/custom_list_cover_cells.h"

#include <set>

#include "base/async/cancel_token.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "data/local/user_state_hydration.h"
#include "models/resolved_subscription_item.h"
#include "models/rules/kids_filter.h"
#include "providers/api_cells.h"
#include "providers/custom_list_page_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"

namespace ombrix {

const state::Provider<std::shared_ptr<AsyncMutex>> customListCoverProbeMutexProvider(
    [](state::Ref&) { return std::make_shared<AsyncMutex>(); },
    state::ProviderOptions{}.named("customListCoverProbeMutexProvider"));

namespace {

using nlohmann::json;

// A kids profile without an age also gives none, which customListCoverCacheKey turns into the
// adult key. Callers test customListCoverEligible first, so such a profile neither reads nor
// writes the adult row.
std::optional<int64_t> coverKidsAge(const Profile& profile) {
  return profile.isKids ? profile.kidsAge : std::nullopt;
}

// A scope is built from the profile id and epoch alone, so an age changed from 7 to 12 under the
// same id is noticed only by comparing these.
struct KidsSettings {
  bool isKids = false;
  std::optional<int64_t> kidsAge;
  bool operator==(const KidsSettings&) const = default;
};

// A profile that has not loaded reads as not kids with no age, so a comparison with a kids
// profile's settings fails and its pending work stops.
KidsSettings kidsSettingsOf(const state::AsyncValue<Profile>& value) {
  const auto& profile = value.valueOrNull();
  if (!profile) return {};
  return {profile->isKids, profile->kidsAge};
}

// The epoch and profile are watched before the first await, so a change of either rebuilds the
// cell. A damaged row reads as no cover, which lets the caller go on to a probe.
QCoro::Task<std::optional<std::string>> readCachedCover(state::Ref& ref, CustomListCoverKey key) {
  try {
    const int64_t epoch = ref.watch(profileSelectionEpochProvider);
    const state::AsyncValue<Profile> current = ref.watch(currentProfileProvider);
    const auto& profile = current.valueOrNull();
    if (!profile || key.itemCount <= 0 || !customListCoverEligible(*profile)) {
      co_return std::nullopt;
    }
    const ProfileStateScope scope{profile->id, epoch};
    if (!isCurrent(scope, ref)) co_return std::nullopt;
    std::shared_ptr<LocalAppMetaRepository> meta = ref.read(localAppMetaRepositoryProvider);
    auto getting =
        meta->get(customListCoverCacheKey(profile->id, key.listId, coverKidsAge(*profile)));
    const std::optional<std::string> row = co_await std::move(getting);
    if (!row || !isCurrent(scope, ref, false)) co_return std::nullopt;
    const json value = json::parse(*row);
    if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer()) {
      co_return std::nullopt;
    }
    // The count is in the row, not in its key: a list that grew from 5 to 6 items finds [5, url]
    // and rejects it. A null URL, stored for a page without images, also gives no cover.
    if (value[0].get<int64_t>() != key.itemCount || !value[1].is_string()) co_return std::nullopt;
    co_return value[1].get<std::string>();
  } catch (...) {
    co_return std::nullopt;
  }
}

// Failures end here, so a probe can still return its image when the table cannot be written.
QCoro::Task<void> storeCover(std::shared_ptr<LocalAppMetaRepository> meta, std::string key,
                             int64_t itemCount, std::optional<std::string> cover) {
  try {
    const json row = json::array({itemCount, cover ? json(*cover) : json(nullptr)});
    auto putting = meta->put(key, row.dump());
    co_await std::move(putting);
  } catch (...) {
    // Another probe or page write fills it later.
  }
}

// The first half watches cells through `ref`. The second is a closure with its own copies and a
// container handle, because it may start much later, once the mutex lets it through; cards on one
// screen thus send their requests one after another.
QCoro::Task<std::optional<std::string>> probeCover(state::Ref& ref, CustomListCoverKey key) {
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  const state::AsyncValue<Profile> current = ref.watch(currentProfileProvider);
  const auto& shown = current.valueOrNull();
  if (!shown || key.itemCount <= 0 || !customListCoverEligible(*shown)) co_return std::nullopt;
  const Profile& profile = *shown;
  const KidsSettings kids{profile.isKids, profile.kidsAge};
  const ProfileStateScope scope{profile.id, epoch};
  if (!isCurrent(scope, ref)) co_return std::nullopt;
  const CancelToken cancel;
  ref.onDispose([cancel] { cancel.cancel("cover card gone"); });
  const state::ContainerHandle handle = state::ContainerHandle::of(ref.container());
  // The order of the tests matters: handle.get() is reached only while the container is alive.
  const auto probeCurrent = [cancel, handle, scope, kids] {
    if (cancel.isCancelled() || !handle.isAlive()) return false;
    state::ProviderContainer& container = handle.get();
    return isCurrent(scope, container) &&
           kidsSettingsOf(container.read(currentProfileProvider)) == kids;
  };
  std::shared_ptr<AsyncMutex> mutex = ref.watch(customListCoverProbeMutexProvider);
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  std::shared_ptr<LocalAppMetaRepository> meta = ref.read(localAppMetaRepositoryProvider);
  const std::string cacheKey =
      customListCoverCacheKey(profile.id, key.listId, coverKidsAge(profile));
  std::function<QCoro::Task<std::optional<std::string>>()> probe =
      [handle, probeCurrent, client, meta, cancel, key, cacheKey,
       profile]() -> QCoro::Task<std::optional<std::string>> {
    try {
      // A card can go away while its probe waits for the lock; it then leaves here without sending
      // a request.
      if (!probeCurrent()) co_return std::nullopt;
      http::HttpRequest request =
          http::HttpRequest::get("/profiles/" + encodePathSegment(profile.id) + "/lists/" +
                                     encodePathSegment(key.listId) + "/items",
                                 {{"v", "4"}, {"page", "1"}, {"limit", "3"}});
      request.timeouts.receive = std::chrono::seconds(5);
      request.cancelToken = cancel;
      auto sending = client->send(std::move(request));
      http::HttpResponse response = co_await std::move(sending);
      auto decoding = BackendClient::json(std::move(response));
      const json answer = co_await std::move(decoding);
      if (!probeCurrent()) co_return std::nullopt;
      if (!answer.is_object() || !answer.contains("version") || !answer["version"].is_number() ||
          answer["version"].get<double>() != 4 || !answer.contains("items") ||
          !answer["items"].is_array()) {
        co_return std::nullopt;
      }
      // Filled at most once per probe, by the first entry that has to be looked up; entries that
      // bring their own channel do not need it.
      std::optional<std::set<std::string>> active;
      const json& items = answer["items"];
      // Entries are tried in list order and the first usable image wins: if the first is filtered
      // out and the second has a poster, the third is not looked at.
      for (size_t i = 0; i < items.size() && i < 3; ++i) {
        if (!items[i].is_object()) continue;
        if (!probeCurrent()) co_return std::nullopt;
        const ResolvedSubscriptionItem entry = ResolvedSubscriptionItem::fromJson(items[i]);
        std::optional<Channel> item = entry.channel;
        if (!item && ((entry.tmdbId && *entry.tmdbId > 0) ||
                      (entry.sourceLocalRef && !entry.sourceLocalRef->empty()))) {
          if (!active) {
            auto resolving = resolveActiveSourcesImmediately(handle.get());
            std::set<std::string> ids;
            for (const Source& source : co_await std::move(resolving)) ids.insert(source.id);
            active = std::move(ids);
          }
          if (!probeCurrent()) co_return std::nullopt;
          std::shared_ptr<AppDatabase> db = handle.get().read(appDatabaseProvider);
          auto resolving = resolveVirtualUserStateChannel(
              *db, UserStateEntry{.sourceId = entry.sourceId,
                                  .activeSourceIds = active,
                                  .sourceLocalRef = entry.sourceLocalRef,
                                  .tmdbId = entry.tmdbId.value_or(0),
                                  .contentType = entry.contentType.value_or(""),
                                  .channelName = entry.channelName});
          item = co_await std::move(resolving);
        }
        if (!probeCurrent()) co_return std::nullopt;
        if (!item) continue;
        // Enrichment comes before the kids tests and the choice of image, since both read TMDB
        // fields of the channel.
        std::vector<Channel> enriched;
        {
          auto enriching = enrichBareTmdbChannels(handle.get(), {*item}, cancel);
          enriched = co_await std::move(enriching);
        }
        if (!probeCurrent() || enriched.empty()) co_return std::nullopt;
        // A kids profile needs positive evidence: without a certification age, an entry whose
        // tmdbIsKidsSafe is false or unknown is passed over before the general filter runs.
        if (profile.isKids && !enriched.front().tmdbCertificationAge &&
            enriched.front().tmdbIsKidsSafe != true) {
          continue;
        }
        enriched = applyListKidsFilter(handle.get(), std::move(enriched));
        if (enriched.empty()) continue;
        const std::optional<std::string> candidate = listItemImage(enriched.front());
        if (candidate && !candidate->empty()) {
          // Stored before the last check, so a card that goes away during the write still leaves
          // the row for the next one; only the return value is withheld.
          auto storing = storeCover(meta, cacheKey, key.itemCount, candidate);
          co_await std::move(storing);
          if (probeCurrent()) co_return candidate;
          co_return std::nullopt;
        }
      }
    } catch (...) {
      // No cover.
    }
    co_return std::nullopt;
  };
  auto protecting = mutex->protect(std::move(probe));
  co_return co_await std::move(protecting);
}

}  // namespace

// For profile p1 and list l1, an age of 7 ends the key in "p1:l1:7" and no age in "p1:l1:adult",
// so each age keeps its own cover.
std::string customListCoverCacheKey(const std::string& profileId, const std::string& listId,
                                    std::optional<int64_t> kidsAge) {
  return "cache:custom_list_cover:" + profileId + ":" + listId + ":" +
         (kidsAge ? std::to_string(*kidsAge) : std::string("adult"));
}

bool customListCoverEligible(const Profile& profile) {
  return !profile.isKids || (profile.kidsAge && *profile.kidsAge > 0);
}

// Takes the first field that is set without testing for empty text, so the cover code here checks
// the result for that.
std::optional<std::string> listItemImage(const Channel& channel) {
  if (channel.tmdbPosterUrl.base) return channel.tmdbPosterUrl.base;
  if (channel.coverUrl) return channel.coverUrl;
  return channel.logoUrl;
}

const state::Family<state::FutureProvider<std::optional<std::string>>, CustomListCoverKey>
    cachedCustomListCoverProvider =
        state::FutureProvider<std::optional<std::string>>::family<CustomListCoverKey>(
            [](state::Ref& ref, CustomListCoverKey key) {
              return readCachedCover(ref, std::move(key));
            },
            state::autoDispose().named("cachedCustomListCoverProvider"));

const state::Family<state::FutureProvider<std::optional<std::string>>, CustomListCoverKey>
    customListCoverProbeProvider =
        state::FutureProvider<std::optional<std::string>>::family<CustomListCoverKey>(
            [](state::Ref& ref, CustomListCoverKey key) { return probeCover(ref, std::move(key)); },
            state::autoDispose()
                .named("customListCoverProbeProvider")
                .refreshedWith(catalogueRefreshGroup));

std::optional<std::string> watchCustomListCover(state::Ref& ref, const CustomList& list,
                                                bool allowProbe) {
  // Selecting isKids keeps other profile changes from rebuilding the view through this watch. None
  // means no profile has loaded, which gives no cover instead of treating the viewer as an adult.
  const auto kids = ref.watch(currentProfileProvider.select(
      [](const state::AsyncValue<Profile>& value) -> std::optional<bool> {
        if (const auto& profile = value.valueOrNull()) return profile->isKids;
        return std::nullopt;
      }));
  if (!kids) return std::nullopt;
  if (list.itemCount <= 0) return std::nullopt;
  // A kids profile skips the preview URL, which is not checked against an age here, and goes on to
  // the covers kept under its own age.
  if (!*kids && list.previewImageUrl && !list.previewImageUrl->empty()) return list.previewImageUrl;
  const CustomListCoverKey key{list.id, list.itemCount};
  const state::AsyncValue<std::optional<std::string>> cached =
      ref.watch(cachedCustomListCoverProvider(key));
  // Returning here keeps a probe from starting while the stored row is still being read. A reload
  // that has an earlier value goes on with that value.
  if (cached.isLoading() && !cached.hasValue()) return std::nullopt;
  if (const auto& value = cached.valueOrNull(); value && *value) return *value;
  if (!allowProbe) return std::nullopt;
  const state::AsyncValue<std::optional<std::string>> probed =
      ref.watch(customListCoverProbeProvider(key));
  if (const auto& value = probed.valueOrNull(); value && *value) return *value;
  return std::nullopt;
}

// Saves a probe when a page load already holds the items. No kids filter runs here, so `items`
// must already be limited to what `profile` may see, and `epoch` must be the one the page was
// loaded under.
QCoro::Task<void> cacheCustomListCover(state::ProviderContainer& container, std::string listId,
                                       Profile profile, int64_t epoch, int64_t total,
                                       std::vector<Channel> items) {
  try {
    const state::ContainerHandle handle = state::ContainerHandle::of(container);
    const ProfileStateScope scope{profile.id, epoch};
    if (!isCurrent(scope, container)) co_return;
    if (kidsSettingsOf(container.read(currentProfileProvider)) !=
        KidsSettings{profile.isKids, profile.kidsAge}) {
      co_return;
    }
    if (!customListCoverEligible(profile)) co_return;
    std::optional<std::string> cover;
    for (const Channel& item : items) {
      if (auto image = listItemImage(item); image && !image->empty()) {
        cover = std::move(image);
        break;
      }
    }
    std::shared_ptr<LocalAppMetaRepository> meta = container.read(localAppMetaRepositoryProvider);
    auto storing = storeCover(
        meta, customListCoverCacheKey(profile.id, listId, coverKidsAge(profile)), total, cover);
    co_await std::move(storing);
    // The container can go away during the write, so the handle is tested before use. Only the
    // cell for this exact count is refreshed: with a total of 12, a card keyed by 11 items is left
    // alone.
    if (handle.isAlive() && isCurrent(scope, handle.get())) {
      handle.get().invalidate(cachedCustomListCoverProvider(CustomListCoverKey{listId, total}));
    }
  } catch (...) {
    // A cover is optional.
  }
}

}  // namespace ombrix
