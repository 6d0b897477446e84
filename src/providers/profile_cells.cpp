/*
 * Loads the account's profile list, keeps it in memory and on the device, and derives the profile
 * in use from it. A list answer passes an owner check, is merged with the profiles created since
 * start, then persisted and published; the current-profile cell waits for that list and matches
 * the selected and stored ids against it. The in-memory cache is shared by the list build and the
 * publishing of a created profile, and its generation number tells a device write that a newer
 * list has replaced its own. Selecting another profile raises the epoch before the state changes,
 * so that scopes taken under the old epoch stop matching.
 */
#include "providers/profile_cells.h"

#include <algorithm>
#include <functional>

#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"
#include "core/api/swr.h"
#include "core/startup/startup_cache.h"
#include "models/profile_id.h"
#include "providers/api_cells.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

// The two rows form one record: the list text counts only while the owner row names the account
// that asks.
constexpr const char* kLastKnownKey = "profiles_last_known";
constexpr const char* kLastKnownOwnerKey = "profiles_last_known_owner";

// What this container knows of the account's profiles while it runs: the
// last list published for `owner`, and the profiles created since start
// that a cached answer may not hold yet.
struct ProfileSessionCache {
  // Cleared when the provider is disposed. Coroutines hold the cache by shared pointer and may
  // outlast that, so publishing tests this flag before it writes.
  bool alive = true;
  std::optional<std::string> owner;
  std::optional<std::vector<Profile>> knownProfiles;
  // Grows by one with each replace. A device write remembers the value it belongs to and is
  // skipped once a later list has moved it on.
  int64_t generation = 0;
  std::vector<Profile> createdProfiles;  // in creation order, ids unique

  // No value means another account or nothing published yet; an empty list is a known list and is
  // returned as such.
  std::optional<std::vector<Profile>> forOwner(const std::optional<std::string>& account) const {
    if (account != owner) return std::nullopt;
    return knownProfiles;
  }

  void replace(const std::string& account, std::vector<Profile> list) {
    // Has to come before the owner is overwritten: afterwards the two would be equal, and profiles
    // created under one account would be merged into another's list.
    if (owner != account) createdProfiles.clear();
    ++generation;
    owner = account;
    knownProfiles = std::move(list);
  }

  // Moves the owner but leaves knownProfiles alone, so a replace for the same account has to
  // follow before anything else reads the cache.
  void rememberCreated(const std::string& account, const Profile& profile) {
    if (owner != account) createdProfiles.clear();
    owner = account;
    // A profile published a second time keeps its place and takes the newer copy, which keeps the
    // ids unique.
    auto it = std::find_if(createdProfiles.begin(), createdProfiles.end(),
                           [&](const Profile& p) { return p.id == profile.id; });
    if (it != createdProfiles.end()) {
      *it = profile;
    } else {
      createdProfiles.push_back(profile);
    }
  }

  // Merges the created profiles into `list` and stores the result as the known list. Example: with
  // B created, a cached answer [A] gives [A, B] and B stays remembered; the same answer from the
  // network forgets B and gives [A].
  std::vector<Profile> reconcile(const std::string& account, std::vector<Profile> list,
                                 bool fromNetwork) {
    // The same check inside replace would come too late, since the created profiles are merged
    // before it runs.
    if (owner != account) createdProfiles.clear();
    auto findIn = [](const std::vector<Profile>& profiles, const std::string& id) {
      return std::find_if(profiles.begin(), profiles.end(),
                          [&](const Profile& p) { return p.id == id; });
    };
    if (fromNetwork) {
      // The server's current list: what it lacks was deleted or never
      // arrived; what it has is its own latest copy.
      std::vector<Profile> kept;
      for (const Profile& created : createdProfiles) {
        auto server = findIn(list, created.id);
        // The server's copy is kept, so a later cached answer without this profile is completed
        // with that copy and not with the one from its creation.
        if (server != list.end()) kept.push_back(*server);
      }
      createdProfiles = std::move(kept);
    }
    std::vector<Profile> result = list;
    for (const Profile& created : createdProfiles) {
      // An id the list already holds keeps the list's copy, so the merge adds no duplicate; the
      // others follow in creation order.
      if (findIn(list, created.id) == list.end()) result.push_back(created);
    }
    replace(account, result);
    return result;
  }
};

