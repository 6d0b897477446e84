#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/api/pairing_code.h"
#include "runtime/state/notifier.h"

namespace ombrix {

// Requests a pairing code and polls its status. The state is the code in
// use (none until one was requested).
//
// Polling keeps at most one status request in flight: a tick that finds the
// previous request (or its callback) still running is skipped. An answer
// that arrives after `stopPolling` or a newer `startPolling` is dropped, so
// a callback never sees a status of a poll that has ended.
//
// Thread affinity: the UI thread. The timer belongs to the notifier.
class PairingNotifier : public state::Notifier<std::optional<PairingCode>> {
 public:
  static constexpr Millis kPollInterval{4000};
  // Answers true to stop polling.
  using StatusCallback = std::function<QCoro::Task<bool>(PairingStatusResult)>;

  ~PairingNotifier() override;
  std::optional<PairingCode> build(state::Ref&) override { return std::nullopt; }

  // POST "/pairing/code" ({"profile_id": …} with a profile id, else no
  // body). Throws the request's failure, or FormatException for a reply
  // that is not a valid code; the state then stays as it was.
  QCoro::Task<PairingCode> generateCode(std::optional<std::string> profileId = std::nullopt);

  // Cancels a running poll and polls GET "/pairing/status/<code>" every
  // 4 s, the first time 4 s from now.
  void startPolling(std::string code, StatusCallback onStatus);
  void stopPolling();
  bool polling() const { return timer_ != nullptr; }
  // A status request (or its callback) is running.
  bool pollInFlight() const { return inFlight_; }

 private:
  void tick();
  QCoro::Task<void> pollOnce(uint64_t generation, std::string code, StatusCallback onStatus);

  std::unique_ptr<ClockTimer> timer_;
  uint64_t generation_ = 0;
  bool inFlight_ = false;
  std::string code_;
  StatusCallback onStatus_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const state::NotifierProvider<PairingNotifier> pairingProvider;

}  // namespace ombrix
