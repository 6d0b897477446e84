/*
 * Resolves the sources of the selected profile and of the signed-in account, and derives
 * signatures, statistics and sync times from them. Both lists come from the backend through swr,
 * are written to a device copy and fall back to that copy when loading fails. Profile lists carry
 * a scope of profile id and selection epoch, which is checked again after waits so that a late
 * answer does not reach another profile. Account lists are checked against the owner's id instead.
 * Profile lists pass the share access filter before they are returned, whether they come from the
 * backend or the device.
 */
#include "providers/source_cells.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include <QDebug>
#include <nlohmann/json.hpp>

#include "base/errors/describe_exception.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/api/swr.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "core/startup/startup_cache.h"
#include "data/local/local_data_wipe_service.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_source_content_sync_state_repository.h"
#include "data/local/repositories/local_source_sync_state_repository.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "providers/local_database_cells.h"
#include "runtime/net/source_dns.h"
#include "runtime/platform/key_value_store.h"

namespace ombrix {

namespace {

constexpr const char* kProfileCopyPrefix = "sources_last_known_";
constexpr const char* kAccountCopyPrefix = "account_sources_last_known_";
constexpr const char* kForeignSources = "Could not load sources for this account";

void sourcesDebug(const std::string& line) {
  qCDebug(lcSources).noquote() << QString::fromStdString(line);
}

// Gives null when the store cannot be opened. Callers then go on as if there were no device copy.
KeyValueStore* sourcePrefs() {
  try {
    return &TokenStorage::sharedPrefs();
  } catch (...) {
    return nullptr;
  }
}

// The list is taken whole or not at all: an exception from one entry ends the parse.
std::vector<Source> parseSourceArray(const nlohmann::json& array) {
  if (!array.is_array()) throw FormatException("Invalid sources response");
  std::vector<Source> list;
  list.reserve(array.size());
  for (const auto& entry : array) list.push_back(Source::fromJson(entry));
  return list;
}

std::vector<Source> parseSourcesResponse(const http::HttpResponse& response) {
  const nlohmann::json body = response.json();
  if (!body.is_object() || !body.contains("sources")) {
    throw FormatException("Invalid sources response");
  }
  return parseSourceArray(body["sources"]);
}

// An Xtream source with a host registers that host; other sources, and Xtream ones without a host,
// register their url. epgUrl is added in both cases because it may name a different server.
void registerSourceHosts(const std::vector<Source>& sources) {
  auto& dns = SourceDnsPreferences::instance();
  for (const Source& source : sources) {
    if (source.isXtream() && source.xtreamHost) {
      dns.registerSourceHost(*source.xtreamHost);
    } else {
      dns.registerSourceHost(source.url);
    }
    if (source.epgUrl) dns.registerSourceHost(*source.epgUrl);
  }
}

// Best effort: no repository means nothing to do, and a failure is only logged, so it cannot keep
// callers from delivering or saving their list.
QCoro::Task<void> recoverConnectionVersions(std::shared_ptr<LocalSourceSyncStateRepository> repo,
                                            std::vector<Source> sources) {
  if (!repo) co_return;
  try {
    auto recovering = repo->recoverConnectionVersions(sources);
    co_await recovering;
  } catch (...) {
    sourcesDebug("[SOURCES] Could not recover catalogue connection versions: " +
                 describeException(std::current_exception()));
  }
}

// An empty `isCurrent` means the write is unconditional, as replaceSourceInDeviceCopy needs.
// Otherwise the write starts only while the caller's profile selection still holds.
QCoro::Task<void> persistSourcesCache(std::string profileId, std::vector<Source> sources,
                                      std::function<bool()> isCurrent) {
  try {
    if (isCurrent && !isCurrent()) co_return;
    KeyValueStore* prefs = sourcePrefs();
    if (!prefs) co_return;
    if (isCurrent && !isCurrent()) co_return;
    auto writing = prefs->set(kProfileCopyPrefix + profileId, sourcesDeviceCopy(sources));
    co_await writing;
  } catch (...) {
    // The device copy is a convenience: a failed write keeps the older one.
  }
}

// The immediate answer's last step: stale scopes give nothing, the rest
// passes the usable-source filter.
ProfileScopedList<Source> finishImmediate(state::ProviderContainer& container,
                                          const ProfileScopedList<Source>& list) {
  // An empty list is returned unchanged with its scope; only lists with entries need the checks
  // below.
  if (list.empty()) return list;
  if (list.scope() && !isCurrent(*list.scope(), container)) return {};
  return ProfileScopedList<Source>(list.scope(), keepUsableSources(list));
}

QCoro::Task<ProfileScopedList<Source>> buildSources(state::Ref& ref) {
  // Taken before the first await. Comparing it later shows whether another profile was selected in
  // between, even if the same profile id was chosen again.
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  sourcesDebug("[SOURCES] Resolving currentProfileProvider...");
  // Both cells are watched before the first await, while the profile is awaited inside the try, so
  // its failure can also reach the device copy fallback.
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::optional<Profile> profile;
  std::exception_ptr failure;
  try {
    // Thrown inside the try on purpose of the control flow: a null client takes the same road as a
    // failed request and can still be answered from the device copy.
    if (!client) throw StateError("No backend client");
    const Profile current = co_await profiling;
    profile = current;
    sourcesDebug("[SOURCES] Got profile: " + current.id);
    auto readingCopy = readSourcesCache(current.id);
    const std::optional<std::vector<Source>> deviceCopy = co_await readingCopy;
    // A copy with entries shortens the time-outs to one second, since the fallback has something
    // to show. An empty or unreadable copy leaves the default waits in place.
    const bool copyPresent = deviceCopy && !deviceCopy->empty();

    const std::string path = "/profiles/" + current.id + "/sources";
    SwrOptions options;
    if (copyPresent) {
      options.connectTimeout = http::Millis(1000);
      options.receiveTimeout = http::Millis(1000);
    }
    options.revalidateAfter = std::chrono::seconds(30);
    auto requesting = swr(ref, client, path, options);
    http::HttpResponse response = co_await requesting;
    sourcesDebug("[SOURCES] API returned " + std::to_string(response.status));
    std::vector<Source> list = parseSourcesResponse(response);
    sourcesDebug("[SOURCES] Parsed " + std::to_string(list.size()) + " sources");

    // An empty answer is doubted when the startup hint says there are sources or a pairing is
    // pending. It is then asked for once more past the cache, without the shortened time-outs. A
    // second empty answer is accepted.
    if (list.empty() &&
        (StartupCache::hasSourcesHint() == true || StartupCache::pendingPairing())) {
      sourcesDebug(
          "[SOURCES] Empty cached result during source recovery, refetching without cache");
      http::HttpRequest again = http::HttpRequest::get(path);
      CacheService::noCache(again);
      auto refetching = client->send(std::move(again));
      const http::HttpResponse fresh = co_await refetching;
      list = parseSourcesResponse(fresh);
      sourcesDebug("[SOURCES] Refetch parsed " + std::to_string(list.size()) + " sources");
    }

    const ProfileStateScope scope{current.id, epoch};
    registerSourceHosts(list);
    if (!list.empty() && isCurrent(scope, ref, false)) {
      std::shared_ptr<LocalSourceSyncStateRepository> repo;
      try {
        repo = ref.read(localSourceSyncStateRepositoryProvider);
      } catch (...) {
        sourcesDebug("[SOURCES] Could not recover catalogue connection versions: " +
                     describeException(std::current_exception()));
      }
      // Joins the earlier descriptions with the new ones, so a source may appear twice. A copy of
      // A and B with a reply of B and C gives A, B, B, C, the older entries first.
      std::vector<Source> known = deviceCopy.value_or(std::vector<Source>{});
      known.insert(known.end(), list.begin(), list.end());
      auto recovering = recoverConnectionVersions(repo, std::move(known));
      co_await recovering;
    }
    // Captures `ref` by reference, which holds because the write is awaited below, before this
    // coroutine ends.
    std::function<bool()> stillCurrent = [&ref, epoch] {
      return ref.mounted() && ref.read(profileSelectionEpochProvider) == epoch;
    };
    // Stores the unfiltered list, while the caller gets the filtered one. readSourcesCache filters
    // again when reading, so a source that cannot be used now is not dropped by this write.
    auto persisting = persistSourcesCache(current.id, list, std::move(stillCurrent));
    co_await persisting;
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing): a returned value
    co_return ProfileScopedList<Source>(scope, keepUsableSources(list));
  } catch (...) {
    // co_await is not allowed in a handler, so the exception is kept and the fallback, which has
    // to await the device copy, runs after the try.
    failure = std::current_exception();
  }

