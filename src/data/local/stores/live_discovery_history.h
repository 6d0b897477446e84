#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "models/live_channel_pair.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class LocalAppMetaRepository;

// One live channel a profile watched, and when.
struct LiveHistoryEntry {
  std::string channelId;
  std::string sourceId;
  DateTime watchedAt;

  friend bool operator==(const LiveHistoryEntry&, const LiveHistoryEntry&) = default;
};

// The device-local memory of which live channels a profile watched and on
// which days: two app-meta rows per profile, "cache:live-recent:" + id (the
// 32 latest channels, newest first, each once) and "cache:live-view-days:" +
// id (one entry per channel and local day of the last 28 days, for the
// channels of the recent row). Times are stored in UTC. Nothing of it goes to
// the backend.
//
// Thread affinity: the UI thread; the repository must outlive the object and
// every stream it returns.
class LiveDiscoveryHistory {
 public:
  static constexpr size_t kRecentLimit = 32;
  static constexpr int kViewingDays = 28;

  LiveDiscoveryHistory(LocalAppMetaRepository& meta, std::function<DateTime()> clock);

  // Puts the channel first in the recent row (dropping its earlier entry)
  // and notes today as a viewing day, at the clock's time. Does nothing when
  // any id is empty. Records and removals of every profile run one after
  // another, each reading what the previous wrote; a database failure
  // reaches the caller and leaves the rows as they were.
  QCoro::Task<void> record(std::string channelId, std::string profileId, std::string sourceId);
  // Drops the channel id, under every source, from both rows; a row that
  // does not hold it is not written.
  QCoro::Task<void> remove(std::string channelId, std::string profileId);

  // The stored recent row, newest first.
  QCoro::Task<std::vector<LiveHistoryEntry>> recent(std::string profileId);
  QCoro::Task<std::vector<LiveHistoryEntry>> viewingDays(std::string profileId);
  // The decoded row at once, then again whenever its stored text changes.
  state::ValueStream<std::vector<LiveHistoryEntry>> watch(const std::string& profileId);
  state::ValueStream<std::vector<LiveHistoryEntry>> watchViewingDays(const std::string& profileId);

  // Malformed text reads as an empty list; malformed entries are skipped.
  static std::vector<LiveHistoryEntry> decode(const std::optional<std::string>& text);
  static std::string encode(const std::vector<LiveHistoryEntry>& entries);
  // The first entry of each (source, channel, local day) within the last
  // 28 local days up to `now`, in input order.
  static std::vector<LiveHistoryEntry> distinctViewingDays(
      const std::vector<LiveHistoryEntry>& entries, DateTime now);
  // The number of distinct local days of the last 28 on which each channel
  // occurs; channels without one are absent.
  static std::unordered_map<LiveChannelPair, int> liveViewingDayCounts(
      const std::vector<LiveHistoryEntry>& entries, DateTime now);

 private:
  QCoro::Task<void> recordNow(std::string channelId, std::string profileId, std::string sourceId);
  QCoro::Task<void> removeNow(std::string channelId, std::string profileId);
  QCoro::Task<void> removeFrom(std::string key, const std::string& channelId);
  state::ValueStream<std::vector<LiveHistoryEntry>> watchKey(const std::string& key);

  LocalAppMetaRepository& meta_;
  std::function<DateTime()> clock_;
};

}  // namespace ombrix
