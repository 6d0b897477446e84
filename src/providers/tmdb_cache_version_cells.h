#pragma once

#include <cstdint>

#include "runtime/state/state.h"

namespace ombrix {

// A counter of the device's TMDB data: cells built from local rows that
// carry TMDB fields (the hidden channels, the category lists) watch it and
// rebuild when it moves. Starts at 0 with every container.
class TmdbCacheVersion : public state::Notifier<int64_t> {
 public:
  int64_t build(state::Ref&) override { return 0; }
};

inline const auto tmdbCacheVersionProvider = state::NotifierProvider<TmdbCacheVersion>(
    state::ProviderOptions{}.named("tmdbCacheVersionProvider"));

}  // namespace ombrix