  sourcesDebug("[SOURCES] ERROR: " + describeException(failure));
  // A dropped cell or a newer selection gets the failure itself, because a copy read now would
  // answer for a selection that has passed. mounted() is tested first so that a dropped `ref` is
  // not read.
  if (!ref.mounted() || ref.read(profileSelectionEpochProvider) != epoch) {
    std::rethrow_exception(failure);
  }
  // The failure may have come before the profile was awaited, for example with a null client. The
  // profile cell may still hold a value that names the copy to read.
  if (!profile) {
    const auto loaded = ref.read(currentProfileProvider);
    if (loaded.valueOrNull()) profile = *loaded.valueOrNull();
  }
  if (!profile) std::rethrow_exception(failure);
  const ProfileStateScope scope{profile->id, epoch};
  if (!isCurrent(scope, ref, false)) std::rethrow_exception(failure);
  auto readingCopy = readSourcesCache(profile->id);
  const std::optional<std::vector<Source>> copy = co_await readingCopy;
  // Only an absent or unreadable copy gives up here. A stored empty list counts as an answer and
  // yields an empty result.
  if (!copy) std::rethrow_exception(failure);
  // The failure may have struck before the hosts were registered above, so the fallback registers
  // those of the copy.
  registerSourceHosts(*copy);
  // NOLINTNEXTLINE(bugprone-throw-keyword-missing): a returned value
  co_return ProfileScopedList<Source>(scope, keepUsableSources(*copy));
}

// ---- the account's sources

std::optional<std::string> accountOwnerOf(const AuthState& auth) {
  if (auth.status != AuthStatus::authenticated) return std::nullopt;
  if (auth.user && !auth.user->id.empty()) return auth.user->id;
  return std::string();  // signed in, id to be read from the token
}

// Whether `source` may stand in `owner`'s list: its own sources, and the
// sources shared with it (which carry their owner's id and a lease).
bool belongsTo(const Source& source, const std::string& owner) {
  return source.userId == owner || source.share.has_value();
}

bool allBelongTo(const std::vector<Source>& sources, const std::string& owner) {
  return std::all_of(sources.begin(), sources.end(),
                     [&](const Source& s) { return belongsTo(s, owner); });
}

// The owner is declared outside the try because the fallback needs it as the key of the device
// copy.
QCoro::Task<AccountScopedList<Source>> buildUserSources(state::Ref& ref) {
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  auto owning = ref.watch(sourceAccountOwnerProvider.future());
  std::optional<std::string> owner;
  std::exception_ptr failure;
  try {
    owner = co_await owning;
    if (!client) throw StateError("No backend client");
    auto requesting = swr(ref, client, "/users/me/sources");
    const http::HttpResponse response = co_await requesting;
    std::vector<Source> list = parseSourcesResponse(response);
    // The path is the same for every account, so a cached answer can come from another one. With
    // owner u1, an unshared source of u2 leads to a refetch, while a source of u2 with a share is
    // accepted. Without an owner there is nothing to compare.
    if (owner && !allBelongTo(list, *owner)) {
      // A cached answer of another account: ask the backend itself.
      http::HttpRequest again = http::HttpRequest::get("/users/me/sources");
      CacheService::noCache(again);
      auto refetching = client->send(std::move(again));
      const http::HttpResponse fresh = co_await refetching;
      list = parseSourcesResponse(fresh);
      // Foreign sources in the fresh reply count as a failure, which leads on to the owner's
      // device copy.
      if (!allBelongTo(list, *owner)) throw StateError(kForeignSources);
    }
    // Runs after the ownership test, so a foreign list is not stored under this owner's key.
    if (owner && ref.mounted()) {
      try {
        if (KeyValueStore* prefs = sourcePrefs()) {
          auto writing = prefs->set(kAccountCopyPrefix + *owner, sourcesDeviceCopy(list));
          co_await writing;
        }
      } catch (...) {
        // The device copy is a convenience.
      }
    }
    co_return accountSourceSnapshot(owner, std::move(list));
  } catch (...) {
    failure = std::current_exception();
  }
  // Without an owner there is no key to look under, so the failure goes to the caller.
  if (!owner) std::rethrow_exception(failure);
  // Rethrowing inside this try lands in the handler below, which throws `failure` again. The
  // caller thus sees why loading failed, not why the copy could not be used.
  try {
    KeyValueStore* prefs = sourcePrefs();
    const std::optional<std::string> text =
        prefs ? prefs->get(kAccountCopyPrefix + *owner) : std::nullopt;
    if (!text) std::rethrow_exception(failure);
    std::optional<std::vector<Source>> copy = decodeOwnedAccountSources(*text, *owner);
    if (!copy) std::rethrow_exception(failure);
    co_return accountSourceSnapshot(owner, std::move(*copy));
  } catch (...) {
    std::rethrow_exception(failure);
  }
}

QCoro::Task<std::optional<std::string>> resolveAccountOwner(state::Ref& ref) {
  const AuthState auth = ref.watch(authProvider);
  std::optional<std::string> owner = accountOwnerOf(auth);
  // Returns at once for a signed-out user and for a known id. Only the empty string goes on to the
  // access token.
  if (!owner || !owner->empty()) co_return owner;
  auto reading = TokenStorage::getAccessToken();
  const std::optional<std::string> token = co_await reading;
  // The cell may have been dropped while the token was being read.
  if (!ref.mounted()) co_return std::nullopt;
  co_return accountOwnerFromAccessToken(token);
}

QCoro::Task<SourceStats> buildSourceStats(state::Ref& ref, std::string sourceId) {
  std::shared_ptr<LocalChannelRepository> channels = ref.watch(localChannelRepositoryProvider);
  std::shared_ptr<LocalSourceContentSyncStateRepository> states =
      ref.watch(localSourceContentSyncStateRepositoryProvider);
  auto counting = channels->typeBreakdown(sourceId);
  const auto breakdown = co_await counting;
  SourceStats stats;
  // Other types are passed over, and a type without rows leaves its field at the initial value.
  for (const auto& [type, count] : breakdown) {
    if (type == "movie") stats.movieCount = count;
    if (type == "live") stats.liveCount = count;
  }
  // Series count titles on both roads: a playlist stores one row per episode.
  if (std::any_of(breakdown.begin(), breakdown.end(),
                  [](const auto& entry) { return entry.first == "series" && entry.second > 0; })) {
    // Asked only when series rows exist. Three series of ten episodes give 30 rows in the
    // breakdown, but a title count of 3.
    auto titles = channels->seriesTitleCount(sourceId);
    stats.seriesCount = co_await std::move(titles);
  }
  auto reading = states->bySource(sourceId);
  const auto rows = co_await reading;
  // A type without a sync state row gives no value rather than 0, so an unknown count stays
  // distinct from an empty catalogue.
  auto providerCount = [&rows](CatalogueContentType type) -> std::optional<int64_t> {
    auto it = rows.find(type);
    if (it == rows.end()) return std::nullopt;
    return it->second.providerItemsCount;
  };
  stats.providerMovieCount = providerCount(CatalogueContentType::movie);
  stats.providerSeriesCount = providerCount(CatalogueContentType::series);
  stats.providerLiveCount = providerCount(CatalogueContentType::live);
  co_return stats;
}

}  // namespace

