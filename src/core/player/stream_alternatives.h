#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// The rule behind the alternatives of a playing item: copies in other sources
// that playback may fall back to. The caller reads the candidate rows (live
// rows sharing the channel's live group key across the allowed sources, or
// the rows of the same TMDB id and type) and turns the chosen ones into
// channels; this decides which rows and in what order.

struct AlternativeCopy {
  std::string id;
  std::string sourceId;
  std::optional<std::string> quality;  // the row's quality label
  int sourceOrder = 0;                 // the source's position, ascending
};

// Indices into `rows` of the copies to offer: at most one per source, never
// the channel itself, never a copy in the channel's own source or in a source
// outside `allowedSourceIds`. For a live channel (`liveOrder`) the copies with
// the channel's own quality label come first, then by source order; otherwise
// rows keep their order.
std::vector<size_t> chooseAlternativeCopies(const std::string& channelId, const std::string& channelSourceId,
                                            const std::optional<std::string>& channelQuality, bool liveOrder,
                                            const std::vector<AlternativeCopy>& rows,
                                            const std::vector<std::string>& allowedSourceIds);

}  // namespace ombrix