const state::Provider<std::shared_ptr<ProfileSessionCache>> profileSessionCacheProvider(
    [](state::Ref& ref) {
      auto cache = std::make_shared<ProfileSessionCache>();
      ref.onDispose([cache] { cache->alive = false; });
      return cache;
    },
    state::ProviderOptions{}.named("profileSessionCacheProvider"));

// Does not suspend, so a check and the step it guards can run with no wait between them.
std::optional<std::string> tokenOwner() {
  return accountOwnerFromAccessToken(TokenStorage::cachedAccessToken());
}

// Settles which account an operation works for; later checks compare the cached token's owner with
// this answer.
QCoro::Task<std::optional<std::string>> awaitedTokenOwner() {
  auto reading = TokenStorage::getAccessToken();
  const std::optional<std::string> token = co_await reading;
  co_return accountOwnerFromAccessToken(token);
}

// The account of a request: the owner of its bearer token, if any.
std::optional<std::string> requestAccountOwner(const http::HttpRequest* request) {
  if (!request) return std::nullopt;
  std::optional<std::string> header = request->headers.get("Authorization");
  if (!header) return std::nullopt;
  // Only the scheme is compared in lower case; the token is cut from the original header because
  // its case matters. "bearer " has 7 characters, so "Bearer  abc " leaves " abc ", which is
  // trimmed to "abc".
  std::string lower = *header;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.rfind("bearer ", 0) != 0) return std::nullopt;
  std::string token = header->substr(7);
  const auto first = token.find_first_not_of(" \t");
  const auto last = token.find_last_not_of(" \t");
  // With nothing but blanks after the scheme the search gives npos, and substr would throw on it;
  // the token is then empty.
  token = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
  return accountOwnerFromAccessToken(token);
}

// Passes when the signed-in account is still `owner` and the request, when
// it carried a token, was sent for `owner`.
void assertProfileRequestOwner(const std::optional<std::string>& owner,
                               const std::shared_ptr<const http::HttpRequest>& request) {
  const bool sameSession = tokenOwner() == owner;
  const std::optional<std::string> requestOwner = requestAccountOwner(request.get());
  // A missing request, a missing header or a token without a readable account leaves requestOwner
  // empty, and the answer then rests on the session check alone.
  const bool sameRequest = !requestOwner || requestOwner == owner;
  if (!sameSession || !sameRequest) throw ProfileAccountChanged(request);
}

// Makes a copy of its own, so that a ProfileAccountChanged can carry the request independently of
// the caught error.
std::shared_ptr<const http::HttpRequest> requestOf(const http::HttpException& error) {
  if (!error.request()) return nullptr;
  return std::make_shared<const http::HttpRequest>(*error.request());
}

// Strict about the envelope: anything but an object with a "profiles" array throws, which leads
// buildProfiles to its fallback instead of to an empty list. An empty array is valid.
std::vector<Profile> parseProfiles(const http::HttpResponse& response) {
  const nlohmann::json body = response.json();
  std::vector<Profile> list;
  if (!body.is_object() || !body.contains("profiles")) {
    throw FormatException("Invalid profiles response");
  }
  const nlohmann::json& profiles = body["profiles"];
  if (!profiles.is_array()) throw FormatException("Invalid profiles response");
  list.reserve(profiles.size());
  for (const auto& item : profiles) list.push_back(Profile::fromJson(item));
  return list;
}

QCoro::Task<void> persistProfiles(std::vector<Profile> list, std::string owner,
                                  std::function<bool()> stillCurrent) {
  try {
    // Asked with no wait before the two writes start, so a list that is already outdated does not
    // overwrite a newer one.
    if (!stillCurrent()) co_return;
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Profile& p : list) array.push_back(p.toJson());
    // Both writes are started before the first wait, which keeps the list and its owner close
    // together.
    auto writingList = TokenStorage::setPref(kLastKnownKey, array.dump());
    auto writingOwner = TokenStorage::setPref(kLastKnownOwnerKey, owner);
    co_await writingList;
    co_await writingOwner;
  } catch (...) {
    // The device copy is a convenience: a failed write keeps the older one.
  }
}

