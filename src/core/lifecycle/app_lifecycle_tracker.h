#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace ombrix {

// The process-wide observer of the application's lifecycle: a counter raised
// on every lifecycle change and whether at least one player is active.
//
// Thread affinity: the UI thread.
class AppLifecycleTracker {
 public:
  static AppLifecycleTracker& instance();

  int64_t lifecycleVersion() const { return version_; }
  void noteLifecycleChange() { ++version_; }

  bool isPlayerActive() const { return players_ > 0; }
  // Counts players up and down (never below zero); listeners hear changes of
  // the active flag.
  void setPlayerActive(bool active);
  int addPlayerListener(std::function<void(bool)> listener);
  void removePlayerListener(int id);

 private:
  int64_t version_ = 0;
  int players_ = 0;
  int nextId_ = 0;
  std::map<int, std::function<void(bool)>> listeners_;
};

}  // namespace ombrix
