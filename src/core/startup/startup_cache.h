#pragma once

#include <QCoro/QCoroTask>

namespace ombrix {

// Start-up hints read before the first route: here, whether tokens are
// stored (the has-tokens flag).
//
// Thread affinity: the UI thread.
class StartupCache {
 public:
  // Reads the hints (the flag is true when a non-empty access token is stored).
  static QCoro::Task<void> load();
  static bool hasTokens();
  static void setHasTokens(bool value);
  // Resets every hint and removes the persisted ones.
  static QCoro::Task<void> clearOnLogout();
};

}  // namespace ombrix
