#include "core/epg/epg_guide_readers.h"

#include <algorithm>

namespace ombrix {

namespace {

size_t mixHash(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

void LiveEpgRefreshNotifier::refresh() {
  ++revision_;
  setState(revision_);
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener();
}

int LiveEpgRefreshNotifier::addListener(std::function<void()> listener) {
  listeners_[++nextListener_] = std::move(listener);
  return nextListener_;
}

EpgGuideChannels::EpgGuideChannels(std::vector<EpgGuideChannel> pairs) : pairs_(std::move(pairs)) {
  std::sort(pairs_.begin(), pairs_.end());
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
}

EpgGuideChannels EpgGuideChannels::fromChannels(const std::vector<Channel>& channels) {
  std::vector<EpgGuideChannel> pairs;
  for (const auto& channel : channels) {
    if (channel.tvgId && !channel.tvgId->empty())
      pairs.push_back({channel.sourceId, *channel.tvgId});
  }
  return EpgGuideChannels(std::move(pairs));
}

std::vector<EpgChannelRef> EpgGuideChannels::refs() const {
  std::vector<EpgChannelRef> out;
  out.reserve(pairs_.size());
  for (const auto& p : pairs_) out.push_back({p.sourceId, p.tvgId});
  return out;
}

size_t EpgGuideChannels::hash() const {
  size_t seed = pairs_.size();
  for (const auto& p : pairs_) {
    seed = mixHash(seed, std::hash<std::string>()(p.sourceId));
    seed = mixHash(seed, std::hash<std::string>()(p.tvgId));
  }
  return seed;
}

size_t EpgGuideWindow::hash() const {
  size_t seed = channels.hash();
  seed = mixHash(seed, std::hash<int64_t>()(start.microsecondsSinceEpoch()));
  return mixHash(seed, std::hash<int64_t>()(end.microsecondsSinceEpoch()));
}

QCoro::Task<EpgGuidePrograms> readEpgGuidePrograms(LocalEpgRepository& repository,
                                                   EpgGuideWindow window) {
  EpgGuidePrograms out;
  if (window.channels.pairs().empty()) co_return out;
  const auto refs = window.channels.refs();
  const auto rows = co_await repository.getProgramsForChannels(refs, window.start, window.end);
  for (const auto& [key, list] : rows) {
    auto& programmes = out[key];
    programmes.reserve(list.size());
    for (const auto& row : list)
      programmes.push_back(LocalEpgProgramMapper::toModel(row, row.startTime));
  }
  co_return out;
}

QCoro::Task<std::optional<EpgCoverage>> readEpgGuideCoverage(LocalEpgRepository& repository,
                                                             EpgGuideChannels channels) {
  if (channels.pairs().empty()) co_return std::nullopt;
  const auto refs = channels.refs();
  co_return co_await repository.getProgramsCoverage(refs);
}

QCoro::Task<std::optional<EpgProgram>> readNextEpgGuideProgram(LocalEpgRepository& repository,
                                                               DateTime after, std::string sourceId,
                                                               std::string tvgId) {
  const auto row = co_await repository.getNextGuideProgram(sourceId, tvgId, after);
  if (!row) co_return std::nullopt;
  co_return LocalEpgProgramMapper::toModel(*row, row->startTime);
}

QCoro::Task<EpgGuidePrograms> EpgGuideReader::programs(EpgGuideWindow window) {
  const int64_t revision = revision_.revision();
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->first.revision != revision)
      it = cache_.erase(it);
    else
      ++it;
  }
  Key key{revision, window};
  if (auto it = cache_.find(key); it != cache_.end()) {
    EpgGuidePrograms copy = *it->second;
    co_return copy;
  }
  auto read = co_await readEpgGuidePrograms(repository_, window);
  if (revision == revision_.revision()) {
    cache_[key] = std::make_shared<const EpgGuidePrograms>(read);
  }
  co_return read;
}

void EpgGuideReader::invalidate(const EpgGuideWindow& window) {
  cache_.erase(Key{revision_.revision(), window});
}

}  // namespace ombrix
