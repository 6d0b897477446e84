#include "providers/catalogue_favorite_preview_cells.h"

namespace ombrix {

namespace {

// (Every task is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)
QCoro::Task<HomeFavoritesByType> loadFavoritePreview(state::Ref& ref, std::string kind) {
  {
    auto listing = ref.watch(favoritesListProvider.future());
    co_await std::move(listing);
  }
  try {
    auto synthesizing =
        ref.watch(synthesizedVirtualFavoritesAsyncProvider("home:" + kind).future());
    co_await std::move(synthesizing);
  } catch (const std::exception&) {
    // The preview is then made of the list's own channels.
  }
  co_return favoritePreview(ref, {kind});
}

}  // namespace

const state::Family<state::FutureProvider<HomeFavoritesByType>, std::string>
    catalogueFavoritePreviewProvider =
        state::FutureProvider<HomeFavoritesByType>::family<std::string>(
            [](state::Ref& ref, std::string kind) {
              return loadFavoritePreview(ref, std::move(kind));
            },
            state::autoDispose().named("catalogueFavoritePreviewProvider"));

}  // namespace ombrix
