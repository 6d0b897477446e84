#pragma once

// The current profile's sources and the signed-in account's sources, with
// the device copies that answer when the backend is slow or unreachable,
// and the per-source views of local data.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/sources/source.h"
#include "models/profile_state_scope.h"
#include "providers/profile_cells.h"
#include "runtime/state/account_scope.h"
#include "runtime/state/family.h"
#include "runtime/state/state.h"
#include "runtime/state/stream_provider.h"

namespace ombrix {

// ---- the profile's sources

// Registers every share lease with `SourceShareAccess` and keeps, in order,
// the sources it still allows: a received share that ended, or whose lease
// ran out by the server clock, is dropped.
std::vector<Source> keepUsableSources(const std::vector<Source>& sources);

// The current profile's sources (GET "/profiles/<id>/sources" stale-while-
// revalidate), usable ones only, tagged with the profile scope they were
// loaded under. With a device copy ("sources_last_known_<profile>") the
// request gives up after 1 s of connecting or receiving and a failure
// answers that copy.
extern const state::FutureProvider<ProfileScopedList<Source>> sourcesProvider;

// `sourcesProvider` as screens may see it: a list of another profile or
// selection reads as loading without a value.
extern const state::Provider<state::AsyncValue<ProfileScopedList<Source>>> sourcesStateProvider;

// The profile's device copy after the usable-source filter; none when absent
// or unreadable.
QCoro::Task<std::optional<std::vector<Source>>> readSourcesCache(std::string profileId);

class LocalSourceSyncStateRepository;
// Replaces every entry with the source's id in the profile's device copy by
// `source` (keeping the order), recovers the catalogue connection versions
// over the old entries and the new one, and writes the copy. Without a copy,
// or without such an entry, nothing is written. Never throws.
QCoro::Task<void> replaceSourceInDeviceCopy(std::string profileId, Source source,
                                            std::shared_ptr<LocalSourceSyncStateRepository> repo);

// The profile's sources without waiting for the network: the list the cell
// holds (also while reloading or after an error) when its scope is current,
// else the current profile's device copy, else the empty list.
QCoro::Task<ProfileScopedList<Source>> resolveSourcesImmediately(
    state::ProviderContainer& container);
// The same, active sources only.
QCoro::Task<std::vector<Source>> resolveActiveSourcesImmediately(
    state::ProviderContainer& container);

// "id:catalogVersion" of every active source (0 for none), sorted and joined
// with "|": changes only when the local catalogue should reload.
extern const state::Provider<std::string> sourceSignatureProvider;
std::string sourceSignature(const std::vector<Source>& sources);

// ---- the account's sources

// The signed-in account's id, or none.
extern const state::FutureProvider<std::optional<std::string>> sourceAccountOwnerProvider;

// Every source of the signed-in account, and those shared with it (GET
// "/users/me/sources" stale-while-revalidate), tagged with the account.
// A failure answers the account's device copy
// ("account_sources_last_known_<account>").
extern const state::FutureProvider<AccountScopedList<Source>> userSourcesProvider;
extern const state::Provider<state::AsyncValue<AccountScopedList<Source>>> userSourcesStateProvider;

// The list tagged with `ownerId`, or with the first source's owner when none
// is given. Throws StateError "Could not load sources for this account" for
// a source of another account (received shares carry their owner's id and
// pass) or an empty owner id.
AccountScopedList<Source> accountSourceSnapshot(std::optional<std::string> ownerId,
                                                std::vector<Source> sources);
// A device copy of `ownerId`'s sources; none when it does not decode or
// holds a source of another account that is not a received share.
std::optional<std::vector<Source>> decodeOwnedAccountSources(const std::string& text,
                                                             const std::string& ownerId);

// When this device last completed a sync of the source.
extern const state::Family<state::StreamProvider<std::optional<DateTime>>, std::string>
    deviceLastSyncedProvider;
// The source's local counts.
extern const state::Family<state::FutureProvider<SourceStats>, std::string>
    localSourceStatsProvider;

// The JSON array text of the device copies of `sources`.
std::string sourcesDeviceCopy(const std::vector<Source>& sources);

}  // namespace ombrix
