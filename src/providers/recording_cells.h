#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "core/preferences/token_storage.h"
#include "core/recordings/recording_bridge.h"
#include "core/recordings/recording_notifier.h"
#include "runtime/state/state.h"

namespace ombrix {

// The process's recorder bridge (TokenStorage's platform bridge; one over no
// recorder when none is installed).
extern const state::Provider<std::shared_ptr<RecordingBridge>> recordingBridgeProvider;

// What the notifier reads, from the container at call time: the current
// profile and its sources, the local catalogue and guide, the URL builder,
// the Xtream credentials, the DNS choices and TokenStorage's tokens.
RecordingNotifierDependencies recordingDependencies(state::Ref& ref);

// The recording notifier; lives as long as the container.
std::shared_ptr<RecordingNotifier> makeRecordingNotifier(state::Ref& ref);
extern const state::Provider<std::shared_ptr<RecordingNotifier>> recordingProvider;

// Sign-in and sign-out suspend the recordings of the account being left.
void installRecordingHooks(state::ProviderContainer& root);

// The background run over the process's recorder, with one container per
// profile. Nothing in the application starts it; the platform recorder does.
QCoro::Task<void> recordingBackgroundMain();

}  // namespace ombrix
