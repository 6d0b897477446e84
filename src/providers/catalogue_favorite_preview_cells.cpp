#include "providers/catalogue_favorite_preview_cells.h"

#include "providers/live_player_category_cells.h"

namespace ombrix {

namespace {

QCoro::Task<HomeFavoritesByType> loadFavoritePreview(state::Ref& ref, std::string kind) {
  HomeFavoritesByType preview;
  if (kind != "live") co_return preview;
  auto loading = ref.watch(directLiveFavoritesProvider.future());
  const ChannelListRef favorites = co_await std::move(loading);
  if (!favorites) co_return preview;
  const size_t count = std::min(favorites->size(), HomeFavoritesByType::kPreviewSize);
  preview.live.assign(favorites->begin(), favorites->begin() + static_cast<ptrdiff_t>(count));
  if (favorites->size() > HomeFavoritesByType::kPreviewSize) preview.kindsWithMore.push_back(kind);
  co_return preview;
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
