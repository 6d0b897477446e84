/*
 * Keeps the local channel rows in step with the renames and hidden flags the backend stores for a
 * profile. The single-channel actions read from the rows the half they do not change, then pass a
 * full state to `upsertBatch`, which sends it to the backend before writing it locally. In the
 * other direction `synchronize` fetches the profile's states and writes them, together with a
 * profile swap when the rows belong to another profile. Both directions invalidate the
 * live-channel group after a write so that its cells are rebuilt.
 */
#include "providers/channel_user_state_cells.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_channel_user_state_repository.h"
#include "providers/api_cells.h"
#include "providers/api_health_guard.h"
#include "providers/boot_sync_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"

namespace ombrix {

namespace {

std::string statePath(const std::string& profileId) {
  return "/profiles/" + profileId + "/channel-state";
}

QCoro::Task<std::vector<ChannelUserState>> fetchStates(std::shared_ptr<BackendClient> client,
                                                       std::string profileId) {
  if (!client) throw StateError("no backend client");
  auto requesting = client->get(statePath(profileId));
  const http::HttpResponse response = co_await std::move(requesting);
  const nlohmann::json body = response.json();
  if (!body.is_object()) throw FormatException("Invalid channel state response");
  std::vector<ChannelUserState> states;
  const auto list = body.find("states");
  // A missing or null list is a successful answer with no states; a list of any other type throws,
  // so it is not mistaken for an empty one.
  if (list == body.end() || list->is_null()) co_return states;
  if (!list->is_array()) throw FormatException("Invalid channel state response");
  states.reserve(list->size());
  for (const auto& entry : *list) states.push_back(ChannelUserState::fromJson(entry));
  co_return states;
}

QCoro::Task<ChannelUserStateSyncOutcome> synchronize(state::Ref& ref) {
  // The watches and reads come before the first wait, while `ref` is still live; the shared
  // pointers then keep the database and the client for the whole run.
  auto profiling = ref.watch(currentProfileProvider.future());
  const bool ready = ref.watch(catalogueReadyForUseProvider);
  std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
  std::shared_ptr<BackendClient> client = ref.read(backendClientProvider);
  const Profile profile = co_await std::move(profiling);
  // `fetchPending` stays false here, so this run does not count as owed; readiness is watched, and
  // its change brings the next run.
  if (!ready) co_return ChannelUserStateSyncOutcome{};
  LocalChannelUserStateRepository repository(*db);
  auto lastReading = repository.lastProfile();
  const std::optional<std::string> previous = co_await std::move(lastReading);
  // A missing record counts as a change too: none against "b" differs just as "a" against "b"
  // does.
  const bool profileChanged = previous != profile.id;

  std::vector<ChannelUserState> states;
  bool fetched = false;
  try {
    auto fetching = fetchStates(client, profile.id);
    states = co_await std::move(fetching);
    fetched = true;
  } catch (const TypeError&) {
    // Ends the run before anything is written. Any other std::exception only leaves `fetched`
    // false and goes on to the cases below.
    throw;
  } catch (const std::exception& e) {
    qCWarning(lcChannels).noquote() << "[channelUserStateSync] fetch failed:" << e.what();
  }
  // With neither new states nor a new profile there is nothing to write. After a profile change
  // the run goes on with `states` empty, so the previous profile's choices do not stay on the
  // rows.
  if (!fetched && !profileChanged) co_return ChannelUserStateSyncOutcome{true};

  std::optional<LocalChannelUserStateRepository::ProfileSwap> swap;
  if (profileChanged) swap = LocalChannelUserStateRepository::ProfileSwap{previous, profile.id};
  auto writing = repository.synchronize(std::move(swap), std::move(states));
  const bool changed = co_await std::move(writing);
  // The cell may have been disposed during the write, so `ref` is tested before its container is
  // used.
  if (changed && ref.mounted()) ref.container().invalidateGroup(liveChannelRowsRefreshGroup);
  co_return ChannelUserStateSyncOutcome{!fetched};
}

}  // namespace

QCoro::Task<void> ChannelUserStateActions::rename(std::string sourceId, std::string channelKey,
                                                  std::optional<std::string> newName) {
  const state::ContainerHandle handle = handle_;
  LocalChannelUserStateRepository repository(*handle.get().read(appDatabaseProvider));
  auto reading = repository.isHidden(sourceId, channelKey);
  const bool hidden = co_await std::move(reading);
  // A state carries both the name and the hidden flag, so the flag just read is sent back as it
  // was; a fixed false would show a hidden channel again.
  auto upserting = upsertBatch(
      {ChannelUserState{std::move(sourceId), std::move(channelKey), hidden, std::move(newName)}});
  co_await std::move(upserting);
}

QCoro::Task<void> ChannelUserStateActions::hide(std::string sourceId, std::string channelKey) {
  const state::ContainerHandle handle = handle_;
  LocalChannelUserStateRepository repository(*handle.get().read(appDatabaseProvider));
  // The rename is read first because the upsert replaces both halves: a state sent without it
  // would clear the channel's name.
  auto reading = repository.renameOf(sourceId, channelKey);
  std::optional<std::string> rename = co_await std::move(reading);
  auto upserting = upsertBatch(
      {ChannelUserState{std::move(sourceId), std::move(channelKey), true, std::move(rename)}});
  co_await std::move(upserting);
}

QCoro::Task<void> ChannelUserStateActions::unhide(std::string sourceId, std::string channelKey) {
  const state::ContainerHandle handle = handle_;
  LocalChannelUserStateRepository repository(*handle.get().read(appDatabaseProvider));
  auto reading = repository.renameOf(sourceId, channelKey);
  std::optional<std::string> rename = co_await std::move(reading);
  auto upserting = upsertBatch(
      {ChannelUserState{std::move(sourceId), std::move(channelKey), false, std::move(rename)}});
  co_await std::move(upserting);
}

QCoro::Task<void> ChannelUserStateActions::upsertBatch(std::vector<ChannelUserState> states) {
  const state::ContainerHandle handle = handle_;
  // Comes before the first provider read and the request, so a degraded backend stops the action
  // with nothing started.
  assertApiHealthy(handle.get());
  auto profiling = handle.get().read(currentProfileProvider.future());
  std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
  // Fetched before the waits, so the rows can still be written after the PUT even if the container
  // has gone by then.
  std::shared_ptr<AppDatabase> db = handle.get().read(appDatabaseProvider);
  const Profile profile = co_await std::move(profiling);
  nlohmann::json body = nlohmann::json::array();
  for (const ChannelUserState& s : states) body.push_back(s.toInputJson());
  auto sending = client->put(statePath(profile.id), nlohmann::json{{"states", std::move(body)}});
  co_await std::move(sending);
  LocalChannelUserStateRepository repository(*db);
  auto writing = repository.applyStates(std::move(states));
  co_await std::move(writing);
  // A container that went away during the request has no views to rebuild; the rows are already
  // written.
  if (handle.isAlive()) handle.get().invalidateGroup(liveChannelRowsRefreshGroup);
}

const state::Provider<std::shared_ptr<ChannelUserStateActions>> channelUserStateActionsProvider(
    [](state::Ref& ref) {
      return std::make_shared<ChannelUserStateActions>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("channelUserStateActionsProvider"));

const state::FutureProvider<ChannelUserStateSyncOutcome> channelUserStateSyncProvider(
    [](state::Ref& ref) { return synchronize(ref); },
    state::ProviderOptions{}.named("channelUserStateSyncProvider"));

QCoro::Task<void> syncChannelUserState(state::ProviderContainer& container) {
  const state::AsyncValue<ChannelUserStateSyncOutcome> last =
      container.read(channelUserStateSyncProvider);
  // Suppose the rows carry "a", "b" becomes active and the fetch fails: the first run swaps and
  // returns `fetchPending` true. The next call invalidates the cell, the recorded profile is now
  // "b", and only the fetch is tried again.
  const bool owed = last.hasError() || (last.hasValue() && last.valueOrNull()->fetchPending);
  // A run under way is left alone and simply awaited below; invalidating it would start the work
  // over.
  if (!last.isLoading() && owed) {
    container.invalidate(channelUserStateSyncProvider);
  }
  auto waiting = container.read(channelUserStateSyncProvider.future());
  co_await std::move(waiting);
}

}  // namespace ombrix
