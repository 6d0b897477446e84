#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/sources/sync_progress.h"
#include "core/sync/source_actions.h"
#include "runtime/state/notifier.h"
#include "runtime/state/state.h"

namespace ombrix {

// The current profile's source actions, over the coordinator and the
// orchestrator cells. Fails with "Invalid profile id: \"…\"" for a profile
// id the backend would not accept; rebuilt when the profile changes.
QCoro::Task<std::shared_ptr<SourceActions>> buildSourceActions(state::Ref& ref);
extern const state::FutureProvider<std::shared_ptr<SourceActions>> sourceActionsProvider;

// The latest progress of every source that syncs now, by source id.
class ActiveSyncProgressNotifier : public state::Notifier<std::map<std::string, SyncProgress>> {
 public:
  std::map<std::string, SyncProgress> build(state::Ref&) override { return {}; }
  void pushProgress(const std::string& sourceId, SyncProgress progress) {
    auto next = state();
    next.insert_or_assign(sourceId, std::move(progress));
    setState(std::move(next));
  }
  void clear(const std::string& sourceId) {
    if (!state().count(sourceId)) return;
    auto next = state();
    next.erase(sourceId);
    setState(std::move(next));
  }
};
extern const state::NotifierProvider<ActiveSyncProgressNotifier> activeSyncProgressProvider;

}  // namespace ombrix
