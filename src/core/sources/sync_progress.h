#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace ombrix {

// The end of a successful sync: which source was synced.
struct SyncCompletion {
  std::string sourceId;
  friend bool operator==(const SyncCompletion&, const SyncCompletion&) = default;
};

// One step of a sync started from the application, as views show it. The
// phase codes: "connecting", "downloading", "parsing", "storing",
// "pushing_user_catalog", "cleanup", then a terminal "done" (with `result`)
// or "error" (with `message`, "Cancelled" for a cancelled transfer). The
// same codes name the phase of a backend sync and of the start-up gate.
struct SyncProgress {
  std::string phase;
  int64_t current = 0;
  int64_t total = 0;
  std::optional<SyncCompletion> result;
  std::optional<std::string> message;
  std::exception_ptr error;  // the failure behind `message`, when there is one
  std::optional<int64_t> knownTotal;
  std::optional<std::string> subLabel;
  std::optional<std::string> byteMessage;
  std::optional<double> downloadFraction;

  // The values without counts.
  static const SyncProgress connecting;
  static const SyncProgress parsing;
  static const SyncProgress pushingUserCatalog;
  static const SyncProgress cleanup;

  bool isTerminal() const { return result.has_value() || message.has_value(); }
  // The English line of the value: a fixed text per phase code (the same in
  // every language), with the counts where the phase has them; an unknown
  // code reads as itself.
  std::string phaseLabel() const;
  friend bool operator==(const SyncProgress&, const SyncProgress&) = default;
};

}  // namespace ombrix
