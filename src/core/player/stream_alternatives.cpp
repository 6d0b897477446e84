#include "core/player/stream_alternatives.h"
#include "data/local/channel_from_local.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"

namespace ombrix {

std::vector<size_t> chooseAlternativeCopies(const std::string& channelId,
                                            const std::string& channelSourceId,
                                            const std::optional<std::string>& channelQuality,
                                            bool liveOrder,
                                            const std::vector<AlternativeCopy>& rows,
                                            const std::vector<std::string>& allowedSourceIds) {
  if (allowedSourceIds.empty()) return {};
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (liveOrder) {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const bool ownA = rows[a].quality == channelQuality;
      const bool ownB = rows[b].quality == channelQuality;
      if (ownA != ownB) return ownA;
      return rows[a].sourceOrder < rows[b].sourceOrder;
    });
  }
  const std::unordered_set<std::string> allowed(allowedSourceIds.begin(), allowedSourceIds.end());
  std::unordered_set<std::string> seen{channelSourceId};
  std::vector<size_t> chosen;
  for (size_t i : order) {
    const AlternativeCopy& row = rows[i];
    if (row.id == channelId || !allowed.contains(row.sourceId) || seen.contains(row.sourceId))
      continue;
    seen.insert(row.sourceId);
    chosen.push_back(i);
  }
  return chosen;
}

QCoro::Task<std::vector<Channel>> buildAlternativeChannels(Channel channel,
                                                           LocalChannelRepository& channels,
                                                           LocalLiveChannelRepository& live,
                                                           std::vector<std::string> sourceIds) {
  if (sourceIds.empty()) co_return std::vector<Channel>{};
  std::vector<LocalChannel> rows;
  const bool isLive = channel.isLive();
  if (isLive) {
    std::string key = channel.effectiveLiveGroupKey();
    if (key.empty()) co_return std::vector<Channel>{};
    auto task = live.liveQualityVariantsAcrossSources(std::move(key), sourceIds);
    rows = co_await std::move(task);
  } else if (isMovieOrSeries(channel.kind()) && channel.tmdbId && *channel.tmdbId > 0) {
    std::string type = channel.type;
    auto task = channels.findByTmdbId(*channel.tmdbId, std::move(type));
    rows = co_await std::move(task);
  } else {
    co_return std::vector<Channel>{};
  }

  std::vector<Channel> candidates;
  std::vector<AlternativeCopy> copies;
  candidates.reserve(rows.size());
  copies.reserve(rows.size());
  for (const LocalChannel& row : rows) {
    candidates.push_back(channelFromLocal(row));
    copies.push_back({row.id, row.sourceId, candidates.back().quality, row.sourceOrder});
  }
  std::vector<Channel> out;
  for (size_t i : chooseAlternativeCopies(channel.id, channel.sourceId, channel.quality, isLive,
                                          copies, sourceIds)) {
    out.push_back(std::move(candidates[i]));
  }
  co_return out;
}

}  // namespace ombrix
