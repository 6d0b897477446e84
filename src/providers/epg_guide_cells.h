#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "core/epg/epg_guide_readers.h"
#include "core/epg/live_epg_hydrator.h"
#include "providers/epg_refresh_cells.h"
#include "providers/local_database_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// Read results are shared, immutable values: a new read is a new value.
using EpgGuideProgramsRef = std::shared_ptr<const EpgGuidePrograms>;

// The stored programmes of a window at one guide revision (every requested
// channel key present; `createdAt` is each programme's start).
QCoro::Task<EpgGuideProgramsRef> buildEpgGuideProgramsAt(state::Ref& ref,
                                                         EpgGuideRevisionWindow key);
extern const state::Family<state::FutureProvider<EpgGuideProgramsRef>, EpgGuideRevisionWindow>
    epgGuideProgramsAtRevisionProvider;

// The stored programmes of a window at the current guide revision: a new
// revision moves the window to a new inner cell.
QCoro::Task<EpgGuideProgramsRef> buildEpgGuidePrograms(state::Ref& ref, EpgGuideWindow window);
extern const state::Family<state::FutureProvider<EpgGuideProgramsRef>, EpgGuideWindow>
    epgGuideProgramsProvider;

// The span of the channels' stored guide; none without channels or rows.
QCoro::Task<std::optional<EpgCoverage>> buildEpgGuideCoverage(state::Ref& ref,
                                                              EpgGuideChannels channels);
extern const state::Family<state::FutureProvider<std::optional<EpgCoverage>>, EpgGuideChannels>
    epgGuideCoverageProvider;

// The next stored programme of one channel after an instant, or null.
QCoro::Task<EpgProgramRef> buildNextEpgGuideProgram(state::Ref& ref, NextEpgGuideProgramKey key);
extern const state::Family<state::FutureProvider<EpgProgramRef>, NextEpgGuideProgramKey>
    nextEpgGuideProgramProvider;

}  // namespace ombrix
