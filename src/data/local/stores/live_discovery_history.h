#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"

namespace ombrix {

class LocalAppMetaRepository;

// One live channel a profile watched, and when.
struct LiveHistoryEntry {
  std::string channelId;
  std::string sourceId;
  DateTime watchedAt;
};

// The device-local memory of which live channels a profile watched and on
// which days: two app-meta rows per profile, "cache:live-recent:" + id (the
// 32 latest channels, newest first, each once) and "cache:live-view-days:" +
// id (one entry per channel and local day of the last 28 days, for the
// channels of the recent row). Nothing of it goes to the backend.
//
// Thread affinity: the UI thread; the repository must outlive the calls.
class LiveDiscoveryHistory {
 public:
  static constexpr size_t kRecentLimit = 32;
  static constexpr int kViewingDays = 28;

  LiveDiscoveryHistory(LocalAppMetaRepository& meta, std::function<DateTime()> clock);

  // Puts the channel first in the recent row (dropping its earlier entry)
  // and notes today as a viewing day. Does nothing when any id is empty.
  // Records run one after another, each reading what the previous wrote.
  QCoro::Task<void> record(std::string channelId, std::string profileId, std::string sourceId);
  // The stored recent row, newest first.
  QCoro::Task<std::vector<LiveHistoryEntry>> recent(std::string profileId);
  QCoro::Task<std::vector<LiveHistoryEntry>> viewingDays(std::string profileId);

  // Malformed text reads as an empty list; malformed entries are skipped.
  static std::vector<LiveHistoryEntry> decode(const std::optional<std::string>& text);
  static std::string encode(const std::vector<LiveHistoryEntry>& entries);
  // The first entry of each (source, channel, local day) within the last
  // 28 local days up to `now`, in input order.
  static std::vector<LiveHistoryEntry> distinctViewingDays(
      const std::vector<LiveHistoryEntry>& entries, DateTime now);

 private:
  QCoro::Task<void> recordNow(std::string channelId, std::string profileId, std::string sourceId);

  LocalAppMetaRepository& meta_;
  std::function<DateTime()> clock_;
};

}  // namespace ombrix
