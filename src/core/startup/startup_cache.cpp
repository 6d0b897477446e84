#include "core/startup/startup_cache.h"

#include "core/preferences/token_storage.h"

namespace ombrix {

namespace {
bool& hasTokensFlag() {
  static bool flag = false;
  return flag;
}
}  // namespace

QCoro::Task<void> StartupCache::load() {
  const auto token = co_await TokenStorage::getAccessToken();
  hasTokensFlag() = token && !token->empty();
}

bool StartupCache::hasTokens() { return hasTokensFlag(); }

void StartupCache::setHasTokens(bool value) { hasTokensFlag() = value; }

QCoro::Task<void> StartupCache::clearOnLogout() {
  hasTokensFlag() = false;
  for (const char* key : {"has_sources_hint", "pending_pairing", "pending_profile_customization"}) {
    std::string k = key;
    co_await TokenStorage::_removePref(k);
  }
}

}  // namespace ombrix
