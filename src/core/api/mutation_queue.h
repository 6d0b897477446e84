#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "base/time/date_time.h"

namespace ombrix {

class BackendClient;

// One queued write to the backend.
struct PendingMutation {
  std::string id;
  std::string method;
  std::string path;  // relative to the backend base address
  // Replayed with its keys in this order.
  std::optional<nlohmann::ordered_json> body;
  DateTime createdAt;
  std::optional<std::string> dedupeKey;

  // Throws FormatException when "id", "method", "path" or "createdAt" is
  // missing or not a text, or "createdAt" is not a date.
  static PendingMutation fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
};

// Writes that must survive an unreachable backend (watch progress), kept in
// order in the preference "pending_mutations_v1" (newest 500) and replayed
// through the backend client. Belongs to the signed-in account: sign-out
// clears it.
//
// Thread affinity: the UI thread. Every read-modify-write of the stored list
// holds the queue's own mutex; the network request is sent outside it.
class MutationQueue {
 public:
  static constexpr const char* kKey = "pending_mutations_v1";
  static constexpr size_t kMaxEntries = 500;
  // Wait used after a 429 that names no Retry-After.
  static constexpr Millis kDefaultRateLimitWait{60'000};

  static QCoro::Task<void> enqueue(PendingMutation mutation);
  static QCoro::Task<std::vector<PendingMutation>> all();
  // Replays the queue (single flight: concurrent callers share one replay);
  // the number of requests sent successfully.
  static QCoro::Task<int> drain(BackendClient& client);
  // Empties the queue and stops a running replay.
  static QCoro::Task<void> clear();

  // A 429 keeps its request at the head and holds replays back until this
  // time (monotonic); none when no rate limit is pending.
  static std::optional<std::chrono::steady_clock::time_point> rateLimitedUntil();

  static void useClock(Clock& clock);
  static void resetForTesting();
};

// Decides when to replay: 500 ms after a request for it (a burst gives one
// replay) and whenever the backend's degraded flag clears.
class MutationReplayService {
 public:
  static constexpr Millis kDebounce{500};

  // Starts the process-wide service once; later calls do nothing.
  static void start(BackendClient& client, std::function<void()> onReplayed,
                    Clock& clock = Clock::system());
  // Asks for a replay soon; nothing before start.
  static void requestDrain();
  // Replaces the callback run after a replay that sent at least one write
  // (the root view sets it once its state container exists; empty: none).
  // Nothing before start.
  static void setOnReplayed(std::function<void()> onReplayed);
  static bool isStarted();
  static void resetForTesting();
};

}  // namespace ombrix