// The text is read back through Source::fromJson, so toDeviceJson and fromJson have to agree on
// the keys.
std::string sourcesDeviceCopy(const std::vector<Source>& sources) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const Source& source : sources) array.push_back(source.toDeviceJson());
  return array.dump();
}

// Besides filtering, each call registers the list with the shared SourceShareAccess, including
// lists read from the device copy. Registration comes before the canUse questions, and the input
// order is kept.
std::vector<Source> keepUsableSources(const std::vector<Source>& sources) {
  SourceShareAccess& access = SourceShareAccess::instance();
  access.registerSources(sources);
  std::vector<Source> usable;
  usable.reserve(sources.size());
  for (const Source& source : sources) {
    if (access.canUse(source.id)) usable.push_back(source);
  }
  return usable;
}

const state::FutureProvider<ProfileScopedList<Source>> sourcesProvider(
    [](state::Ref& ref) { return buildSources(ref); },
    state::ProviderOptions{}.named("sourcesProvider"));

const state::Provider<state::AsyncValue<ProfileScopedList<Source>>> sourcesStateProvider(
    [](state::Ref& ref) { return profileScopedRead(ref, ref.watch(sourcesProvider)); },
    state::ProviderOptions{}.named("sourcesStateProvider"));

// Failures of any kind become no value, so callers cannot tell an absent copy from a damaged one.
// A stored "[]" is different: it gives a present but empty list.
QCoro::Task<std::optional<std::vector<Source>>> readSourcesCache(std::string profileId) {
  try {
    KeyValueStore* prefs = sourcePrefs();
    if (!prefs) co_return std::nullopt;
    const std::optional<std::string> text = prefs->get(kProfileCopyPrefix + profileId);
    if (!text) co_return std::nullopt;
    const nlohmann::json array = nlohmann::json::parse(*text);
    if (!array.is_array()) co_return std::nullopt;
    // One entry that is not an object discards the whole copy, so a partly readable list is not
    // taken for the full one.
    for (const auto& entry : array) {
      if (!entry.is_object()) co_return std::nullopt;
    }
    co_return keepUsableSources(parseSourceArray(array));
  } catch (...) {
    co_return std::nullopt;
  }
}