QCoro::Task<std::optional<std::vector<Profile>>> readPersistedProfiles(
    std::optional<std::string> owner) {
  try {
    auto readingOwner = TokenStorage::getPref(kLastKnownOwnerKey);
    const std::optional<std::string> stored = co_await readingOwner;
    // An empty `owner` matches no stored one, so the device copy is not used without a known
    // account.
    if (!stored || stored != owner) co_return std::nullopt;
    auto readingList = TokenStorage::getPref(kLastKnownKey);
    const std::optional<std::string> text = co_await readingList;
    if (!text) co_return std::nullopt;
    const nlohmann::json array = nlohmann::json::parse(*text);
    if (!array.is_array()) co_return std::nullopt;
    std::vector<Profile> list;
    for (const auto& item : array) list.push_back(Profile::fromJson(item));
    co_return list;
  } catch (...) {
    co_return std::nullopt;
  }
}

// The type behind an exception_ptr can only be learnt by rethrowing it.
bool isAccountChange(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ProfileAccountChanged&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A failure is carried out of the try block as an exception_ptr, because co_await is not allowed
// inside a catch handler and the fallback has to wait for the device copy.
QCoro::Task<ProfileList> buildProfiles(state::Ref& ref) {
  std::shared_ptr<BackendClient> client = ref.watch(backendClientProvider);
  std::shared_ptr<ProfileSessionCache> cache = ref.watch(profileSessionCacheProvider);
  auto owning = awaitedTokenOwner();
  const std::optional<std::string> owner = co_await owning;

  std::exception_ptr failure;
  try {
    auto reading = swr(ref, client, "/profiles");
    http::HttpResponse response = co_await reading;
    // Checked before parsing, so an answer for another account is dropped whatever it contains.
    assertProfileRequestOwner(owner, response.request);
    std::vector<Profile> list = parseProfiles(response);
    if (list.empty()) {
      // An empty list may be a cached answer from before the first profile.
      http::HttpRequest again = http::HttpRequest::get("/profiles");
      CacheService::noCache(again);
      // The second answer replaces the first entirely, so an empty list now stands. If this read
      // throws, the fallback below takes over.
      auto rereading = client->send(std::move(again));
      response = co_await rereading;
      assertProfileRequestOwner(owner, response.request);
      list = parseProfiles(response);
    }
    if (owner) {
      // The build may have ended during the waits. Its answer is then returned without touching
      // the cache, which a newer build may have filled.
      if (!ref.mounted()) co_return ProfileList(owner, std::move(list));
      // A response that does not tell its origin counts as a network answer exactly when the cache
      // is switched off. Taking a cached list for a network one would forget created profiles that
      // it merely lacks.
      const bool fromNetwork =
          CacheService::fromNetwork(response).value_or(!CacheService::enabled());
      list = cache->reconcile(*owner, std::move(list), fromNetwork);
      // Read after reconcile, which has just raised it; the earlier value would make stillCurrent
      // fail at once.
      const int64_t generation = cache->generation;
      // Holds `ref` by reference, so the write is awaited here and not detached: it must not
      // outlive this build.
      std::function<bool()> stillCurrent = [&ref, cache, generation, owner] {
        return ref.mounted() && cache->generation == generation && tokenOwner() == owner;
      };
      auto persisting = persistProfiles(list, *owner, std::move(stillCurrent));
      co_await persisting;
    }
    // Repeated because the account may have changed during the device write.
    assertProfileRequestOwner(owner, response.request);
    co_return ProfileList(owner, std::move(list));
  } catch (...) {
    failure = std::current_exception();
  }

  // The account changed: the answer is nobody's to show or keep.
  if (isAccountChange(failure)) std::rethrow_exception(failure);
  // An HTTP error may name a request sent for another account, so it gets the full check; for
  // other errors only the session can be compared. Both branches throw on a changed account and
  // otherwise go on to the fallback.
  try {
    std::rethrow_exception(failure);
  } catch (const http::HttpException& e) {
    assertProfileRequestOwner(owner, requestOf(e));
  } catch (...) {
    if (tokenOwner() != owner) throw;
  }
  // Without an account there is no owner to match a kept list against, so the failure stands.
  if (!owner) std::rethrow_exception(failure);
  std::optional<std::vector<Profile>> fallback = cache->forOwner(owner);
  // An empty list in memory counts as known and keeps the device copy from being read; the next
  // check then turns it into the original failure.
  if (!fallback) {
    auto readingBack = readPersistedProfiles(owner);
    fallback = co_await readingBack;
  }
  if (!fallback || fallback->empty()) std::rethrow_exception(failure);
  co_return ProfileList(owner, std::move(*fallback));
}

// On success `out` points into `profiles` and holds only while that vector is unchanged; on
// failure it is left as it was.
bool found(const std::vector<Profile>& profiles, const std::optional<std::string>& id,
           const Profile** out) {
  if (!id || !isValidProfileId(*id)) return false;
  auto it =
      std::find_if(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.id == *id; });
  if (it == profiles.end()) return false;
  *out = &*it;
  return true;
}

