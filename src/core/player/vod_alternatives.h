#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/player/player_screen.h"
#include "models/channel.h"

namespace ombrix {

// The copies of a title on the profile's other sources as the stream slot
// takes them ({"source_id", "channel_id", "stream_url"}, each with a
// playable URL): at most one per other source, never the title itself.
using TitleCopies = std::function<QCoro::Task<std::vector<nlohmann::json>>(Channel title)>;

// The other copies of a film that the backend may move its stream slot to,
// found by the title's TMDB id and type: `copiesOf` asked for the content's
// channel on `sourceId` (any source when none) with `contentType` and
// `tmdbId`. None for an episode (the content has an episode id), for a TMDB
// id below 1, for a type other than "movie" and "series", and without
// `copiesOf`. Never throws: a failure answers none.
QCoro::Task<std::vector<nlohmann::json>> buildVodAlternatives(PlayerContent content,
                                                              std::string contentType,
                                                              std::optional<std::string> sourceId,
                                                              std::optional<int64_t> tmdbId,
                                                              TitleCopies copiesOf);

}  // namespace ombrix
