#include "providers/stremio_genre_filter_cells.h"

namespace ombrix {

const state::Provider<StremioGenreFilter> stremioGenreFilterProvider(
    [](state::Ref&) -> StremioGenreFilter {
      return [](state::Ref&, StremioGenreFilterRequest) -> QCoro::Task<StremioGenreFilterResult> {
        co_return StremioGenreFilterResult{};
      };
    },
    state::ProviderOptions{}.named("stremioGenreFilterProvider"));

QCoro::Task<StremioGenreFilterResult> filterStremioCatalogByGenre(
    state::Ref& ref, std::string type, std::string genre, std::vector<Channel> channels,
    StremioReleaseInfoById releaseInfoById, int64_t skip, bool useBackendRelevance) {
  const StremioGenreFilter filter = ref.read(stremioGenreFilterProvider);
  StremioGenreFilterRequest request{
      std::move(type),    std::move(genre), std::move(channels), std::move(releaseInfoById), skip,
      useBackendRelevance};
  co_return co_await filter(ref, std::move(request));
}

}  // namespace ombrix
