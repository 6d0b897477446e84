#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "data/local/app_database.h"
#include "data/local/tables/local_epg_programs.h"
#include "models/epg_program.h"

namespace ombrix {

// A channel's guide is addressed by (source id, tvg id).
struct EpgChannelRef {
  std::string sourceId;
  std::string tvgId;
};

struct EpgNowNext {
  std::optional<LocalEpgProgram> now;
  std::optional<LocalEpgProgram> next;
};

struct EpgCoverage {
  DateTime start;  // UTC
  DateTime end;    // UTC
};

struct EpgRefreshCoverage {
  bool sufficient = false;
  bool usable = false;
};

// The tvg ids of one source, at most 400, read by one statement.
struct EpgChannelChunk {
  std::string sourceId;
  std::vector<std::string> tvgIds;
};

// Read and write access to the stored programme guide (`local_epg_programs`).
// Per-channel results are keyed by `batchKey`. Reads over many channels run
// per source in chunks of at most 400 tvg ids. Holds the database only;
// catches nothing; writes take no lock (callers serialise them).
class LocalEpgRepository {
 public:
  static constexpr size_t kChunkSize = 400;
  // Programmes longer than this (seconds) are also indexed by their end, so
  // that a channel's latest end is found among its last starts and these.
  static constexpr int64_t kLongProgrammeSeconds = 14400;

  explicit LocalEpgRepository(AppDatabase& db) : db_(db) {}
  AppDatabase& database() const { return db_; }

  // source id + U+0000 + tvg id.
  static std::string batchKey(std::string_view sourceId, std::string_view tvgId);
  // Channels grouped by source (first-appearance order), duplicates dropped,
  // cut into chunks of at most 400 tvg ids.
  static std::vector<EpgChannelChunk> channelChunks(const std::vector<EpgChannelRef>& channels);

  // One entry per requested channel; `now` runs at `at` (start <= at < end),
  // `next` is the earliest programme starting after `at`.
  QCoro::Task<std::unordered_map<std::string, EpgNowNext>> getNowAndNextBatch(
      std::vector<EpgChannelRef> channels, DateTime at);
  static std::unordered_map<std::string, EpgNowNext> getNowAndNextBatchOn(
      db::Connection& c, const std::vector<EpgChannelRef>& channels, DateTime at);
  QCoro::Task<std::vector<LocalEpgProgram>> getProgramsForChannel(std::string sourceId,
                                                                  std::string tvgId, DateTime start,
                                                                  DateTime end);
  QCoro::Task<std::unordered_map<std::string, std::vector<LocalEpgProgram>>> getProgramsForChannels(
      std::vector<EpgChannelRef> channels, DateTime start, DateTime end);
  QCoro::Task<std::optional<EpgCoverage>> getProgramsCoverage(std::vector<EpgChannelRef> channels);
  QCoro::Task<std::optional<LocalEpgProgram>> getNextGuideProgram(std::string sourceId,
                                                                  std::string tvgId,
                                                                  DateTime after);
  // Usable: some live channel of the source has a programme now. Sufficient: at
  // least 80 % of the channels with recent guide data are covered now, without a
  // hole over 30 minutes, for the next 48 hours.
  QCoro::Task<EpgRefreshCoverage> getRefreshCoverage(std::string sourceId, DateTime now);
  QCoro::Task<int64_t> deleteOutsideRetentionWindow(DateTime start, DateTime end);
  // Runs inside `tx` when given.
  QCoro::Task<int64_t> deleteBySource(std::string sourceId, db::Transaction* tx = nullptr);
  QCoro::Task<void> bulkUpsert(std::vector<LocalEpgProgramsRowPatch> companions);
  QCoro::Task<int64_t> countBySource(std::string sourceId);

 private:
  AppDatabase& db_;
};

namespace LocalEpgProgramMapper {
// The shared model of a stored programme; `createdAt` defaults to its start.
EpgProgram toModel(const LocalEpgProgram& row, std::optional<DateTime> createdAt = std::nullopt);
}  // namespace LocalEpgProgramMapper

}  // namespace ombrix
