#include "providers/live_settings_cells.h"

#include "core/preferences/token_storage.h"
#include "providers/refresh_groups.h"
#include "providers/source_cells.h"

namespace ombrix {

QCoro::Task<bool> LiveAutoMergeNotifier::build(state::Ref&) {
  auto reading = TokenStorage::getLiveAutoMerge();
  co_return co_await std::move(reading);
}

QCoro::Task<void> LiveAutoMergeNotifier::set(bool value) {
  setData(value);
  auto saving = TokenStorage::saveLiveAutoMerge(value);
  co_await std::move(saving);
}

QCoro::Task<bool> SeparateLiveChannelsNotifier::build(state::Ref&) {
  auto reading = TokenStorage::getSeparateLiveChannels();
  co_return co_await std::move(reading);
}

QCoro::Task<void> SeparateLiveChannelsNotifier::set(bool value) {
  auto saving = TokenStorage::saveSeparateLiveChannels(value);
  co_await std::move(saving);
  setData(value);
}

QCoro::Task<std::optional<LiveDisplayMode>> LiveDisplayModeNotifier::build(state::Ref&) {
  auto reading = TokenStorage::getLiveDisplayMode();
  const std::optional<std::string> stored = co_await std::move(reading);
  co_return liveDisplayModeFromStorage(stored);
}

QCoro::Task<void> LiveDisplayModeNotifier::set(LiveDisplayMode mode) {
  setData(mode);
  auto saving = TokenStorage::saveLiveDisplayMode(liveDisplayModeName(mode));
  co_await std::move(saving);
}

namespace {
state::ProviderOptions settingCell(const char* name) {
  return state::ProviderOptions{}.named(name).refreshedWith(syncedPreferencesRefreshGroup);
}

QCoro::Task<std::vector<std::string>> liveSourceIds(state::Ref& ref) {
  auto resolving = resolveActiveSourcesImmediately(ref.container());
  const std::vector<Source> sources = co_await std::move(resolving);
  std::vector<std::string> ids;
  ids.reserve(sources.size());
  for (const Source& source : sources) ids.push_back(source.id);
  co_return ids;
}
}  // namespace

const state::AsyncNotifierProvider<LiveAutoMergeNotifier> liveAutoMergeProvider(
    settingCell("liveAutoMergeProvider"));
const state::AsyncNotifierProvider<SeparateLiveChannelsNotifier> separateLiveChannelsProvider(
    settingCell("separateLiveChannelsProvider"));
const state::AsyncNotifierProvider<LiveDisplayModeNotifier> liveDisplayModeProvider(
    settingCell("liveDisplayModeProvider"));

const state::FutureProvider<std::vector<std::string>> profileLiveSourceIdsProvider(
    [](state::Ref& ref) { return liveSourceIds(ref); },
    state::ProviderOptions{}.named("profileLiveSourceIdsProvider"));

}  // namespace ombrix
