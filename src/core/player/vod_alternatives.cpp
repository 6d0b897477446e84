#include "core/player/vod_alternatives.h"

namespace ombrix {

QCoro::Task<std::vector<nlohmann::json>> buildVodAlternatives(PlayerContent content,
                                                              std::string contentType,
                                                              std::optional<std::string> sourceId,
                                                              std::optional<int64_t> tmdbId,
                                                              TitleCopies copiesOf) {
  const bool film = contentType == "movie" || contentType == "series";
  if (content.episodeId || !tmdbId || *tmdbId < 1 || !film || !copiesOf) co_return {};
  Channel title;
  title.id = content.channelId.value_or(std::string());
  title.sourceId = sourceId.value_or(std::string());
  title.type = std::move(contentType);
  title.tmdbId = tmdbId;
  title.name = content.title;
  try {
    auto finding = copiesOf(std::move(title));
    co_return co_await std::move(finding);
  } catch (...) {
    co_return {};
  }
}

}  // namespace ombrix