// Example: profiles A (with PIN) and B, nothing selected, no default, last used A. A is passed
// over for its PIN, two profiles rule out the single-profile step, and the result is "No profile
// selected".
QCoro::Task<Profile> resolveCurrentProfile(state::Ref& ref) {
  // The future is taken here but awaited later, so that the selected id is watched before the
  // first wait.
  auto listing = ref.watch(profilesProvider.future());
  const std::optional<std::string> selected = ref.watch(selectedProfileIdProvider);
  Clock& clock = ref.clock();
  const DateTime now = clock.now();

  std::vector<Profile> profiles;
  bool unavailable = false;
  try {
    ProfileList list = co_await listing;
    profiles = std::move(list);
  } catch (...) {
    // Only noted, since a stored id may still give a placeholder.
    unavailable = true;
  }

  const Profile* pick = nullptr;
  if (found(profiles, selected, &pick)) co_return *pick;
  auto readingDefault = TokenStorage::getDefaultProfile();
  const std::optional<std::string> defaultId = co_await readingDefault;
  // Accepted even with a PIN, as the selected profile is; the two steps after it demand a profile
  // without one.
  if (found(profiles, defaultId, &pick)) co_return *pick;
  auto readingLastUsed = TokenStorage::getLastUsedProfile();
  const std::optional<std::string> lastUsedId = co_await readingLastUsed;
  if (found(profiles, lastUsedId, &pick) && !pick->hasPin) co_return *pick;
  if (profiles.size() == 1 && !profiles.front().hasPin) co_return profiles.front();
  if (unavailable) {
    // One stored id is considered: the last used one counts only when no default is stored at all.
    const std::optional<std::string> stored = defaultId ? defaultId : lastUsedId;
    if (stored && isValidProfileId(*stored)) {
      Profile placeholder;
      placeholder.id = *stored;
      placeholder.name = "Profile";
      placeholder.createdAt = now;
      co_return placeholder;
    }
  }
  // A failed load without a usable stored id ends here too, with the first text, because the
  // vector is then empty.
  throw StateError(profiles.empty() ? "No profile available" : "No profile selected");
}

}  // namespace

// ---- selection

const state::NotifierProvider<ProfileSelectionEpoch> profileSelectionEpochProvider(
    state::ProviderOptions{}.named("profileSelectionEpochProvider"));

// Points the preference store at the start-up profile as well, so preference reads have a profile
// before the first select.
std::optional<std::string> SelectedProfileNotifier::build(state::Ref&) {
  std::optional<std::string> initial = StartupCache::profileId();
  TokenStorage::selectPreferenceProfile(initial);
  return initial;
}

void SelectedProfileNotifier::select(std::string profileId) {
  // Raised before setState, so that a reader woken by the new selection finds the new epoch.
  // Selecting the same id again leaves running work current.
  if (state() != profileId) ref().read(profileSelectionEpochProvider.notifier()).increment();
  setState(profileId);
  TokenStorage::selectPreferenceProfile(profileId);
  StartupCache::setProfileId(profileId);
  detach(TokenStorage::saveLastUsedProfile(profileId), "profiles");
}

void SelectedProfileNotifier::clear() {
  // Unconditional, unlike in select: work begun without a selection also becomes stale.
  ref().read(profileSelectionEpochProvider.notifier()).increment();
  setState(std::nullopt);
  TokenStorage::selectPreferenceProfile(std::nullopt);
  StartupCache::setProfileId(std::nullopt);
}

const state::NotifierProvider<SelectedProfileNotifier> selectedProfileIdProvider(
    state::ProviderOptions{}.named("selectedProfileIdProvider"));

// ---- the profile list

ProfileAccountChanged::ProfileAccountChanged(std::shared_ptr<const http::HttpRequest> request)
    : http::HttpException(http::HttpException::cancelled("profile_account_changed")) {
  if (request) setRequest(std::move(request));
}

const state::FutureProvider<ProfileList> profilesProvider(
    [](state::Ref& ref) { return buildProfiles(ref); },
    state::ProviderOptions{}.named("profilesProvider"));

