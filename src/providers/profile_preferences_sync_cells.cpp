/*
 * Keeps the synced preferences of the current profile in step with the backend while that
 * profile's sync flag is on. A build pulls the backend's values, applies them locally and starts a
 * flush; a local change starts the same flush through the preference store's change listener.
 * Uploads are fed from the store's journal of pending changes, and an entry is acknowledged only
 * after its request succeeded, so a later flush can repeat a failed one. Switching sync on or off
 * first waits for a running pull. Because the profile can change during the waits, the epoch and
 * profile id are compared again before the cell is touched.
 */
#include "providers/profile_preferences_sync_cells.h"

#include <set>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/preferences/preference_keys.h"
#include "providers/api_cells.h"
#include "providers/menu_customization_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/logging/app_logger.h"

namespace ombrix {

namespace {

const std::string kLiveChannelNameRules(preference_keys::kLiveChannelNameRules);

// Filters what the backend sends: a key in neither group is not taken over.
bool isSyncedKey(const std::string& key) {
  return TokenStorage::isProfileScopedKey(key) || TokenStorage::isBackgroundSyncKey(key);
}

// Keys an older backend may refuse on upload.
bool isNewerForUpload(const std::string& key) {
  return key == kLiveChannelNameRules || TokenStorage::isNewSyncPreference(key);
}

// A throw while comparing counts as stale, so callers simply stop. It reads without watching
// because it runs after waits and from the change listener.
bool current(state::Ref& ref, int64_t epoch, const std::string& profileId) {
  try {
    return isCurrent(ProfileStateScope{profileId, epoch}, ref, /*subscribe=*/false);
  } catch (...) {
    return false;
  }
}

nlohmann::json changesJson(const PreferenceChanges& changes) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : changes) {
    // A change without a value goes out as an explicit null, which sets it apart from a key that
    // is not in the batch.
    out[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
  }
  return out;
}

// Tells a refused upload from other failures: only a 400 leads to another try with fewer keys.
bool isBadRequest(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    return e.kind() == http::HttpErrorKind::badResponse && e.status() == 400;
  } catch (...) {
    return false;
  }
}

// The answer of GET or PUT of a profile's preferences, checked.
nlohmann::json checkedAnswer(const nlohmann::json& answer) {
  if (!answer.is_object()) throw FormatException("Invalid preferences response");
  auto values = answer.find("values");
  if (values == answer.end() || !values->is_object()) {
    throw FormatException("Invalid preferences values");
  }
  return answer;
}

QCoro::Task<nlohmann::json> sendJson(std::shared_ptr<BackendClient> client,
                                     http::HttpRequest request) {
  auto sending = client->send(std::move(request));
  http::HttpResponse response = co_await sending;
  // An empty body gives a null JSON instead of a parse error; checkedAnswer refuses that null
  // where values are needed.
  if (response.body.empty()) co_return nlohmann::json();
  auto decoding = BackendClient::json(std::move(response));
  co_return co_await decoding;
}

http::HttpRequest preferencesRequest(const std::string& method, const std::string& profileId,
                                     const std::string& tail, nlohmann::json body = nullptr) {
  http::HttpRequest request;
  request.method = method;
  request.url = "/profiles/" + profileId + "/preferences" + tail;
  // A null body means none is attached, as for GET and DELETE.
  if (!body.is_null()) request.json(std::move(body));
  return request;
}

// PATCH of `changes`, then their acknowledgement in the journal.
QCoro::Task<void> sendChanges(std::shared_ptr<BackendClient> client, std::string profileId,
                              PreferenceChanges changes) {
  auto request =
      preferencesRequest("PATCH", profileId, "", nlohmann::json{{"changes", changesJson(changes)}});
  auto sending = sendJson(client, std::move(request));
  co_await sending;
  // Reached only when the PATCH did not throw; otherwise the changes stay unacknowledged.
  auto acknowledging = TokenStorage::acknowledgeProfilePreferences(profileId, changes);
  co_await acknowledging;
}

}  // namespace

// Lenient where checkedAnswer is strict: a raw value that is no object gives an empty map, and a
// number under a synced key is skipped, not converted.
PreferenceChanges readSyncedPreferenceValues(const nlohmann::json& raw) {
  PreferenceChanges values;
  if (!raw.is_object()) return values;
  for (const auto& [key, value] : raw.items()) {
    if (value.is_string() && isSyncedKey(key)) values[key] = value.get<std::string>();
  }
  return values;
}

