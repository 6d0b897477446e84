#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "data/local/repositories/local_epg_repository.h"
#include "models/channel.h"
#include "models/epg_program.h"
#include "runtime/state/notifier.h"

namespace ombrix {

// The guide revision: grows whenever stored guide data may have changed;
// every reader of stored guide data follows it. Usable on its own (listeners)
// or as the notifier of a state cell, whose value is the revision.
//
// Thread affinity: the UI thread.
class LiveEpgRefreshNotifier : public state::Notifier<int64_t> {
 public:
  int64_t build(state::Ref&) override { return revision_; }
  int64_t revision() const { return revision_; }
  // Adds 1 to the revision.
  void refresh();
  int addListener(std::function<void()> listener);
  void removeListener(int id) { listeners_.erase(id); }

 private:
  int64_t revision_ = 0;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
};

struct EpgGuideChannel {
  std::string sourceId;
  std::string tvgId;
  auto operator<=>(const EpgGuideChannel&) const = default;
};

// A set of guide channels by value: de-duplicated and sorted by source id
// then tvg id, so the same channels in any order make equal keys.
class EpgGuideChannels {
 public:
  EpgGuideChannels() = default;
  explicit EpgGuideChannels(std::vector<EpgGuideChannel> pairs);
  // The (source id, tvg id) of every channel whose tvg id is present and not
  // empty (blanks count).
  static EpgGuideChannels fromChannels(const std::vector<Channel>& channels);

  const std::vector<EpgGuideChannel>& pairs() const { return pairs_; }
  std::vector<EpgChannelRef> refs() const;
  bool operator==(const EpgGuideChannels& other) const { return pairs_ == other.pairs_; }
  size_t hash() const;

 private:
  std::vector<EpgGuideChannel> pairs_;
};

// A time window over a set of guide channels, by value.
struct EpgGuideWindow {
  EpgGuideChannels channels;
  DateTime start;
  DateTime end;
  bool operator==(const EpgGuideWindow& o) const {
    return channels == o.channels && start == o.start && end == o.end;
  }
  size_t hash() const;
};

// A window read at one guide revision.
struct EpgGuideRevisionWindow {
  int64_t revision = 0;
  EpgGuideWindow window;
  bool operator==(const EpgGuideRevisionWindow&) const = default;
};

// The next programme of one guide channel after an instant.
struct NextEpgGuideProgramKey {
  DateTime after;
  std::string sourceId;
  std::string tvgId;
  bool operator==(const NextEpgGuideProgramKey& o) const {
    return after == o.after && sourceId == o.sourceId && tvgId == o.tvgId;
  }
};

using EpgGuidePrograms = std::unordered_map<std::string, std::vector<EpgProgram>>;

// The programmes of each channel overlapping the window, by start; every
// requested `batchKey` is present; `createdAt` is each programme's start.
QCoro::Task<EpgGuidePrograms> readEpgGuidePrograms(LocalEpgRepository& repository,
                                                   EpgGuideWindow window);
// The earliest start and latest end of the channels' valid programmes, or
// none (also for no channels).
QCoro::Task<std::optional<EpgCoverage>> readEpgGuideCoverage(LocalEpgRepository& repository,
                                                             EpgGuideChannels channels);
QCoro::Task<std::optional<EpgProgram>> readNextEpgGuideProgram(LocalEpgRepository& repository,
                                                               DateTime after, std::string sourceId,
                                                               std::string tvgId);

// The guide programmes of windows at the current guide revision: equal
// windows share one read; a new revision reads again.
class EpgGuideReader {
 public:
  EpgGuideReader(LocalEpgRepository& repository, LiveEpgRefreshNotifier& revision)
      : repository_(repository), revision_(revision) {}

  QCoro::Task<EpgGuidePrograms> programs(EpgGuideWindow window);
  // Forgets the answer of the current revision (a retry after an error).
  void invalidate(const EpgGuideWindow& window);

 private:
  struct Key {
    int64_t revision;
    EpgGuideWindow window;
    bool operator==(const Key& o) const { return revision == o.revision && window == o.window; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return k.window.hash() ^ std::hash<int64_t>()(k.revision);
    }
  };
  LocalEpgRepository& repository_;
  LiveEpgRefreshNotifier& revision_;
  std::unordered_map<Key, std::shared_ptr<const EpgGuidePrograms>, KeyHash> cache_;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::EpgGuideChannels> {
  size_t operator()(const ombrix::EpgGuideChannels& k) const { return k.hash(); }
};
template <>
struct std::hash<ombrix::EpgGuideWindow> {
  size_t operator()(const ombrix::EpgGuideWindow& k) const { return k.hash(); }
};
template <>
struct std::hash<ombrix::EpgGuideRevisionWindow> {
  size_t operator()(const ombrix::EpgGuideRevisionWindow& k) const {
    return k.window.hash() ^ (std::hash<int64_t>()(k.revision) * 0x9e3779b97f4a7c15ull);
  }
};
template <>
struct std::hash<ombrix::NextEpgGuideProgramKey> {
  size_t operator()(const ombrix::NextEpgGuideProgramKey& k) const {
    return std::hash<std::string>()(k.sourceId) ^ (std::hash<std::string>()(k.tvgId) * 31) ^
           std::hash<int64_t>()(k.after.microsecondsSinceEpoch());
  }
};