// Answers from what is at hand and does not wait for the backend: first the list the cell holds,
// then the device copy, else an empty list without a scope. The only await is the read of the
// device copy.
QCoro::Task<ProfileScopedList<Source>> resolveSourcesImmediately(
    state::ProviderContainer& container) {
  const int64_t epoch = container.read(profileSelectionEpochProvider);
  const auto held = container.read(sourcesStateProvider).valueOrNull();
  if (held) co_return finishImmediate(container, *held);
  const auto current = container.read(currentProfileProvider);
  const std::optional<Profile>& profile = current.valueOrNull();
  if (profile) {
    const ProfileStateScope scope{profile->id, epoch};
    if (isCurrent(scope, container)) {
      auto reading = readSourcesCache(profile->id);
      const std::optional<std::vector<Source>> copy = co_await reading;
      // Checked a second time because the selection can change while the copy is being read.
      if (copy && isCurrent(scope, container)) {
        co_return finishImmediate(container, ProfileScopedList<Source>(scope, *copy));
      }
    }
  }
  // NOLINTNEXTLINE(bugprone-throw-keyword-missing): a returned value
  co_return ProfileScopedList<Source>{};
}

QCoro::Task<std::vector<Source>> resolveActiveSourcesImmediately(
    state::ProviderContainer& container) {
  auto resolving = resolveSourcesImmediately(container);
  const ProfileScopedList<Source> all = co_await resolving;
  std::vector<Source> active;
  std::copy_if(all.begin(), all.end(), std::back_inserter(active),
               [](const Source& s) { return s.isActive; });
  co_return active;
}

