#pragma once

// Process-wide state of TokenStorage, shared by its source files only.

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QLoggingCategory>

#include "core/preferences/token_storage.h"
#include "runtime/platform/async_gate.h"

namespace ombrix {

Q_DECLARE_LOGGING_CATEGORY(lcTokenStorage)

namespace token_storage_detail {

// A profile's one-time initialisation, awaited by every caller.
struct InitializationRun {
  std::shared_ptr<AsyncGate> done = std::make_shared<AsyncGate>();
  std::exception_ptr error;
};

// A token cache: nullopt = not loaded; a loaded value may itself be none.
using TokenCache = std::optional<std::optional<std::string>>;

struct State {
  TokenStorage::Platform platform;
  std::optional<std::string> activeProfile;
  TokenStorage::ChangeListener listener;
  uint64_t listenerTicket = 0;
  std::map<std::string, std::shared_ptr<InitializationRun>> profileInitializations;
  std::shared_ptr<AsyncGate> pendingTail = [] {
    auto g = std::make_shared<AsyncGate>();
    g->open();
    return g;
  }();
  bool migrated = false;
  TokenCache accessTokenCache;
  TokenCache refreshTokenCache;
};

State& state();

inline std::string str(std::string_view v) { return std::string(v); }
inline const char* boolText(bool v) { return v ? "true" : "false"; }
// Flags are kept as "true"/"false"; anything else is no flag.
std::optional<bool> readBool(const std::string& key);
QCoro::Task<void> writeBool(std::string key, bool value);
// "builtin" and "ask" are the only external-player choices that leave the device.
bool isSyncableExternalPlayer(const std::string& value);

}  // namespace token_storage_detail
}  // namespace ombrix
