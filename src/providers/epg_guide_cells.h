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
inline const auto epgGuideProgramsAtRevisionProvider =
    state::FutureProvider<EpgGuideProgramsRef>::family<EpgGuideRevisionWindow>(
        [](state::Ref& ref, EpgGuideRevisionWindow key) {
          return buildEpgGuideProgramsAt(ref, std::move(key));
        },
        state::autoDispose().named("epgGuideProgramsAtRevisionProvider"));

// The stored programmes of a window at the current guide revision: a new
// revision moves the window to a new inner cell.
QCoro::Task<EpgGuideProgramsRef> buildEpgGuidePrograms(state::Ref& ref, EpgGuideWindow window);
inline const auto epgGuideProgramsProvider =
    state::FutureProvider<EpgGuideProgramsRef>::family<EpgGuideWindow>(
        [](state::Ref& ref, EpgGuideWindow window) {
          return buildEpgGuidePrograms(ref, std::move(window));
        },
        state::autoDispose().named("epgGuideProgramsProvider"));

// The span of the channels' stored guide; none without channels or rows.
QCoro::Task<std::optional<EpgCoverage>> buildEpgGuideCoverage(state::Ref& ref,
                                                              EpgGuideChannels channels);
inline const auto epgGuideCoverageProvider =
    state::FutureProvider<std::optional<EpgCoverage>>::family<EpgGuideChannels>(
        [](state::Ref& ref, EpgGuideChannels channels) {
          return buildEpgGuideCoverage(ref, std::move(channels));
        },
        state::autoDispose().named("epgGuideCoverageProvider"));

// The next stored programme of one channel after an instant, or null.
QCoro::Task<EpgProgramRef> buildNextEpgGuideProgram(state::Ref& ref, NextEpgGuideProgramKey key);
inline const auto nextEpgGuideProgramProvider =
    state::FutureProvider<EpgProgramRef>::family<NextEpgGuideProgramKey>(
        [](state::Ref& ref, NextEpgGuideProgramKey key) {
          return buildNextEpgGuideProgram(ref, std::move(key));
        },
        state::autoDispose().named("nextEpgGuideProgramProvider"));

}  // namespace ombrix