const state::Provider<state::AsyncValue<ProfileList>> profilesStateProvider(
    [](state::Ref& ref) {
      // tokenOwner is a plain read that wakes nobody; watching the epoch makes this value compare
      // the owner again after each selection change or clearing.
      ref.watch(profileSelectionEpochProvider);
      return accountScopedRead(ref.watch(profilesProvider), tokenOwner());
    },
    state::ProviderOptions{}.named("profilesStateProvider"));

QCoro::Task<void> publishCreatedProfile(state::ProviderContainer& container, Profile profile,
                                        std::optional<std::string> expectedOwner) {
  try {
    // After a wait the container is reached through this handle, which can tell whether it still
    // lives; the reference cannot.
    const state::ContainerHandle handle = state::ContainerHandle::of(container);
    std::shared_ptr<ProfileSessionCache> cache = container.read(profileSessionCacheProvider);
    auto owning = awaitedTokenOwner();
    const std::optional<std::string> owner = co_await owning;
    if (!owner || (expectedOwner && expectedOwner != owner)) co_return;

    std::optional<std::vector<Profile>> base = cache->forOwner(owner);
    if (!base) {
      auto readingBack = readPersistedProfiles(owner);
      base = co_await readingBack;
    }
    // The owner is read again because the device read may have given time for another sign-in.
    auto checking = awaitedTokenOwner();
    const std::optional<std::string> ownerNow = co_await checking;
    if (!cache->alive || ownerNow != owner || !handle.isAlive()) co_return;

    // With neither a known list nor a device copy, the published list holds the new profile alone.
    std::vector<Profile> list;
    if (base) {
      for (Profile& p : *base) {
        // An updated profile moves to the end: [A, B] with a new A becomes [B, A].
        if (p.id != profile.id) list.push_back(std::move(p));
      }
    }
    list.push_back(profile);
    // Setting the owner here lets replace see the same account and keep the profile just added.
    cache->rememberCreated(*owner, profile);
    cache->replace(*owner, list);
    const int64_t generation = cache->generation;
    // Comes after the cache update: the rebuild merges its answer with the cache, so a cached list
    // without the profile still shows it.
    handle.get().invalidate(profilesProvider);

    std::function<bool()> stillCurrent = [cache, generation, owner] {
      return cache->alive && cache->generation == generation && tokenOwner() == owner;
    };
    auto persisting = persistProfiles(std::move(list), *owner, std::move(stillCurrent));
    co_await persisting;
  } catch (...) {
    // Publishing is best effort: the next read of the list shows the truth.
  }
}

// ---- the current profile

const state::FutureProvider<Profile> currentProfileProvider(
    [](state::Ref& ref) { return resolveCurrentProfile(ref); },
    state::ProviderOptions{}.named("currentProfileProvider"));

// Reads without watching, so a cell that has to follow the age must watch the current profile
// itself.
std::optional<int64_t> currentKidsAge(state::Ref& ref) {
  const state::AsyncValue<Profile> current = ref.read(currentProfileProvider);
  const auto& profile = current.valueOrNull();
  if (!profile || !profile->isKids) return std::nullopt;
  return profile->kidsAge.value_or(kDefaultKidsAge);
}

// ---- profile scopes

bool isCurrent(const ProfileStateScope& scope, state::Ref& ref, bool subscribe) {
  // Tested before any watch or read, which would go through the ref of an ended build.
  if (!ref.mounted()) return false;
  if (subscribe) {
    // All three are watched before comparing, so a mismatch in one does not leave the cell
    // unsubscribed from the others.
    const int64_t epoch = ref.watch(profileSelectionEpochProvider);
    const std::optional<std::string> selected = ref.watch(selectedProfileIdProvider);
    const state::AsyncValue<Profile> current = ref.watch(currentProfileProvider);
    return scope.matches(epoch, current, selected);
  }
  const int64_t epoch = ref.read(profileSelectionEpochProvider);
  const std::optional<std::string> selected = ref.read(selectedProfileIdProvider);
  const state::AsyncValue<Profile> current = ref.read(currentProfileProvider);
  return scope.matches(epoch, current, selected);
}

// Has no mounted test: the caller must know that the container still lives.
bool isCurrent(const ProfileStateScope& scope, state::ProviderContainer& container) {
  return scope.matches(container.read(profileSelectionEpochProvider),
                       container.read(currentProfileProvider),
                       container.read(selectedProfileIdProvider));
}

}  // namespace ombrix
