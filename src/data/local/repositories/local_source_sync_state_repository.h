#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "data/local/tables/local_source_sync_states.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class AppDatabase;

// What one finished catalogue sync of a source records.
struct SourceSyncRecord {
  std::optional<int64_t> connectionVersion;
  std::optional<int64_t> definitionVersion;
  Duration duration{0};  // stored in whole milliseconds
  int64_t itemsCount = 0;
  std::optional<std::string> providerPayloadHash;
};

// The versions of a source record that the version repair reads.
struct SourceVersions {
  std::string id;
  std::optional<int64_t> definitionVersion;
  std::optional<int64_t> connectionVersion;
};

// The per-source sync facts of `local_source_sync_states`: last sync, its
// duration and count, last error, HLS support, the source versions the last
// sync used and the provider's payload hash.
//
// Writers that set one of the newer columns (supports_hls, the two synced
// versions, provider_payload_hash) fall back to raw statements naming only
// the older columns when the table lacks them; every other error propagates.
// Thread affinity: the database's thread; the database and the clock must
// outlive the repository.
class LocalSourceSyncStateRepository {
 public:
  explicit LocalSourceSyncStateRepository(AppDatabase& db, Clock& clock = Clock::system());

  // Records a successful sync; clears the last error. Versions and the hash are
  // written only when given (and only when the table has their columns).
  QCoro::Task<void> markSynced(std::string sourceId, SourceSyncRecord record);
  // Records a failed sync; keeps the columns of the last successful one.
  QCoro::Task<void> markError(std::string sourceId, std::string message);
  // Stores nothing (and raises nothing) on a table without supports_hls.
  QCoro::Task<void> updateSupportsHls(std::string sourceId, bool supportsHls);
  // Fills the missing connection version of rows whose stored definition
  // version equals the source's current one. One statement per source.
  QCoro::Task<void> recoverConnectionVersions(std::vector<SourceVersions> sources);
  // The same for any source record with `id`, `definitionVersion` and
  // `connectionVersion` members.
  template <typename SourceRecord>
  QCoro::Task<void> recoverConnectionVersions(const std::vector<SourceRecord>& sources) {
    std::vector<SourceVersions> versions;
    versions.reserve(sources.size());
    for (const auto& s : sources) {
      versions.push_back({s.id, s.definitionVersion, s.connectionVersion});
    }
    return recoverConnectionVersions(std::move(versions));
  }

  QCoro::Task<std::optional<LocalSourceSyncState>> byId(std::string sourceId);
  // Emits the row (or none) at once and after every change of the table.
  state::ValueStream<std::optional<LocalSourceSyncState>> watchById(const std::string& sourceId);
  QCoro::Task<std::map<std::string, LocalSourceSyncState>> getAllAsMap();
  // Every source id that still has any data in the local database.
  QCoro::Task<std::set<std::string>> getSourceIds();

  // A write failed because the table lacks one of the newer columns.
  static bool isMissingColumn(const std::exception& error);

 private:
  // Writes `row`; false when the table lacks one of the newer columns it
  // sets (nothing is written then). Any other error propagates.
  QCoro::Task<bool> upsert(LocalSourceSyncStatesRowPatch row);

  AppDatabase& db_;
  Clock& clock_;
};

}  // namespace ombrix
