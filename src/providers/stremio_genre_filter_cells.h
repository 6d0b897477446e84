#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "models/stremio_genre_filter.h"
#include "runtime/state/provider.h"

namespace ombrix {

// What one page asks: the previous result's channels and release infos
// (empty on the first page) and a skip advanced by each result's added count.
struct StremioGenreFilterRequest {
  std::string type;
  std::string genre;
  std::vector<Channel> channels;
  StremioReleaseInfoById releaseInfoById;
  int64_t skip = 0;
  bool useBackendRelevance = true;
};

using StremioGenreFilter =
    std::function<QCoro::Task<StremioGenreFilterResult>(state::Ref&, StremioGenreFilterRequest)>;

// The search over the enabled add-ons' genre catalogues. Until those
// catalogues can be asked it answers as with no add-on: no channels, no
// more, nothing added, no release infos. Tests and the add-on feature
// replace it (overrideWithValue).
extern const state::Provider<StremioGenreFilter> stremioGenreFilterProvider;

// One page of that search, through the cell above.
QCoro::Task<StremioGenreFilterResult> filterStremioCatalogByGenre(
    state::Ref& ref, std::string type, std::string genre, std::vector<Channel> channels,
    StremioReleaseInfoById releaseInfoById, int64_t skip, bool useBackendRelevance = true);

}  // namespace ombrix