// Builds a text that changes when an active source is added, removed or gets another catalogue
// version. Active a at version 3 and b without a version, plus an inactive c, give "a:3|b:0". A
// source without a version reads the same as one at version 0.
std::string sourceSignature(const std::vector<Source>& sources) {
  std::vector<std::string> parts;
  for (const Source& source : sources) {
    if (!source.isActive) continue;
    parts.push_back(source.id + ":" + std::to_string(source.catalogVersion.value_or(0)));
  }
  // Sorting makes the signature independent of the order in which the sources were listed.
  std::sort(parts.begin(), parts.end());
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += '|';
    joined += part;
  }
  return joined;
}

const state::Provider<std::string> sourceSignatureProvider(
    [](state::Ref& ref) {
      const auto current = ref.watch(sourcesStateProvider);
      const auto& held = current.valueOrNull();
      // No list yet gives the same empty text as a list without active sources.
      if (!held) return std::string();
      return sourceSignature(*held);
    },
    state::ProviderOptions{}.named("sourceSignatureProvider"));

// Updates an entry that the copy already has and does not add one. If the copy cannot be read or
// the id is not in it, nothing is written.
QCoro::Task<void> replaceSourceInDeviceCopy(std::string profileId, Source source,
                                            std::shared_ptr<LocalSourceSyncStateRepository> repo) {
  std::optional<std::vector<Source>> copy;
  try {
    auto reading = readSourcesCache(profileId);
    copy = co_await reading;
  } catch (...) {
    co_return;
  }
  if (!copy) co_return;
  std::vector<Source> next = *copy;
  bool replaced = false;
  for (Source& entry : next) {
    if (entry.id != source.id) continue;
    entry = source;
    replaced = true;
  }
  if (!replaced) co_return;
  // Holds the previous entries and then the edited one. With a and b stored and b edited, that is
  // a, old b, new b. It runs before the write below, which replaces the old b on the device.
  std::vector<Source> known = *copy;
  known.push_back(source);
  auto recovering = recoverConnectionVersions(std::move(repo), std::move(known));
  co_await recovering;
  // No currency test is passed: the edit belongs to the given profile, whichever one is selected
  // by now.
  auto persisting = persistSourcesCache(profileId, std::move(next), nullptr);
  co_await persisting;
}

