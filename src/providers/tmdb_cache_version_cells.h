#pragma once

#include <cstdint>
#include <memory>

#include "base/async/clock.h"
#include "runtime/state/state.h"

namespace ombrix {

// A counter of the device's TMDB data: cells built from local rows that
// carry TMDB fields (the hidden channels, the category lists) watch it and
// rebuild when it moves. Starts at 0 with every container.
class TmdbCacheVersion : public state::Notifier<int64_t> {
 public:
  static constexpr Millis kSettleDelay{15'000};

  int64_t build(state::Ref& ref) override {
    ref.onDispose([this] { pending_.reset(); });
    return 0;
  }

  // Asks for one increment, made `kSettleDelay` after the last request (on
  // the container's clock): a burst of requests moves the counter once.
  void bump() {
    // A fired one-shot timer stays until the next request replaces it.
    pending_ = ref().clock().schedule(kSettleDelay, [this] { setState(state() + 1); });
  }

 private:
  std::unique_ptr<ClockTimer> pending_;
};

extern const state::NotifierProvider<TmdbCacheVersion> tmdbCacheVersionProvider;

}  // namespace ombrix
