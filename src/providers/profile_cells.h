#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "models/profile.h"
#include "models/profile_state_scope.h"
#include "runtime/http/http_exception.h"
#include "runtime/state/account_scope.h"
#include "runtime/state/state.h"

namespace ombrix {

// The account's profiles, tagged with the account they were loaded for
// (untagged when no account could be read from the access token).
using ProfileList = AccountScopedList<Profile>;

// ---- selection

// Raised by one on every selection of another profile and on every clearing
// of the selection; 0 when the container starts; never stored. Work that
// remembers the epoch it started under recognises itself as stale.
class ProfileSelectionEpoch : public state::Notifier<int64_t> {
 public:
  int64_t build(state::Ref&) override { return 0; }
  void increment() { setState(state() + 1); }
};
extern const state::NotifierProvider<ProfileSelectionEpoch> profileSelectionEpochProvider;

// The profile id the user chose; starts as the start-up cache's profile id.
// Keeps the preference store's active profile and the start-up cache's
// profile id in step.
class SelectedProfileNotifier : public state::Notifier<std::optional<std::string>> {
 public:
  std::optional<std::string> build(state::Ref& ref) override;
  // Raises the epoch when `profileId` is another id; then records it as the
  // selection, the active preference profile, the start-up profile (memory
  // only) and, in the background, "last_used_profile_id".
  void select(std::string profileId);
  // Raises the epoch (always) and forgets the selection, the active
  // preference profile and the start-up profile; the stored default and
  // last used ids stay.
  void clear();
};
extern const state::NotifierProvider<SelectedProfileNotifier> selectedProfileIdProvider;

// ---- the profile list

// A "/profiles" answer that belongs to another account than the one the
// list is being loaded for (the token changed meanwhile). A cancelled
// client error carrying the request concerned.
class ProfileAccountChanged : public http::HttpException {
 public:
  explicit ProfileAccountChanged(std::shared_ptr<const http::HttpRequest> request);
};

// The account's profile list: read stale-while-revalidate from "/profiles",
// merged with the profiles published since start, kept on the device for
// the account that loaded it last ("profiles_last_known" and
// "profiles_last_known_owner"), and never shown or kept for another account.
// A failed read falls back to the last known list of the same account.
extern const state::FutureProvider<ProfileList> profilesProvider;

// The profile list as screens see it: a list of another account than the
// signed-in one reads as loading (or as the bare error).
extern const state::Provider<state::AsyncValue<ProfileList>> profilesStateProvider;

// Makes a profile the creation flows just created (or updated) appear at
// once: appended to the known list of the signed-in account (replacing a
// profile with the same id), kept until a network answer without it, and
// persisted. Skips silently when the account is not `expectedOwner` (when
// given) or changes meanwhile. Never fails.
QCoro::Task<void> publishCreatedProfile(state::ProviderContainer& container, Profile profile,
                                        std::optional<std::string> expectedOwner = std::nullopt);

// ---- the current profile

// The profile in use, resolved in this order: the selected id, the stored
// default profile, the last used profile without a PIN, the only profile
// when it has no PIN; when the list cannot be loaded, a placeholder named
// "Profile" for the stored default (else last used) id. Otherwise fails with
// StateError "No profile available" (no profiles) or "No profile selected".
// Only valid profile ids (UUIDs) are ever matched.
extern const state::FutureProvider<Profile> currentProfileProvider;

// The id of a loaded profile value; none while it loads or after a failure.
inline std::optional<std::string> profileIdOf(const state::AsyncValue<Profile>& profile) {
  if (const auto& value = profile.valueOrNull()) return value->id;
  return std::nullopt;
}

// The kids-age limit of the current profile for the content filters: none
// when the cell has no value or the profile is not a kids profile; a kids
// profile without an age counts as kDefaultKidsAge.
std::optional<int64_t> currentKidsAge(state::Ref& ref);

// ---- profile scopes

// Whether `scope` is still current for the cell whose build `ref` belongs
// to: false once that build ended; else `scope.matches` of the selection
// epoch, the current profile and the selected id, which are watched with
// `subscribe` (the cell then rebuilds when one changes) and only read
// without it (inside notifier operations and after waits).
bool isCurrent(const ProfileStateScope& scope, state::Ref& ref, bool subscribe = true);
// Whether `scope` is still current in `container` (read, never watched):
// for work that runs outside a cell, checked after each wait.
bool isCurrent(const ProfileStateScope& scope, state::ProviderContainer& container);

// The value of a per-profile cell as screens may see it: a list tagged with
// another account, or a result whose scope is no longer current, becomes
// loading without data (a settled failure stays a failure, without data);
// values without a scope pass unchanged.
template <typename T>
state::AsyncValue<T> profileScopedRead(state::Ref& ref, const state::AsyncValue<T>& value,
                                       bool subscribe = true) {
  if constexpr (IsAccountScopedList<T>::value) {
    if (subscribe) ref.watch(profileSelectionEpochProvider);
    return accountScopedRead(value, accountOwnerFromAccessToken(TokenStorage::cachedAccessToken()));
  } else if constexpr (ProfileScopedState<T>) {
    const auto& data = value.valueOrNull();
    if (!data) return value;
    const std::optional<ProfileStateScope> scope = data->scope();
    if (!scope) return value;
    if (!isCurrent(*scope, ref, subscribe)) return userStateWithoutPrevious(value);
    return value;
  } else {
    return value;
  }
}

}  // namespace ombrix
