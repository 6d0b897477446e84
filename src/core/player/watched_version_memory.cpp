#include "core/player/watched_version_memory.h"

#include "core/preferences/token_storage.h"

namespace ombrix {

QCoro::Task<void> rememberWatchedVersion(int64_t tmdbId, std::string contentType,
                                         std::string channelId, std::string enrichedLabel) {
  if (tmdbId <= 0 || contentType.empty()) co_return;
  {
    auto saving = TokenStorage::saveLastWatchedVariantForTmdb(tmdbId, contentType, channelId);
    co_await std::move(saving);
  }
  if (enrichedLabel.empty()) co_return;
  auto saving =
      TokenStorage::saveLastWatchedQualityForTmdb(tmdbId, contentType, std::move(enrichedLabel));
  co_await std::move(saving);
}

}  // namespace ombrix
