#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"

namespace ombrix {

class LocalChannelRepository;
class LocalLiveChannelRepository;

// The rule behind the alternatives of a playing item: copies in other sources
// that playback may fall back to. The caller reads the candidate rows (live
// rows sharing the channel's live group key across the allowed sources, or
// the rows of the same TMDB id and type) and turns the chosen ones into
// channels; this decides which rows and in what order.

struct AlternativeCopy {
  std::string id;
  std::string sourceId;
  std::optional<std::string> quality;  // the row's quality label
  int64_t sourceOrder = 0;             // the source's position, ascending
};

// Indices into `rows` of the copies to offer: at most one per source, never
// the channel itself, never a copy in the channel's own source or in a source
// outside `allowedSourceIds`. For a live channel (`liveOrder`) the copies with
// the channel's own quality label come first, then by source order; otherwise
// rows keep their order.
std::vector<size_t> chooseAlternativeCopies(const std::string& channelId,
                                            const std::string& channelSourceId,
                                            const std::optional<std::string>& channelQuality,
                                            bool liveOrder,
                                            const std::vector<AlternativeCopy>& rows,
                                            const std::vector<std::string>& allowedSourceIds);

// The copies of `channel` in other sources that playback may fall back to or
// that the backend may switch a stream slot to, as channels, by the rule
// above: for a live channel the live rows of the allowed sources sharing its
// live group key (none without a key); for a film or series with a TMDB id
// above 0 the rows of that type and id; otherwise none. Database failures
// propagate. Both repositories must outlive the returned task.
QCoro::Task<std::vector<Channel>> buildAlternativeChannels(Channel channel,
                                                           LocalChannelRepository& channels,
                                                           LocalLiveChannelRepository& live,
                                                           std::vector<std::string> sourceIds);

}  // namespace ombrix