QCoro::Task<bool> ProfilePreferencesSyncNotifier::build(state::Ref& ref) {
  // The watched epoch and the profile id awaited below form the scope that later steps are tested
  // against.
  const int64_t epoch = ref.watch(profileSelectionEpochProvider);
  auto profileTask = ref.watch(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  // Kept for `refresh`, which is called only after current() has confirmed that this build still
  // stands.
  state::ProviderContainer* container = &ref.container();
  const Profile profile = co_await profileTask;
  const std::string profileId = profile.id;
  if (!current(ref, epoch, profileId)) co_return false;

  // A rebuild for the same profile wakes the preference readers only when the pull changed
  // something.
  const bool profileChanged = lastProfileId_ != profileId;
  lastProfileId_ = profileId;
  // The current profile can come from a stored default without any call of select, so the store is
  // pointed at it here.
  TokenStorage::selectPreferenceProfile(profileId);

  // The listener is held outside this cell, so it gets weak pointers and does nothing once the
  // notifier or the build is gone.
  std::weak_ptr<ProfilePreferencesSyncNotifier> weakSelf = weak_from_this();
  std::weak_ptr<state::Ref> weakRef = ref.weak_from_this();
  // Registered before the pull, so a change made while it runs starts a flush too.
  const uint64_t ticket = TokenStorage::setChangeListener(
      [weakSelf, weakRef, epoch, profileId](const std::string& changedProfile) {
        if (changedProfile != profileId) return;
        auto self = weakSelf.lock();
        auto buildRef = weakRef.lock();
        if (!self || !buildRef || !current(*buildRef, epoch, profileId)) return;
        detach(self->flush(), "profile-preferences");
      });
  ref.onDispose([ticket] { TokenStorage::clearChangeListener(ticket); });

  // The views of synced preferences read the stored values again.
  const auto refresh = [container] { container->invalidateGroup(syncedPreferencesRefreshGroup); };

  try {
    auto reading = sendJson(client, preferencesRequest("GET", profileId, ""));
    const nlohmann::json answer = checkedAnswer(co_await reading);
    // Only a literal true switches sync on; a missing field or another type reads as off.
    const bool enabled = answer.value("enabled", nlohmann::json()) == true;
    // Stored even if another profile is current by now, since the flag belongs to `profileId` and
    // not to the cell.
    auto storingFlag = TokenStorage::setProfilePreferenceSyncEnabled(profileId, enabled);
    co_await storingFlag;
    if (enabled) {
      const PreferenceChanges values = readSyncedPreferenceValues(answer["values"]);
      auto reconciling = TokenStorage::reconcileLegacyLiveRules(profileId, values);
      co_await reconciling;
      auto applying = TokenStorage::applyRemoteProfilePreferences(profileId, values);
      const bool changed = co_await applying;
      // The storage writes above are addressed by profile id and stand in either case; readers and
      // the flush concern the current profile.
      if (current(ref, epoch, profileId)) {
        if (profileChanged || changed) refresh();
        // Detached, so the cell gets its value without waiting for the upload.
        detach(flush(), "profile-preferences");
      }
    } else if (profileChanged && current(ref, epoch, profileId)) {
      refresh();
    }
    co_return enabled;
  } catch (...) {
    // The pull failed: the stored flag stands, local values stay.
  }
  // Reached only after a failed pull: on a change of profile the readers still have to turn to the
  // new profile's stored values.
  if (profileChanged && current(ref, epoch, profileId)) refresh();
  auto readingFlag = TokenStorage::isProfilePreferenceSyncEnabled(profileId);
  co_return co_await readingFlag;
}

// ref() is asked for only while mounted, and a throw counts as stale.
bool ProfilePreferencesSyncNotifier::stillCurrent(int64_t epoch, const std::string& profileId) {
  if (!mounted()) return false;
  try {
    return current(ref(), epoch, profileId);
  } catch (...) {
    return false;
  }
}

void ProfilePreferencesSyncNotifier::refreshLocalReaders() {
  ref().container().invalidateGroup(syncedPreferencesRefreshGroup);
}

QCoro::Task<void> ProfilePreferencesSyncNotifier::settlePull() {
  // A pull still in flight would store the flag its (older) answer holds
  // after the switch stored the new one, and drop the journal with it.
  try {
    // This is the future of the cell's own build, so settlePull must not be awaited from build,
    // which would wait for itself.
    auto pulling = ref().container().read(profilePreferencesSyncProvider.future());
    co_await pulling;
  } catch (...) {
    // The switch meets the same failure when it asks for the current profile.
  }
}

// Uploads the local preferences, stores the flag and applies the values that come back. The result
// is true only when the backend reports sync as newly enabled; false also means that the profile
// changed before the upload. A failed upload throws.
QCoro::Task<bool> ProfilePreferencesSyncNotifier::enable() {
  auto self = shared_from_this();
  auto settling = settlePull();
  co_await settling;
  const int64_t epoch = ref().read(profileSelectionEpochProvider);
  auto profileTask = ref().read(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref().read(backendClientProvider);
  const Profile profile = co_await profileTask;
  const std::string profileId = profile.id;
  if (!stillCurrent(epoch, profileId)) co_return false;
  TokenStorage::selectPreferenceProfile(profileId);

  // The legacy claimant's menu lives in the app-meta row until the menu's
  // first load copies it into the profile: load it before the snapshot so
  // that the upload carries it.
  try {
    auto menuLoading = ref().container().read(menuCustomizationProvider.future());
    co_await menuLoading;
  } catch (const std::exception& e) {
    AppLogger::instance().warning("preferences",
                                  std::string("[preferences] menu load skipped: ") + e.what());
  }
  if (!stillCurrent(epoch, profileId)) co_return false;

  auto snapshotting = TokenStorage::profilePreferenceSnapshot(profileId);
  const PreferenceMap snapshot = co_await snapshotting;
  // `values` shrinks with the refused attempts while `snapshot` stays whole; their difference is
  // queued further down.
  PreferenceMap values = snapshot;

  // An older backend refuses keys it does not know with 400: first without
  // the keys new to sync, then also without the live channel name rules.
  enum class Attempt { all, withoutNewKeys, withoutNameRules };
  Attempt attempt = Attempt::all;
  std::optional<nlohmann::json> answer;
  while (!answer) {
    std::exception_ptr failure;
    try {
      nlohmann::json body = {{"enabled", true}, {"values", nlohmann::json(values)}};
      auto putting =
          sendJson(client, preferencesRequest("PUT", profileId, "/sync", std::move(body)));
      answer = co_await putting;
    } catch (...) {
      failure = std::current_exception();
    }
    if (answer) break;
    if (!isBadRequest(failure)) std::rethrow_exception(failure);
    // Example: a first 400 removes the new keys, a second the name rules, and a third is thrown. A
    // step that would remove nothing sends no request but falls through to the next, so at most
    // three requests go out.
    if (attempt == Attempt::all) {
      attempt = Attempt::withoutNewKeys;
      const size_t before = values.size();
      for (auto it = values.begin(); it != values.end();) {
        it = TokenStorage::isNewSyncPreference(it->first) ? values.erase(it) : std::next(it);
      }
      if (values.size() != before) continue;
    }
    if (attempt == Attempt::withoutNewKeys) {
      attempt = Attempt::withoutNameRules;
      if (values.erase(kLiveChannelNameRules) != 0) continue;
    }
    std::rethrow_exception(failure);
  }
  // A success status is not enough: the answer must confirm the switch, and the local flag is
  // untouched until it does.
  if (!answer->is_object() || answer->value("enabled", nlohmann::json()) != true) {
    throw FormatException("Invalid preferences response");
  }
  checkedAnswer(*answer);

  // Has to precede the flush, which returns at once while the flag is off.
  auto storingFlag = TokenStorage::setProfilePreferenceSyncEnabled(profileId, true);
  co_await storingFlag;
  // What the backend did not take is offered key by key by the next flush.
  for (const auto& [key, value] : snapshot) {
    if (values.find(key) != values.end()) continue;
    auto queueing = TokenStorage::queueProfilePreference(profileId, key, value);
    co_await queueing;
  }
  auto applying = TokenStorage::applyRemoteProfilePreferences(
      profileId, readSyncedPreferenceValues((*answer)["values"]));
  const bool changed = co_await applying;
  if (stillCurrent(epoch, profileId)) {
    if (changed) refreshLocalReaders();
    // Sets the value directly, so switching sync on does not need another pull.
    setData(true);
    detach(flush(), "profile-preferences");
  }
  co_return answer->value("newly_enabled", nlohmann::json()) == true;
}

// The local flag falls only after the DELETE succeeded; if that throws, the caller gets the error
// and the flag stays on.
QCoro::Task<void> ProfilePreferencesSyncNotifier::disable() {
  auto self = shared_from_this();
  auto settling = settlePull();
  co_await settling;
  const int64_t epoch = ref().read(profileSelectionEpochProvider);
  auto profileTask = ref().read(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = ref().read(backendClientProvider);
  const Profile profile = co_await profileTask;
  const std::string profileId = profile.id;
  if (!stillCurrent(epoch, profileId)) co_return;
  auto deleting = sendJson(client, preferencesRequest("DELETE", profileId, "/sync"));
  co_await deleting;
  auto storingFlag = TokenStorage::setProfilePreferenceSyncEnabled(profileId, false);
  co_await storingFlag;
  // The stored flag is already off for this profile; the cell shows it only if the profile is
  // still the current one.
  if (stillCurrent(epoch, profileId)) setData(false);
}

// Lets one run at a time upload. A call during a run leaves a request and returns before its
// changes are sent; three such calls in one round lead to one further round, not three.
QCoro::Task<void> ProfilePreferencesSyncNotifier::flush() {
  if (flushInFlight_) {
    flushRequested_ = true;
    co_return;
  }
  auto self = shared_from_this();
  flushInFlight_ = true;
  do {
    // Cleared before the round, so that a request arriving during it is not lost.
    flushRequested_ = false;
    auto once = flushOnce();
    co_await once;
  } while (flushRequested_);
  flushInFlight_ = false;
}

// Lets no failure out: an exception reaching flush would leave flushInFlight_ set and block later
// flushes.
QCoro::Task<void> ProfilePreferencesSyncNotifier::flushOnce() {
  try {
    if (!mounted()) co_return;
    auto profileTask = ref().read(currentProfileProvider.future());
    std::shared_ptr<BackendClient> client = ref().read(backendClientProvider);
    const Profile profile = co_await profileTask;
    const std::string profileId = profile.id;
    auto readingFlag = TokenStorage::isProfilePreferenceSyncEnabled(profileId);
    if (!co_await readingFlag) co_return;

    // Lasts for this run only, so the next flush offers the refused keys again. Without it the
    // loop would pick up the same pending key without end.
    std::set<std::string> refused;
    while (true) {
      // Read again in each round, which also picks up changes made during the last upload.
      auto reading = TokenStorage::pendingProfilePreferences(profileId);
      PreferenceChanges pending = co_await reading;
      PreferenceChanges batch;
      PreferenceChanges newer;
      for (auto& [key, value] : pending) {
        // Newer keys travel apart, so that a refusal of them does not hold back the rest.
        if (refused.count(key)) continue;
        (isNewerForUpload(key) ? newer : batch)[key] = value;
      }
      if (batch.empty() && newer.empty()) break;
      if (!batch.empty()) {
        // This group has no second try: a failure, a 400 included, ends the flush before the newer
        // keys are sent.
        auto sending = sendChanges(client, profileId, batch);
        co_await sending;
      }
      if (newer.empty()) continue;
      bool grouped = false;
      std::exception_ptr failure;
      try {
        auto sending = sendChanges(client, profileId, newer);
        co_await sending;
        grouped = true;
      } catch (...) {
        failure = std::current_exception();
      }
      if (grouped) continue;
      if (!isBadRequest(failure)) std::rethrow_exception(failure);
      // One key at a time: a key the backend refuses waits for a later flush.
      for (const auto& [key, value] : newer) {
        PreferenceChanges single;
        single[key] = value;
        std::exception_ptr singleFailure;
        try {
          auto sending = sendChanges(client, profileId, single);
          co_await sending;
        } catch (...) {
          singleFailure = std::current_exception();
        }
        if (!singleFailure) continue;
        // Anything but a 400, such as a lost connection, ends the flush instead of marking the key
        // as refused.
        if (!isBadRequest(singleFailure)) std::rethrow_exception(singleFailure);
        // Example: x and y are refused together; x alone passes, y alone gets a 400 and lands
        // here. If the next round finds only y pending, it skips y and the loop ends.
        refused.insert(key);
      }
    }
  } catch (...) {
    // The journal keeps what was not acknowledged for the next flush.
  }
}

const state::AsyncNotifierProvider<ProfilePreferencesSyncNotifier> profilePreferencesSyncProvider(
    state::ProviderOptions{}.named("profilePreferencesSyncProvider"));

}  // namespace ombrix
