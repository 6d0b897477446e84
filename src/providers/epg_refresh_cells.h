#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/epg/epg_guide_readers.h"
#include "core/epg/epg_refresh_notifier.h"
#include "core/epg/local_epg_refresh_service.h"
#include "core/sources/source.h"
#include "providers/local_database_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// The guide revision: every reader of stored guide data watches it; the
// guide refresh service's post-refresh notice and the resume handler add 1.
extern const state::NotifierProvider<LiveEpgRefreshNotifier> liveEpgRefreshProvider;

// What the guide's runs read of the profile's sources.
std::vector<EpgSourceInfo> epgSourceInfosOf(const std::vector<Source>& sources);

// Refreshes one source's guide (source id, profile id, optional batch)
// through the container's guide refresh service, without force.
using EpgRefreshOperation = std::function<QCoro::Task<LocalEpgRefreshOutcome>(
    std::string sourceId, std::string profileId, EpgRefreshBatch* batch)>;
EpgRefreshOperation makeEpgRefreshOperation(state::Ref& ref);
extern const state::Provider<EpgRefreshOperation> epgRefreshOperationProvider;

// The per-source load progress the guide refresh service reports; the cell
// recomputes on every report.
using EpgLoadProgressMap = std::map<std::string, EpgLoadProgress>;
EpgLoadProgressMap watchEpgLoadProgress(state::Ref& ref);
extern const state::Provider<EpgLoadProgressMap> epgLoadProgressProvider;

// The EpgRefreshNotifier of `epgRefreshProvider`: reads the current profile,
// the profile's sources, the refresh operation, the service and the
// previews from the container at the moment it needs them.
class EpgRefreshCellNotifier final : public EpgRefreshNotifier {
 public:
  EpgRefreshState build(state::Ref& ref) override;
};

// The guide refresh run state, kept for the life of the container.
extern const state::NotifierProvider<EpgRefreshCellNotifier> epgRefreshProvider;

}  // namespace ombrix