// ---- the account's sources

AccountScopedList<Source> accountSourceSnapshot(std::optional<std::string> ownerId,
                                                std::vector<Source> sources) {
  if (!ownerId && !sources.empty()) {
    // Without an owner, the first source that is not a received share names it.
    auto own = std::find_if(sources.begin(), sources.end(),
                            [](const Source& s) { return !s.share.has_value(); });
    // If all entries are received shares, the first one's userId is used. The guess is still
    // tested below: unshared sources of u1 and u3 name u1 as owner, and then u3 makes the call
    // throw.
    ownerId = (own != sources.end() ? *own : sources.front()).userId;
  }
  // Reached without an owner only when the list is empty, so no sources are lost here.
  if (!ownerId) return AccountScopedList<Source>{};
  if (ownerId->empty() || !allBelongTo(sources, *ownerId)) throw StateError(kForeignSources);
  return AccountScopedList<Source>(std::move(ownerId), std::move(sources));
}

// Applies the ownership rule of accountSourceSnapshot but answers with no value instead of
// throwing, for unreadable text as well as for foreign sources.
std::optional<std::vector<Source>> decodeOwnedAccountSources(const std::string& text,
                                                             const std::string& ownerId) {
  try {
    std::vector<Source> list = parseSourceArray(nlohmann::json::parse(text));
    if (!allBelongTo(list, ownerId)) return std::nullopt;
    return list;
  } catch (...) {
    return std::nullopt;
  }
}

const state::FutureProvider<std::optional<std::string>> sourceAccountOwnerProvider(
    [](state::Ref& ref) { return resolveAccountOwner(ref); },
    state::ProviderOptions{}.named("sourceAccountOwnerProvider"));

const state::FutureProvider<AccountScopedList<Source>> userSourcesProvider(
    [](state::Ref& ref) { return buildUserSources(ref); },
    state::ProviderOptions{}.named("userSourcesProvider"));

const state::Provider<state::AsyncValue<AccountScopedList<Source>>> userSourcesStateProvider(
    [](state::Ref& ref) { return profileScopedRead(ref, ref.watch(userSourcesProvider)); },
    state::ProviderOptions{}.named("userSourcesStateProvider"));

const state::Family<state::StreamProvider<std::optional<DateTime>>, std::string>
    deviceLastSyncedProvider = state::StreamProvider<std::optional<DateTime>>::family<std::string>(
        [](state::Ref& ref, const std::string& sourceId) {
          std::shared_ptr<LocalSourceSyncStateRepository> repo =
              ref.watch(localSourceSyncStateRepositoryProvider);
          const auto rows = repo->watchById(sourceId);
          // The closure holds the repository along with its rows, so the repository lives as long
          // as the stream can be listened to.
          return state::ValueStream<std::optional<DateTime>>(
              [rows, repo](const state::StreamObserver<std::optional<DateTime>>& observer) {
                state::StreamObserver<std::optional<LocalSourceSyncState>> mapped;
                mapped.onValue = [observer](const std::optional<LocalSourceSyncState>& row) {
                  if (!observer.onValue) return;
                  // A source without a row is reported as no value instead of being held back, so
                  // listeners still get an answer for it.
                  observer.onValue(row ? row->lastSyncAt : std::nullopt);
                };
                mapped.onError = observer.onError;
                mapped.onDone = observer.onDone;
                return rows.listen(std::move(mapped));
              });
        },
        state::autoDispose().named("deviceLastSyncedProvider"));

// Each source id has its own cell, which autoDispose drops with its last listener, so a later
// visit counts again.
const state::Family<state::FutureProvider<SourceStats>, std::string> localSourceStatsProvider =
    state::FutureProvider<SourceStats>::family<std::string>(
        [](state::Ref& ref, std::string sourceId) {
          return buildSourceStats(ref, std::move(sourceId));
        },
        state::autoDispose().named("localSourceStatsProvider"));

}  // namespace ombrix
