// Account tokens and the device identifier.

#include <chrono>
#include <functional>

#include "base/async/clock.h"
#include "base/errors/errors.h"
#include "core/preferences/preference_keys.h"
#include "core/preferences/token_storage.h"
#include "core/preferences/token_storage_state.h"
#include "core/recordings/recorder_operations.h"

namespace ombrix {

namespace keys = preference_keys;
using namespace token_storage_detail;

namespace {

void logFailure(const char* what, const std::exception& e) {
  // Secure-storage errors carry the backend's message, never a value.
  qCWarning(lcTokenStorage).noquote() << QString::fromStdString(
      std::string("[TokenStorage] ") + what + " (secure) failed: " + e.what());
}

// The secure storage, kept by the caller across its awaits. Before
// `configure` (or after a reset) a clear error, as the preference store
// gives, instead of a call through no storage.
std::shared_ptr<SecureStorage> secureStorage() {
  std::shared_ptr<SecureStorage> secure = state().platform.secure;
  if (!secure) throw StateError("The secure storage is not configured");
  return secure;
}

// Reads a token: cache, then secure storage, then a plain copy left by an
// earlier version (moved into secure storage and removed from the store).
QCoro::Task<std::optional<std::string>> readToken(TokenCache& cache, std::string secureKey,
                                                  std::string plainKey, const char* what) {
  if (cache) {
    // A copy: QCoro's co_return moves from an lvalue of another type.
    std::optional<std::string> copy = *cache;
    co_return copy;
  }
  std::optional<std::string> token;
  try {
    const auto secure = secureStorage();
    token = co_await secure->read(secureKey);
  } catch (const std::exception& e) {
    logFailure(what, e);
  }
  if (!token || token->empty()) {
    token.reset();
    auto& store = TokenStorage::sharedPrefs();
    if (auto plain = store.get(plainKey)) {
      token = plain;
      try {
        const auto secure = secureStorage();
        co_await secure->write(secureKey, *plain);
      } catch (const std::exception& e) {
        logFailure(what, e);  // the token then lives in this process's cache only
      }
      co_await store.remove(plainKey);
    }
  }
  cache = token;
  co_return token;
}

}  // namespace

QCoro::Task<void> TokenStorage::saveTokens(std::string accessToken, std::string refreshToken) {
  auto& s = state();
  try {
    const auto secure = secureStorage();
    co_await secure->write(str(keys::kAccessToken), accessToken);
    co_await secure->write(str(keys::kRefreshToken), refreshToken);
  } catch (const std::exception& e) {
    logFailure("saveTokens", e);
  }
  s.accessTokenCache = accessToken;
  s.refreshTokenCache = refreshToken;
  auto& store = sharedPrefs();
  co_await store.remove(str(keys::kPlainAccessToken));
  co_await store.remove(str(keys::kPlainRefreshToken));
  if (auto bridge = s.platform.recorder) {
    try {
      nlohmann::ordered_json tokens = {{"recordingAccessToken", accessToken},
                                       {"recordingRefreshToken", refreshToken}};
      co_await bridge->call(recorder::kSetTokens, std::move(tokens));
    } catch (...) {
      // No recorder on this system, or it refused: nothing depends on it.
    }
  }
}

QCoro::Task<std::optional<std::string>> TokenStorage::getAccessToken() {
  co_return co_await readToken(state().accessTokenCache, str(keys::kAccessToken),
                               str(keys::kPlainAccessToken), "getAccessToken");
}

QCoro::Task<std::optional<std::string>> TokenStorage::getRefreshToken() {
  if (auto bridge = state().platform.recorder) {
    try {
      auto tokens = co_await bridge->call(recorder::kTokens);
      if (tokens && tokens->is_object()) {
        auto it = tokens->find("recordingRefreshToken");
        if (it != tokens->end() && it->is_string() && !it->get<std::string>().empty()) {
          co_return it->get<std::string>();
        }
      }
    } catch (...) {
      // The recorder's answer is optional.
    }
  }
  co_return co_await readToken(state().refreshTokenCache, str(keys::kRefreshToken),
                               str(keys::kPlainRefreshToken), "getRefreshToken");
}

std::optional<std::string> TokenStorage::cachedAccessToken() {
  const auto& cache = state().accessTokenCache;
  return cache ? *cache : std::nullopt;
}

QCoro::Task<bool> TokenStorage::hasTokens() {
  auto token = co_await getAccessToken();
  co_return token && !token->empty();
}

QCoro::Task<void> TokenStorage::clearAuth() {
  auto& s = state();
  try {
    const auto secure = secureStorage();
    co_await secure->deleteKey(str(keys::kAccessToken));
    co_await secure->deleteKey(str(keys::kRefreshToken));
  } catch (const std::exception& e) {
    logFailure("clearAuth", e);
  }
  auto& store = sharedPrefs();
  co_await store.remove(str(keys::kPlainAccessToken));
  co_await store.remove(str(keys::kPlainRefreshToken));
  s.accessTokenCache = std::optional<std::string>();
  s.refreshTokenCache = std::optional<std::string>();
}

namespace {

std::string base36(uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[v % 36]);
    v /= 36;
  } while (v > 0);
  return out;
}

}  // namespace

QCoro::Task<std::string> TokenStorage::getOrCreateDeviceId() {
  auto existing = co_await getPref(str(keys::kDeviceId));
  if (existing && !existing->empty()) co_return *existing;
  const auto now = Clock::system().now();
  const auto fresh = std::make_unique<char>();
  const uint64_t hash = std::hash<std::string>{}(now.toIso8601String()) ^
                        (std::hash<const void*>{}(fresh.get()) * 0x9e3779b97f4a7c15ULL);
  const auto id = std::to_string(now.microsecondsSinceEpoch()) + "-" + base36(hash);
  co_await setPref(str(keys::kDeviceId), id);
  co_return id;
}

}  // namespace ombrix
