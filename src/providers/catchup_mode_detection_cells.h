#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "core/epg/epg_refresh_notifier.h"
#include "runtime/state/state.h"

namespace ombrix {

// Detects and stores the catch-up URL form of one source of a profile;
// answers whether a form was stored.
using CatchupModeDetectionOperation =
    std::function<QCoro::Task<bool>(std::string profileId, std::string sourceId)>;

// The detection operation of the container's sync orchestrator.
CatchupModeDetectionOperation makeCatchupModeDetectionOperation(state::Ref& ref);
extern const state::Provider<CatchupModeDetectionOperation> catchupModeDetectionOperationProvider;

// The catch-up mode detection of the current profile's sources, kept for the
// life of the container. It reads the profile, the sources and the operation
// from the container when a run starts, and reads the sources again after a
// mode was stored.
std::shared_ptr<CatchupModeDetectionNotifier> makeCatchupModeDetection(state::Ref& ref);
extern const state::Provider<std::shared_ptr<CatchupModeDetectionNotifier>>
    catchupModeDetectionProvider;

}  // namespace ombrix
